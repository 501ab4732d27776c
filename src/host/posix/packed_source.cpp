// Packed logs through libarchive: its raw reader behind the gzip, bzip2,
// xz and zstd filters for the single streams, its ZIP and LHA readers for
// the archives.
#include "host/packed_source.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "host/file_access.h"
#include "host/regular_file.h"

struct PackedSource {
  archive* reader = nullptr;
  int descriptor = -1;
  std::string broken;  // a stream broken before its first bytes: why
  bool empty = false;  // a stream of no bytes, which the raw reader takes for none
};

namespace {

constexpr std::size_t packed_read_size = 1 << 16;

bool is_archive(PackedForm form) { return form == PackedForm::zip || form == PackedForm::lzh; }

void close_source(PackedSource& source) {
  if (source.reader) archive_read_free(source.reader);
  if (source.descriptor >= 0) file_close(source.descriptor);
  source = {};
}

// A reader of `form` opened on the file; false when the file cannot be
// opened or its start is none of that form after all.  A single stream
// whose start is of its form but that breaks off within the bytes the
// reader looks at first is opened broken; one that holds no bytes, empty.
bool open_source(PackedSource& source, const char* path, PackedForm form) {
  source.descriptor = open_regular_file(path, FileUse::read);
  if (source.descriptor < 0) return false;
  source.reader = archive_read_new();
  if (!source.reader) {
    close_source(source);
    return false;
  }
  archive* reader = source.reader;
  switch (form) {
    case PackedForm::gzip: archive_read_support_filter_gzip(reader); break;
    case PackedForm::bzip2: archive_read_support_filter_bzip2(reader); break;
    case PackedForm::xz: archive_read_support_filter_xz(reader); break;
    case PackedForm::zstd: archive_read_support_filter_zstd(reader); break;
    case PackedForm::zip: archive_read_support_format_zip(reader); break;
    case PackedForm::lzh: archive_read_support_format_lha(reader); break;
    case PackedForm::plain: break;
  }
  if (!is_archive(form)) archive_read_support_format_raw(reader);
  if (archive_read_open_fd(reader, source.descriptor, packed_read_size) != ARCHIVE_OK) {
    const char* error = archive_error_string(reader);
    std::string why = error ? error : "the packed data cannot be read";
    // The stream's filter took it, and the raw reader found no byte (the
    // error libarchive calls its file format error, EILSEQ).
    bool empty = archive_errno(reader) == EILSEQ && archive_filter_count(reader) >= 2;
    close_source(source);
    if (is_archive(form)) return false;
    source.empty = empty;
    if (!empty) source.broken = why;
    return true;
  }
  // The filter the stream was bid for; none means its start only looked
  // like the form.
  if (!is_archive(form) && archive_filter_count(reader) < 2) {
    close_source(source);
    return false;
  }
  return true;
}

// The name of an archive's entry as it is stored; "" for a directory.
std::string file_name_of(archive_entry* entry) {
  if (archive_entry_filetype(entry) == AE_IFDIR) return {};
  const char* name = archive_entry_pathname(entry);
  if (!name) name = archive_entry_pathname_utf8(entry);
  std::string file_name = name ? name : "";
  if (file_name.ends_with('/')) return {};
  return file_name;
}

// Steps to the next header; false at the end of the archive or where it
// cannot be read on.
bool next_entry(archive* reader, archive_entry*& entry) {
  int result = archive_read_next_header(reader, &entry);
  return result == ARCHIVE_OK || result == ARCHIVE_WARN;
}

// The files of the archive, in their order; false when not even a first
// header can be read (the file is then no such archive).
bool list_files(const char* path, PackedForm form, std::vector<std::string>& names) {
  PackedSource source;
  if (!open_source(source, path, form)) return false;
  archive_entry* entry = nullptr;
  bool any_header = false;
  while (next_entry(source.reader, entry)) {
    any_header = true;
    std::string name = file_name_of(entry);
    if (!name.empty()) names.push_back(std::move(name));
    if (archive_read_data_skip(source.reader) == ARCHIVE_FATAL) break;
  }
  close_source(source);
  return any_header;
}

}  // namespace

PackedSourceOpening open_packed_source(const char* path, PackedForm form, std::string_view member) {
  using Outcome = PackedLogOpening::Outcome;
  PackedSourceOpening opening;
  if (is_archive(form)) {
    if (!list_files(path, form, opening.member_names)) return opening;
    const std::vector<std::string>& names = opening.member_names;
    if (!member.empty()) {
      bool held = false;
      for (const std::string& name : names) held |= name == member;
      if (!held) {
        opening.outcome = Outcome::no_such_member;
        return opening;
      }
      opening.member = member;
    } else if (names.size() == 1) {
      opening.member = names.front();
    } else {
      opening.outcome = names.empty() ? Outcome::no_members : Outcome::several_members;
      return opening;
    }
  }

  auto source = new PackedSource;
  if (!open_source(*source, path, form)) {
    delete source;
    return opening;
  }
  if (!source->broken.empty() || source->empty) {
    opening.outcome = Outcome::opened;
    opening.source = source;
    return opening;
  }
  archive_entry* entry = nullptr;
  bool found = false;
  while (next_entry(source->reader, entry)) {
    if (!is_archive(form) || file_name_of(entry) == opening.member) {
      found = true;
      break;
    }
  }
  if (!found) {
    // Listed once, the archive did not read so a second time: as damaged
    // as it can be, and a single stream that does not begin is no stream.
    close_packed_source(source);
    return opening;
  }
  if (archive_entry_is_encrypted(entry)) {
    close_packed_source(source);
    opening.outcome = Outcome::encrypted_member;
    return opening;
  }
  opening.outcome = Outcome::opened;
  opening.source = source;
  return opening;
}

long long packed_source_next(PackedSource& source, const char*& bytes, std::string& reason) {
  if (!source.broken.empty()) {
    reason = source.broken;
    return -1;
  }
  if (source.empty) return 0;
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    int result = archive_read_data_block(source.reader, &block, &size, &offset);
    if (result == ARCHIVE_EOF) return 0;
    if (result == ARCHIVE_OK || result == ARCHIVE_WARN) {
      if (size == 0) continue;
      bytes = static_cast<const char*>(block);
      return static_cast<long long>(size);
    }
    if (result == ARCHIVE_RETRY) continue;
    const char* error = archive_error_string(source.reader);
    reason = error ? error : "the packed data cannot be read on";
    return -1;
  }
}

void close_packed_source(PackedSource* source) {
  if (!source) return;
  close_source(*source);
  delete source;
}

int create_hidden_temporary(const std::string& directory) {
  std::string path;
  int descriptor = file_create_temporary(directory, "-log", path);
  if (descriptor < 0) return -1;
  file_remove(path.c_str());
  // Not for the shell and the editor the viewer starts.
  ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  return descriptor;
}

bool write_temporary_at(int descriptor, const char* bytes, std::size_t size, std::int64_t offset) {
  while (size > 0) {
    ssize_t written = ::pwrite(descriptor, bytes, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

std::int64_t room_to_fill(int descriptor, const std::string&) {
  struct statvfs status {};
  if (::fstatvfs(descriptor, &status) != 0) return -1;
  auto block = static_cast<std::int64_t>(status.f_frsize);
  std::int64_t available = static_cast<std::int64_t>(status.f_bavail) * block;
  std::int64_t reserve = std::min<std::int64_t>(16 << 20, static_cast<std::int64_t>(status.f_blocks) * block / 20);
  return std::max<std::int64_t>(available - reserve, 0);
}

bool packed_form_read_here(PackedForm form) { return form != PackedForm::plain; }
