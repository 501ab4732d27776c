#include "host/regular_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int open_flags(FileUse use) {
  switch (use) {
    case FileUse::read: return O_RDONLY;
    case FileUse::create: return O_WRONLY | O_CREAT | O_TRUNC;
    case FileUse::append: return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

}  // namespace

int open_regular_file(const char* path, FileUse use) {
  // O_NONBLOCK only for the open itself: a FIFO without a writer opens at
  // once for reading, one without a reader fails for writing, and neither
  // waits.  O_TRUNC is not applied to FIFOs and devices.
  int descriptor = ::open(path, open_flags(use) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor < 0) return -1;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    errno = EINVAL;
    return -1;
  }
  int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int saved_errno = errno;
    ::close(descriptor);
    errno = saved_errno;
    return -1;
  }
  return descriptor;
}

std::string file_behind_name(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char target[PATH_MAX];
  if (!::realpath(path.c_str(), target)) return {};
  return target;
}

bool file_exists_unwritable(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0;
}
