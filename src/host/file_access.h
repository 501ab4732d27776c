// Files through the platform's own calls, by descriptor.  Bytes go in and
// out unchanged (binary mode), so CR LF line ends stay as written.  The
// read and write calls return what the platform's do: the byte count, or -1
// with errno set (EINTR included, for the caller to retry).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes that end a directory's name in a path: '/', and on Windows '\\'
// too.
#ifdef _WIN32
inline constexpr std::string_view path_separators = "/\\";
#else
inline constexpr std::string_view path_separators = "/";
#endif

// Files are opened through host/regular_file.h; these work on what it gives.
// A new file beside `path` (its name is `path` and a unique ending, stored
// in `new_path`), with the permissions of `path` when it exists; -1 when
// none can be made.  For writing a whole file that then takes the place of
// `path` through file_replace.
int file_create_beside(const std::string& path, std::string& new_path);
// The directories for temporary files, to be tried in turn: $TMPDIR when it
// is set, then /tmp (on Windows the user's temporary folder).
std::vector<std::string> temporary_directories();
// A new file in `directory` whose name starts "tobi482-", then six letters,
// then `suffix`; its name is stored in `path`.  -1 when none can be made.
int file_create_temporary(const std::string& directory, const std::string& suffix, std::string& path);
long long file_read(int descriptor, char* buffer, std::size_t size);
long long file_read_at(int descriptor, char* buffer, std::size_t size, std::int64_t offset);
long long file_write(int descriptor, const char* bytes, std::size_t size);
bool file_truncate(int descriptor, std::int64_t size);
// The file's length in bytes; -1 when it cannot be told.
std::int64_t file_length(int descriptor);
bool file_close(int descriptor);
// True when there is no such file (errno ENOENT) after a failed open.
bool file_was_missing();
// Removes a file; its outcome is for the caller to ignore or not.
bool file_remove(const char* path);
// Removes a file, or the empty directory that stands in its place.
void file_or_empty_directory_remove(const char* path);
// `new_path` takes the place of `path`, replacing it.
bool file_replace(const char* new_path, const char* path);
