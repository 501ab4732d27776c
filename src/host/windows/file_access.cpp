// Files on Windows: the C runtime's descriptors, always in binary mode and
// not inherited by child processes.
#include "host/file_access.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

// Without the binary flag the runtime would turn LF into CR LF on writing and take Ctrl-Z as the
// end on reading, so byte counts and offsets would no longer match the file.
constexpr int binary_flags = _O_BINARY | _O_NOINHERIT;

// A new file named `stem` plus six letters plus `suffix`, made exclusively.
int create_unique(const std::string& stem, const std::string& suffix, std::string& path) {
  static unsigned long long counter = 0;
  constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The counter makes the seed differ between calls within one clock tick, the process id
    // between programs.
    unsigned long long seed = GetTickCount64() * 2654435761ULL + GetCurrentProcessId() * 40503ULL + ++counter * 97ULL;
    path = stem;
    for (int k = 0; k < 6; ++k) {
      // Base-62 digits of the seed, lowest first; the subtracted 1 leaves out the closing NUL.
      path.push_back(letters[seed % (sizeof letters - 1)]);
      seed /= sizeof letters - 1;
    }
    path.append(suffix);
    int descriptor = _open(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | binary_flags, _S_IREAD | _S_IWRITE);
    // Only a name already taken is worth another try; any other failure goes to the caller with
    // errno set.
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

}  // namespace

int file_create_beside(const std::string& path, std::string& new_path) {
  // In the same directory, hence normally on the same volume, as file_replace needs: its move is
  // not allowed to copy.
  return create_unique(path + ".", "", new_path);
}

std::vector<std::string> temporary_directories() {
  char directory[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof directory, directory);
  // A length beyond the buffer is the size needed, with no path stored.
  if (length == 0 || length >= sizeof directory) return {"."};
  return {std::string(directory, length)};
}

int file_create_temporary(const std::string& directory, const std::string& suffix, std::string& path) {
  std::string stem = directory;
  // An empty directory stays empty, which makes the name relative to the current directory.
  if (!stem.empty() && stem.back() != '\\' && stem.back() != '/') stem.push_back('\\');
  return create_unique(stem + "tobi482-", suffix, path);
}

long long file_read(int descriptor, char* buffer, std::size_t size) {
  // The runtime takes an unsigned count but returns an int, so one call moves at most 1 GiB: 3 GiB
  // need at least three, and callers must loop.
  return _read(descriptor, buffer, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}

long long file_read_at(int descriptor, char* buffer, std::size_t size, std::int64_t offset) {
  // This moves the descriptor's own position, where a following file_read goes on.
  if (_lseeki64(descriptor, offset, SEEK_SET) < 0) return -1;
  return file_read(descriptor, buffer, size);
}

long long file_write(int descriptor, const char* bytes, std::size_t size) {
  return _write(descriptor, bytes, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}

bool file_truncate(int descriptor, std::int64_t size) { return _chsize_s(descriptor, size) == 0; }

std::int64_t file_length(int descriptor) {
  struct _stat64 info {};
  return _fstat64(descriptor, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool file_close(int descriptor) { return _close(descriptor) == 0; }

// Ask straight after the failing call, before another one changes errno.
bool file_was_missing() { return errno == ENOENT; }

bool file_remove(const char* path) { return _unlink(path) == 0; }

void file_or_empty_directory_remove(const char* path) {
  if (_unlink(path) == 0) return;
  DWORD attributes = GetFileAttributesA(path);
  // A directory that still holds something is left in place, since RemoveDirectoryA refuses it.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) RemoveDirectoryA(path);
}

bool file_replace(const char* new_path, const char* path) {
  return MoveFileExA(new_path, path, MOVEFILE_REPLACE_EXISTING) != 0;
}
