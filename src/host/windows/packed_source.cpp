// Packed logs on Windows, through zlib: gzip streams (concatenated ones
// too, as gzip -d reads them) and the files of a ZIP archive, stored or
// deflated.  bzip2, xz, zstd and LZH are not read by this build; the
// program says so and names the tool that unpacks them.
//
// A ZIP archive's files are listed from its central directory; an archive
// without one (cut off before its end) from its local headers, as far as
// their sizes lead.
#include "host/packed_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <windows.h>
#include <zlib.h>

#include "host/file_access.h"
#include "host/regular_file.h"

namespace {

constexpr std::size_t input_size = 1 << 16;
constexpr std::size_t output_size = 1 << 18;

struct ZipFile {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::int64_t packed_size = 0;
  std::int64_t header_offset = 0;  // of its local header
  bool sizes_known = true;         // false: after the data (flag 3), unknown to the local header
};

std::uint16_t little16(const unsigned char* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

std::uint32_t little32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Exactly `size` bytes at `offset`, or false.
bool read_exactly(int descriptor, void* buffer, std::size_t size, std::int64_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    long long got = file_read_at(descriptor, bytes, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

std::int64_t file_size_of(int descriptor) { return _lseeki64(descriptor, 0, SEEK_END); }

bool is_directory_name(const std::string& name) { return name.ends_with('/') || name.ends_with('\\'); }

// The files of the central directory; false when the archive has none
// that can be read.
bool central_directory_files(int descriptor, std::vector<ZipFile>& files) {
  std::int64_t size = file_size_of(descriptor);
  if (size < 22) return false;
  // The end record: 22 bytes and a comment of up to 65535.
  std::int64_t tail_size = std::min<std::int64_t>(size, 22 + 65535);
  std::string tail(static_cast<std::size_t>(tail_size), '\0');
  if (!read_exactly(descriptor, tail.data(), tail.size(), size - tail_size)) return false;
  std::size_t end = tail.rfind("PK\x05\x06");
  if (end == std::string::npos || end + 22 > tail.size()) return false;
  const auto* record = reinterpret_cast<const unsigned char*>(tail.data() + end);
  std::uint16_t count = little16(record + 10);
  std::uint32_t directory_size = little32(record + 12), directory_offset = little32(record + 16);
  if (directory_offset == 0xFFFFFFFFu || directory_offset + static_cast<std::int64_t>(directory_size) > size) {
    return false;
  }
  std::string directory(directory_size, '\0');
  if (!read_exactly(descriptor, directory.data(), directory.size(), directory_offset)) return false;
  std::size_t at = 0;
  for (std::uint16_t index = 0; index < count; ++index) {
    if (at + 46 > directory.size() || directory.compare(at, 4, "PK\x01\x02") != 0) return false;
    const auto* entry = reinterpret_cast<const unsigned char*>(directory.data() + at);
    ZipFile file;
    file.flags = little16(entry + 8);
    file.method = little16(entry + 10);
    file.crc = little32(entry + 16);
    file.packed_size = little32(entry + 20);
    std::uint16_t name_length = little16(entry + 28), extra_length = little16(entry + 30),
                  comment_length = little16(entry + 32);
    file.header_offset = little32(entry + 42);
    if (at + 46 + name_length > directory.size()) return false;
    file.name = directory.substr(at + 46, name_length);
    at += 46u + name_length + extra_length + comment_length;
    if (!is_directory_name(file.name)) files.push_back(std::move(file));
  }
  return true;
}

// The files of the local headers from the start, as far as their sizes
// lead; false when not even a first one is there.
bool local_header_files(int descriptor, std::vector<ZipFile>& files) {
  std::int64_t offset = 0;
  bool any = false;
  for (;;) {
    unsigned char header[30];
    if (!read_exactly(descriptor, header, sizeof header, offset) || std::memcmp(header, "PK\x03\x04", 4) != 0) break;
    any = true;
    ZipFile file;
    file.flags = little16(header + 6);
    file.method = little16(header + 8);
    file.crc = little32(header + 14);
    file.packed_size = little32(header + 18);
    file.sizes_known = (file.flags & 0x08) == 0;
    file.header_offset = offset;
    std::uint16_t name_length = little16(header + 26), extra_length = little16(header + 28);
    file.name.resize(name_length);
    if (!read_exactly(descriptor, file.name.data(), name_length, offset + 30)) break;
    offset += 30 + name_length + extra_length + file.packed_size;
    bool last = !file.sizes_known;
    if (!is_directory_name(file.name)) files.push_back(std::move(file));
    if (last) break;
  }
  return any;
}

}  // namespace

struct PackedSource {
  int descriptor = -1;
  PackedForm form = PackedForm::plain;
  z_stream stream{};
  bool stream_open = false;
  std::int64_t offset = 0;      // of the next packed byte to read
  std::int64_t remaining = -1;  // packed bytes of the ZIP file still to read; -1: to the file's end
  std::uint16_t method = 8;
  std::uint32_t crc_wanted = 0, crc = 0;
  bool check_crc = false;
  bool ended = false;   // the stream's end was met
  std::string broken;   // where it broke off: why, once the bytes before are out
  std::unique_ptr<unsigned char[]> input{new unsigned char[input_size]};
  std::unique_ptr<unsigned char[]> output{new unsigned char[output_size]};
};

namespace {

bool open_stream(PackedSource& source, int window_bits) {
  source.stream = {};
  if (inflateInit2(&source.stream, window_bits) != Z_OK) return false;
  source.stream_open = true;
  return true;
}

// Fills the input when it is used up; the bytes read, 0 at the end of the
// packed data, -1 on a failing read.
long long fill_input(PackedSource& source) {
  if (source.stream.avail_in > 0) return source.stream.avail_in;
  std::size_t wanted = input_size;
  if (source.remaining >= 0) wanted = static_cast<std::size_t>(std::min<std::int64_t>(wanted, source.remaining));
  if (wanted == 0) return 0;
  long long got;
  do {
    got = file_read_at(source.descriptor, reinterpret_cast<char*>(source.input.get()), wanted, source.offset);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return got;
  source.offset += got;
  if (source.remaining >= 0) source.remaining -= got;
  source.stream.next_in = source.input.get();
  source.stream.avail_in = static_cast<uInt>(got);
  return got;
}

// The file of the archive to read: the one named, or the only one; when
// there is none, why, in `opening`.
const ZipFile* chosen_member(const std::vector<ZipFile>& files, std::string_view member,
                             PackedSourceOpening& opening) {
  using Outcome = PackedLogOpening::Outcome;
  if (!member.empty()) {
    for (const ZipFile& file : files) {
      if (file.name == member) return &file;
    }
    opening.outcome = Outcome::no_such_member;
    return nullptr;
  }
  if (files.size() == 1) return &files.front();
  opening.outcome = files.empty() ? Outcome::no_members : Outcome::several_members;
  return nullptr;
}

}  // namespace

PackedSourceOpening open_packed_source(const char* path, PackedForm form, std::string_view member) {
  using Outcome = PackedLogOpening::Outcome;
  PackedSourceOpening opening;
  int descriptor = open_regular_file(path, FileUse::read);
  if (descriptor < 0) return opening;
  auto source = std::make_unique<PackedSource>();
  source->descriptor = descriptor;
  source->form = form;
  if (form == PackedForm::gzip) {
    if (!open_stream(*source, 16 + MAX_WBITS)) {
      close_packed_source(source.release());
      return opening;
    }
    opening.outcome = Outcome::opened;
    opening.source = source.release();
    return opening;
  }

  std::vector<ZipFile> files;
  if (!central_directory_files(descriptor, files)) {
    files.clear();
    if (!local_header_files(descriptor, files)) {
      close_packed_source(source.release());
      return opening;
    }
  }
  for (const ZipFile& file : files) opening.member_names.push_back(file.name);
  const ZipFile* chosen = chosen_member(files, member, opening);
  if (!chosen) {
    close_packed_source(source.release());
    return opening;
  }
  opening.member = chosen->name;
  if (chosen->flags & 0x01) {
    close_packed_source(source.release());
    opening.outcome = Outcome::encrypted_member;
    return opening;
  }
  unsigned char header[30];
  if (!read_exactly(descriptor, header, sizeof header, chosen->header_offset) ||
      std::memcmp(header, "PK\x03\x04", 4) != 0) {
    // The directory leads nowhere: the data breaks off at once.
    source->broken = "Truncated ZIP file data";
  }
  source->offset = chosen->header_offset + 30 + little16(header + 26) + little16(header + 28);
  source->method = chosen->method;
  source->remaining = chosen->sizes_known || chosen->packed_size > 0 ? chosen->packed_size : -1;
  source->crc_wanted = chosen->crc;
  source->check_crc = chosen->sizes_known;
  if (source->method == 8 && !open_stream(*source, -MAX_WBITS)) {
    close_packed_source(source.release());
    return {};
  }
  opening.outcome = Outcome::opened;
  opening.source = source.release();
  return opening;
}

namespace {

long long next_stored(PackedSource& source, const char*& bytes, std::string& reason) {
  if (!source.broken.empty()) {
    reason = source.broken;
    return -1;
  }
  std::size_t wanted = output_size;
  if (source.remaining >= 0) wanted = static_cast<std::size_t>(std::min<std::int64_t>(wanted, source.remaining));
  if (wanted == 0) {
    if (source.crc != source.crc_wanted) {
      reason = "ZIP bad CRC";
      return -1;
    }
    return 0;
  }
  long long got;
  do {
    got = file_read_at(source.descriptor, reinterpret_cast<char*>(source.output.get()), wanted, source.offset);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    reason = "Truncated ZIP file data";
    return -1;
  }
  source.offset += got;
  source.remaining -= got;
  source.crc = static_cast<std::uint32_t>(crc32(source.crc, source.output.get(), static_cast<uInt>(got)));
  bytes = reinterpret_cast<const char*>(source.output.get());
  return got;
}

long long next_inflated(PackedSource& source, const char*& bytes, std::string& reason) {
  z_stream& stream = source.stream;
  stream.next_out = source.output.get();
  stream.avail_out = static_cast<uInt>(output_size);
  std::string& broken = source.broken;
  bool zip = source.form == PackedForm::zip;
  while (stream.avail_out > 0 && !source.ended && broken.empty()) {
    long long got = fill_input(source);
    if (got < 0) {
      broken = "the packed file cannot be read";
    } else if (got == 0) {
      broken = zip ? "Truncated ZIP file data" : "truncated gzip input";
    } else {
      int result = inflate(&stream, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        // Another gzip member may follow, as gzip -d reads them.
        if (zip || (stream.avail_in == 0 && fill_input(source) <= 0)) {
          source.ended = true;
        } else {
          inflateReset(&stream);
        }
      } else if (result != Z_OK && result != Z_BUF_ERROR) {
        broken = zip ? "ZIP decompression failed" : "gzip decompression failed";
      }
    }
  }
  auto made = static_cast<long long>(output_size - stream.avail_out);
  if (zip) {
    source.crc = static_cast<std::uint32_t>(crc32(source.crc, source.output.get(), static_cast<uInt>(made)));
    if (source.ended && source.check_crc && source.crc != source.crc_wanted) broken = "ZIP bad CRC";
  }
  if (made > 0) {
    // What was made before a break goes first; the break comes next.
    bytes = reinterpret_cast<const char*>(source.output.get());
    return made;
  }
  if (!broken.empty()) {
    reason = broken;
    return -1;
  }
  return 0;
}

}  // namespace

long long packed_source_next(PackedSource& source, const char*& bytes, std::string& reason) {
  if (source.form == PackedForm::zip && source.method == 0) return next_stored(source, bytes, reason);
  if (source.form == PackedForm::zip && source.method != 8) {
    reason = "ZIP method " + std::to_string(source.method) + " is not read by this build";
    return -1;
  }
  return next_inflated(source, bytes, reason);
}

void close_packed_source(PackedSource* source) {
  if (!source) return;
  if (source->stream_open) inflateEnd(&source->stream);
  if (source->descriptor >= 0) file_close(source->descriptor);
  delete source;
}

bool packed_form_read_here(PackedForm form) { return form == PackedForm::gzip || form == PackedForm::zip; }

int create_hidden_temporary(const std::string& directory) {
  std::string stem = directory;
  if (!stem.empty() && stem.back() != '\\' && stem.back() != '/') stem.push_back('\\');
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long seed = GetTickCount64() * 2654435761ULL + GetCurrentProcessId() * 40503ULL + attempt * 97ULL;
    std::string path = stem + "tobi482-" + std::to_string(seed % 1000000000ULL) + "-log";
    // Removed by the system when its last handle closes, however the
    // program ends; not inherited by the shell and the editor.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return -1;
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_RDWR);
    if (descriptor < 0) CloseHandle(file);
    return descriptor;
  }
  return -1;
}

bool write_temporary_at(int descriptor, const char* bytes, std::size_t size, std::int64_t offset) {
  if (_lseeki64(descriptor, offset, SEEK_SET) < 0) return false;
  while (size > 0) {
    long long written = file_write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::int64_t room_to_fill(int, const std::string& directory) {
  ULARGE_INTEGER available{}, total{};
  if (!GetDiskFreeSpaceExA(directory.c_str(), &available, &total, nullptr)) return -1;
  auto reserve = std::min<std::int64_t>(16 << 20, static_cast<std::int64_t>(total.QuadPart / 20));
  return std::max<std::int64_t>(static_cast<std::int64_t>(available.QuadPart) - reserve, 0);
}
