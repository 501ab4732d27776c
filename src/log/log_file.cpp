/*
 * Reads a log through a descriptor either opened here or borrowed from a packed log; `packed`
 * tells which.
 */
#include "log/log_file.h"

#include <cerrno>

#include "host/file_access.h"
#include "host/regular_file.h"

bool log_file_open(LogFile& file, const char* path) {
  file.descriptor = open_regular_file(path, FileUse::read);
  return file.descriptor >= 0;
}

void log_file_open_packed(LogFile& file, PackedLog& packed) {
  file.packed = &packed;
  file.descriptor = packed_log_descriptor(packed);
}

bool log_file_is_open(const LogFile& file) { return file.descriptor >= 0; }

long long log_file_read_at(const LogFile& file, char* buffer, std::size_t size, std::int64_t offset) {
  // Otherwise a read beyond what is unpacked so far could return 0, which LogReader::fill takes
  // for the data's end.
  if (file.packed) packed_log_unpack_to(*file.packed, offset + static_cast<std::int64_t>(size));
  for (;;) {
    long long got = file_read_at(file.descriptor, buffer, size, offset);
    if (got >= 0 || errno != EINTR) return got;
  }
}

void log_file_close(LogFile& file) {
  if (file.descriptor >= 0 && !file.packed) file_close(file.descriptor);
  // Resetting both fields lets a second close do nothing and the next open start unpacked.
  file.descriptor = -1;
  file.packed = nullptr;
}
