/*
 * Thin wrappers over POSIX calls, working on descriptors the caller owns and hands back through
 * file_close. A safe replacement runs from file_create_beside through file_write to file_replace:
 * the new file shares the old one's directory, so the rename stays within one file system. Reads
 * and writes may move fewer bytes than asked.
 */
#include "host/file_access.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int file_create_beside(const std::string& path, std::string& new_path) {
  mode_t mode;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 this gives 0644.
    mode = 0666 & ~mask;
  }
  new_path = path + ".XXXXXX";
  int descriptor = ::mkstemp(new_path.data());
  if (descriptor < 0) return -1;
  // mkstemp creates the file as 0600, whatever mode was worked out above.
  if (::fchmod(descriptor, mode) != 0) {
    ::close(descriptor);
    ::unlink(new_path.c_str());
    return -1;
  }
  return descriptor;
}

std::vector<std::string> temporary_directories() {
  std::vector<std::string> directories;
  const char* directory = std::getenv("TMPDIR");
  if (directory && *directory) directories.emplace_back(directory);
  directories.emplace_back("/tmp");
  return directories;
}

int file_create_temporary(const std::string& directory, const std::string& suffix, std::string& path) {
  path.assign(directory).append("/tobi482-XXXXXX").append(suffix);
  // The suffix length tells mkstemps where the X's end: 4 for "-log".
  return ::mkstemps(path.data(), static_cast<int>(suffix.size()));
}

long long file_read(int descriptor, char* buffer, std::size_t size) { return ::read(descriptor, buffer, size); }

long long file_read_at(int descriptor, char* buffer, std::size_t size, std::int64_t offset) {
  return ::pread(descriptor, buffer, size, offset);
}

long long file_write(int descriptor, const char* bytes, std::size_t size) {
  return ::write(descriptor, bytes, size);
}

bool file_truncate(int descriptor, std::int64_t size) { return ::ftruncate(descriptor, size) == 0; }

std::int64_t file_length(int descriptor) {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool file_close(int descriptor) { return ::close(descriptor) == 0; }

// Reads errno, so ask directly after the failed call.
bool file_was_missing() { return errno == ENOENT; }

bool file_remove(const char* path) { return ::unlink(path) == 0; }

void file_or_empty_directory_remove(const char* path) {
  // rmdir refuses a directory that still holds entries.
  if (::unlink(path) != 0 && errno == EISDIR) ::rmdir(path);
}

bool file_replace(const char* new_path, const char* path) { return std::rename(new_path, path) == 0; }
