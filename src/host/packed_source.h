// The platform's half of packed_log: the packed bytes read as the log they
// hold, and the temporary file they go into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/packed_log.h"

struct PackedSource;

struct PackedSourceOpening {
  PackedLogOpening::Outcome outcome = PackedLogOpening::Outcome::plain;
  std::vector<std::string> member_names;  // an archive's files
  std::string member;                     // the one `source` reads
  PackedSource* source = nullptr;         // for `opened`
};

// Opens the file at `path`, whose first bytes say it is `form` (never
// plain); `member` chooses an archive's file (empty: none).  When the
// bytes after the first prove to be no such form, the file is `plain`.
PackedSourceOpening open_packed_source(const char* path, PackedForm form, std::string_view member);
// The next piece of the log, in order, in `bytes` (valid until the next
// call): its length, 0 at the log's end, or -1 when the packed data
// breaks off, with `reason` set to what is wrong.  Pieces are as the
// unpacker makes them, so what it made before a break is not lost.
long long packed_source_next(PackedSource& source, const char*& bytes, std::string& reason);
void close_packed_source(PackedSource* source);

// A new file in `directory` for reading and writing that only this user
// may open, and that no way out of the program leaves behind (taken out of
// the file system at once, or removed by the system when it is closed);
// -1 when none can be made there.
int create_hidden_temporary(const std::string& directory);
// Writes all of `bytes` at `offset` of that file, wherever reads have
// left its position; false when they do not all go in.
bool write_temporary_at(int descriptor, const char* bytes, std::size_t size, std::int64_t offset);
// The bytes that may still be written into that file, made in
// `directory`, so that its file system keeps a reserve free: 16 MB, or a
// twentieth of a smaller file system.  -1 when unknown.
std::int64_t room_to_fill(int descriptor, const std::string& directory);
