/*
 * Recognises a packed capture log by its first bytes and unpacks it on demand into a temporary
 * file that is read like a plain log. Opening samples the file, picks the form, opens a packed
 * source and then makes the temporary file; an early return leaves the handle empty and the
 * outcome says why. After that, each unpack request pulls pieces from the source and appends them
 * until enough bytes are there or an end is recorded. The progress record carries the state
 * between requests: its length is both the bytes readable so far and the offset of the next write.
 */
#include "host/packed_log.h"

#include <cerrno>
#include <cstring>

#include "host/file_access.h"
#include "host/packed_source.h"
#include "host/regular_file.h"

namespace {


bool starts_with_bytes(std::string_view bytes, std::string_view start) { return bytes.starts_with(start); }

}  // namespace

// Owns both the packed source and the temporary file's descriptor; the handle's closer releases
// them together.
struct PackedLog {
  PackedSource* source = nullptr;
  int descriptor = -1;
  UnpackProgress progress;
  std::string member_of_several;
};

// The descriptor is still -1 when no temporary file could be made, so only the source is closed
// then.
void PackedLogCloser::operator()(PackedLog* log) const {
  if (!log) return;
  close_packed_source(log->source);
  if (log->descriptor >= 0) file_close(log->descriptor);
  delete log;
}

PackedForm packed_form_of(std::string_view first_bytes) {
  std::string_view b = first_bytes;
  // Gives -1 past the end of the sample, which equals no byte value, so a short file fails these
  // tests instead of being read out of bounds.
  auto byte = [&](std::size_t at) { return at < b.size() ? static_cast<unsigned char>(b[at]) : -1; };
  if (starts_with_bytes(b, "\x1f\x8b\x08")) return PackedForm::gzip;
  // "BZh", the block size, then the magic of a first block or of the end.
  if (starts_with_bytes(b, "BZh") && byte(3) >= '1' && byte(3) <= '9' && (byte(4) == 0x31 || byte(4) == 0x17)) {
    return PackedForm::bzip2;
  }
  // The length is given because the magic ends in a zero byte, which a plain literal would lose.
  // The literal is split so that the 7 is not read as another hex digit of the escape.
  if (starts_with_bytes(b, std::string_view("\xfd" "7zXZ\0", 6))) return PackedForm::xz;
  if (starts_with_bytes(b, "\x28\xb5\x2f\xfd")) return PackedForm::zstd;
  if (starts_with_bytes(b, "PK\x03\x04") || starts_with_bytes(b, "PK\x05\x06")) return PackedForm::zip;
  // An LZH header: its size and checksum, then the method, "-lh5-" say.
  if (byte(2) == '-' && byte(3) == 'l' && (byte(4) == 'h' || byte(4) == 'z') && byte(6) == '-') {
    return PackedForm::lzh;
  }
  return PackedForm::plain;
}

const char* packed_form_name(PackedForm form) {
  switch (form) {
    case PackedForm::plain: return "plain";
    case PackedForm::gzip: return "gzip";
    case PackedForm::bzip2: return "bzip2";
    case PackedForm::xz: return "xz";
    case PackedForm::zstd: return "zstd";
    case PackedForm::zip: return "ZIP";
    case PackedForm::lzh: return "LZH";
  }
  return "plain";
}

const char* packed_form_described(PackedForm form) {
  switch (form) {
    case PackedForm::plain: return "plain text";
    case PackedForm::gzip: return "gzip-compressed";
    case PackedForm::bzip2: return "bzip2-compressed";
    case PackedForm::xz: return "xz-compressed";
    case PackedForm::zstd: return "zstd-compressed";
    case PackedForm::zip: return "a ZIP archive";
    case PackedForm::lzh: return "an LZH archive";
  }
  return "plain text";
}

const char* packed_form_tool(PackedForm form) {
  switch (form) {
    case PackedForm::plain: return "";
    case PackedForm::gzip: return "gzip -d";
    case PackedForm::bzip2: return "bzip2 -d";
    case PackedForm::xz: return "xz -d";
    case PackedForm::zstd: return "zstd -d";
    case PackedForm::zip: return "unzip";
    case PackedForm::lzh: return "lha x";
  }
  return "";
}

PackedLogOpening open_packed_log(const char* path, std::string_view member) {
  PackedLogOpening opening;
  int descriptor = open_regular_file(path, FileUse::read);
  if (descriptor < 0) return opening;
  char first[packed_form_sample_size];
  long long got;
  do {
    // Read at offset 0 and tried again when a signal interrupts it; an empty or unreadable file
    // then stays plain.
    got = file_read_at(descriptor, first, sizeof first, 0);
  } while (got < 0 && errno == EINTR);
  file_close(descriptor);
  if (got <= 0) return opening;
  opening.form = packed_form_of({first, static_cast<std::size_t>(got)});
  if (opening.form == PackedForm::plain) return opening;
  if (!packed_form_read_here(opening.form)) {
    opening.outcome = PackedLogOpening::Outcome::not_read_here;
    return opening;
  }

  PackedSourceOpening source = open_packed_source(path, opening.form, member);
  opening.outcome = source.outcome;
  opening.member_names = std::move(source.member_names);
  opening.member = std::move(source.member);
  if (source.outcome == PackedLogOpening::Outcome::plain) opening.form = PackedForm::plain;
  if (source.outcome != PackedLogOpening::Outcome::opened) return opening;

  // The handle takes the source before a temporary file is tried, so the return without one still
  // closes the source.
  PackedLogHandle log(new PackedLog);
  log->source = source.source;
  if (opening.member_names.size() > 1) log->member_of_several = opening.member;
  // The first directory that accepts a file wins, and its name is kept for the later checks of
  // free room.
  for (const std::string& directory : temporary_directories()) {
    log->descriptor = create_hidden_temporary(directory);
    if (log->descriptor >= 0) {
      log->progress.directory = directory;
      break;
    }
  }
  if (log->descriptor < 0) {
    opening.outcome = PackedLogOpening::Outcome::no_temporary_file;
    return opening;
  }
  opening.log = std::move(log);
  return opening;
}

int packed_log_descriptor(const PackedLog& log) { return log.descriptor; }

std::string_view packed_log_member_of_several(const PackedLog& log) { return log.member_of_several; }

const UnpackProgress& packed_log_progress(const PackedLog& log) { return log.progress; }

void packed_log_unpack_to(PackedLog& log, std::int64_t wanted) {
  UnpackProgress& progress = log.progress;
  // Pieces are written whole, so the length may pass what was wanted: with 100 wanted and pieces
  // of 64, it goes 0, 64, 128 and stops. Once an end is set, later calls do nothing.
  while (progress.end == UnpackProgress::End::not_yet && progress.length < wanted) {
    const char* bytes = nullptr;
    long long got = packed_source_next(*log.source, bytes, progress.reason);
    if (got == 0) {
      progress.end = UnpackProgress::End::whole;
      break;
    }
    if (got < 0) {
      progress.end = UnpackProgress::End::damaged;
      break;
    }
    // The file system keeps a reserve: a log that unpacks to more than
    // there is room for, or a stream that expands without end, fills
    // neither the disk nor anyone else's files.
    std::int64_t room = room_to_fill(log.descriptor, progress.directory);
    // A negative room means unknown and lets the write go ahead; a piece that fits exactly is
    // still written.
    if (room >= 0 && room < got) {
      progress.end = UnpackProgress::End::out_of_room;
      progress.reason = "its file system would keep too little free";
      break;
    }
    if (!write_temporary_at(log.descriptor, bytes, static_cast<std::size_t>(got), progress.length)) {
      progress.end = UnpackProgress::End::out_of_room;
      // Taken before the truncation, which may change errno.
      progress.reason = std::strerror(errno);
      // A piece written in part goes again: the file holds whole pieces.
      file_truncate(log.descriptor, progress.length);
      break;
    }
    progress.length += got;
  }
}
