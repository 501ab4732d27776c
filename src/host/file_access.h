// Files through the platform's own calls, by descriptor.  Bytes go in and
// out unchanged (binary mode), so CR LF line ends stay as written.  The
// read and write calls return what the platform's do: the byte count, or -1
// with errno set (EINTR included, for the caller to retry).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// -1 when the file cannot be opened.
int file_open_for_reading(const char* path);
// Truncated, or created with the permissions any new file of the program gets.
int file_create(const char* path);
// A new file beside `path` (its name is `path` and a unique ending, stored
// in `new_path`), with the permissions of `path` when it exists; -1 when
// none can be made.  For writing a whole file that then takes the place of
// `path` through file_replace.
int file_create_beside(const std::string& path, std::string& new_path);
// A new file in the temporary directory whose name starts "tobi482-" and
// ends in `suffix`; its name is stored in `path`.  -1 when none can be made.
int file_create_temporary(const std::string& suffix, std::string& path);
bool file_is_regular(int descriptor);
long long file_read(int descriptor, char* buffer, std::size_t size);
long long file_read_at(int descriptor, char* buffer, std::size_t size, std::int64_t offset);
long long file_write(int descriptor, const char* bytes, std::size_t size);
bool file_truncate(int descriptor, std::int64_t size);
bool file_close(int descriptor);
// True when there is no such file (errno ENOENT) after a failed open.
bool file_was_missing();
// Removes a file; its outcome is for the caller to ignore or not.
bool file_remove(const char* path);
// Removes a file, or the empty directory that stands in its place.
void file_or_empty_directory_remove(const char* path);
// `new_path` takes the place of `path`, replacing it.
bool file_replace(const char* new_path, const char* path);
