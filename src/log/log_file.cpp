#include "log/log_file.h"

#include <cerrno>

#include "host/file_access.h"
#include "host/regular_file.h"

bool log_file_open(LogFile& file, const char* path) {
  file.descriptor = open_regular_file(path, FileUse::read);
  return file.descriptor >= 0;
}

bool log_file_is_open(const LogFile& file) { return file.descriptor >= 0; }

long long log_file_read_at(const LogFile& file, char* buffer, std::size_t size, std::int64_t offset) {
  for (;;) {
    long long got = file_read_at(file.descriptor, buffer, size, offset);
    if (got >= 0 || errno != EINTR) return got;
  }
}

void log_file_close(LogFile& file) {
  if (file.descriptor >= 0) file_close(file.descriptor);
  file.descriptor = -1;
}
