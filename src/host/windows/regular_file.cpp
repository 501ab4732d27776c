// Opening the program's files on Windows: in binary mode, not inherited by
// child processes, and kept only when they are regular files (a device such
// as CON or NUL, or a directory, is refused).
#include "host/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace {

int open_flags(FileUse use) {
  switch (use) {
    case FileUse::read: return _O_RDONLY;
    case FileUse::create: return _O_WRONLY | _O_CREAT | _O_TRUNC;
    case FileUse::append: return _O_WRONLY | _O_CREAT | _O_APPEND;
  }
  return _O_RDONLY;
}

}  // namespace

int open_regular_file(const char* path, FileUse use) {
  int descriptor = _open(path, open_flags(use) | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return -1;
  struct _stat64 status {};
  if (_fstat64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    _close(descriptor);
    errno = EINVAL;
    return -1;
  }
  return descriptor;
}

// The file system's links are followed by the calls that open the name.
std::string file_behind_name(const std::string& path) { return path; }

bool file_exists_unwritable(const std::string& path) {
  return _access(path.c_str(), 0) == 0 && _access(path.c_str(), 2) != 0;
}
