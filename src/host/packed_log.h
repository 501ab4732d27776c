// Capture logs kept packed: a gzip, bzip2, xz or zstd stream, or a ZIP or
// LZH archive, told by its first bytes whatever its name, read as the log
// it holds.
//
// The unpacked bytes go into a private temporary file (in $TMPDIR, else
// /tmp), which is taken out of the file system at once (on Windows: when
// the program ends, however it ends), so no way out leaves it behind.  The
// unpacking is pulled: `packed_log_unpack_to` unpacks on until the file
// holds the bytes asked for, so the log's reader drives it with its block
// reads and the index pass runs while the log is unpacked.  The reader
// reads the file's descriptor as it reads a plain log; offsets are those
// of the unpacked log.
//
// POSIX reads every form through libarchive; the Windows build reads gzip
// and ZIP through zlib and names the tool for the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class PackedForm { plain, gzip, bzip2, xz, zstd, zip, lzh };

// The first bytes of a file that tell its form.
constexpr std::size_t packed_form_sample_size = 8;
PackedForm packed_form_of(std::string_view first_bytes);
// As messages name it: "gzip", "ZIP", ...; and what a file of it is:
// "gzip-compressed", "a ZIP archive", ...
const char* packed_form_name(PackedForm form);
const char* packed_form_described(PackedForm form);
// Whether this build unpacks the form; when not, the command that does.
bool packed_form_read_here(PackedForm form);
const char* packed_form_tool(PackedForm form);

struct PackedLog;
struct PackedLogCloser {
  void operator()(PackedLog* log) const;
};
using PackedLogHandle = std::unique_ptr<PackedLog, PackedLogCloser>;

struct PackedLogOpening {
  enum class Outcome {
    plain,              // no packed form (or none readable): read the file as it is
    opened,             // `log` unpacks it
    several_members,    // an archive of several files, and no member chosen
    no_such_member,     // the member chosen is not in the archive
    no_members,         // an archive without files
    encrypted_member,   // the member is encrypted
    not_read_here,      // a form this build does not unpack
    no_temporary_file,  // no temporary file could be made
  };
  Outcome outcome = Outcome::plain;
  PackedForm form = PackedForm::plain;
  // An archive's files (its directories left out), as stored in it.
  std::vector<std::string> member_names;
  std::string member;  // the file of the archive that `log` unpacks
  PackedLogHandle log;
};

// Looks at the file at `path`; `member` (empty: none) chooses an archive's
// file, and is not looked at for a single stream.  A file that cannot be
// opened is `plain`: the viewer then says it cannot open it.
PackedLogOpening open_packed_log(const char* path, std::string_view member);

// The temporary file, for reading at offsets; the packed log keeps it.
int packed_log_descriptor(const PackedLog& log);
// The archive's file read, when the archive holds several; else empty.
std::string_view packed_log_member_of_several(const PackedLog& log);

// How far the unpacking has come.
struct UnpackProgress {
  enum class End {
    not_yet,      // more may follow
    whole,        // the log is unpacked to its end
    damaged,      // the packed data ends early or is broken at `length`
    out_of_room,  // the temporary file's file system would be full
  };
  End end = End::not_yet;
  std::int64_t length = 0;  // the bytes unpacked so far
  std::string reason;       // for damaged and out_of_room: what happened, one line
  std::string directory;    // where the temporary file is
};

// Unpacks on until the temporary file holds at least `wanted` bytes or the
// unpacking ends; what was unpacked stays readable either way.
void packed_log_unpack_to(PackedLog& log, std::int64_t wanted);
const UnpackProgress& packed_log_progress(const PackedLog& log);
