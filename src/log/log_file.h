// The file behind a log reader: opened once, then read in blocks at 64-bit
// offsets.  The reader reaches the file through these alone, so that
// another source of the log's bytes (a packed log's temporary file, still
// being written) can stand behind it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/packed_log.h"

struct LogFile {
  int descriptor = -1;
  PackedLog* packed = nullptr;  // when set, it owns `descriptor`
};

// Opens the file for reading; false when it cannot be opened or is no
// regular file (which could not be read again after a seek).
bool log_file_open(LogFile& file, const char* path);
// The temporary file that `packed` unpacks into, which the caller keeps
// open while it is read; each read first has it unpacked as far as it
// reaches.
void log_file_open_packed(LogFile& file, PackedLog& packed);
bool log_file_is_open(const LogFile& file);
// Up to `size` bytes from `offset` into `buffer` (a signal's interruption
// retried): the bytes read, 0 at the end of the data, -1 when reading
// failed.
long long log_file_read_at(const LogFile& file, char* buffer, std::size_t size, std::int64_t offset);
void log_file_close(LogFile& file);
