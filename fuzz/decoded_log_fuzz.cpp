// A capture log in UTF-8, EUC-JP, ISO-2022-JP or UTF-16 (either byte
// order), any bytes at all, read by
// the log reader against a cp932 reader of what the decoder makes of the
// whole log at once: the same reads and ends, runs of reads that stop at
// every read the location tracking would act on (but in ISO-2022-JP), and
// positions that lead back to the same reads.  The reader takes the file in blocks of 256
// bytes here, so that small inputs cross from block to block.
//
// Input: the encoding (byte 0), the number of steps (byte 1), the steps,
// then the log.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "text/log_encoding.h"
#include "viewer/location.h"
#include "log/log_reader.h"

namespace {

constexpr std::size_t header_size = 2;

struct MemoryFile {
  explicit MemoryFile(const char* name) : descriptor(memfd_create(name, MFD_CLOEXEC)) {}
  std::string path() const {
    char text[64];
    std::snprintf(text, sizeof text, "/proc/self/fd/%d", descriptor);
    return text;
  }
  void write(std::string_view bytes) const {
    FUZZ_CHECK(ftruncate(descriptor, 0) == 0);
    std::size_t written = 0;
    while (written < bytes.size()) {
      ssize_t count = pwrite(descriptor, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
      FUZZ_CHECK(count > 0);
      written += static_cast<std::size_t>(count);
    }
  }
  int descriptor;
};

// The whole log decoded at once, from its start.
std::string decoded_whole(LogEncoding encoding, std::string_view log) {
  std::string cp932(log.size() * log_decoder_max_output + log_decoder_max_output, '\0');
  LogDecoderState state{};
  state.at_file_start = true;
  LogDecodeStep step = decode_log_block(encoding, state, log, true, cp932.data(), cp932.size());
  FUZZ_CHECK(step.consumed == log.size());
  cp932.resize(step.produced);
  return cp932;
}

struct Read {
  std::string bytes;
  bool at_end;
  bool operator==(const Read&) const = default;
};

Read next_read(LogReader& reader) {
  std::string bytes(reader.read());
  return {bytes, reader.at_end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < header_size) return 0;
  static constexpr LogEncoding encodings[] = {LogEncoding::utf8, LogEncoding::euc_jp, LogEncoding::iso2022jp,
                                              LogEncoding::utf16le, LogEncoding::utf16be};
  LogEncoding encoding = encodings[data[0] % std::size(encodings)];
  std::size_t step_count = data[1];
  if (size < header_size + step_count) return 0;
  std::string_view steps(reinterpret_cast<const char*>(data) + header_size, step_count);
  std::string_view log(reinterpret_cast<const char*>(data) + header_size + step_count, size - header_size - step_count);

  static const MemoryFile raw_file("fuzz-raw-log"), cp932_file("fuzz-cp932-log");
  raw_file.write(log);
  cp932_file.write(decoded_whole(encoding, log));
  static LogReader decoded, plain;
  FUZZ_CHECK(decoded.open(raw_file.path().c_str(), {false, encoding}));
  FUZZ_CHECK(plain.open(cp932_file.path().c_str(), {false, LogEncoding::cp932}));
  decoded.set_signs(location_marker_signs());
  plain.set_marks({});

  std::vector<std::pair<LogPosition, LogPosition>> positions;
  auto read_both = [&] {
    Read expected = next_read(plain);
    Read got = next_read(decoded);
    if (!(got == expected)) {
      std::fprintf(stderr, "expected %zu end %d: ", expected.bytes.size(), expected.at_end);
      for (unsigned char c : expected.bytes) std::fprintf(stderr, "%02x ", c);
      std::fprintf(stderr, "\ngot %zu end %d: ", got.bytes.size(), got.at_end);
      for (unsigned char c : got.bytes) std::fprintf(stderr, "%02x ", c);
      std::fprintf(stderr, "\n");
    }
    FUZZ_CHECK(got == expected);
    return !expected.bytes.empty();
  };
  for (char step_byte : steps) {
    auto step = static_cast<unsigned char>(step_byte);
    switch (step % 4) {
      case 0:
      case 1:
        positions.emplace_back(decoded.position(), plain.position());
        read_both();
        break;
      case 2: {
        // A run: every read it passes over has no rule, the marked one it
        // stops at is the cp932 reader's read, and the two go on alike.  (In
        // ISO-2022-JP, escape sequences and shifts between a marker's
        // characters, which no converter writes, hide its sign: the rule is
        // checked for the other encodings.)
        int count = 1 + (step >> 2) % 24;
        LogReader::ReadRun run = decoded.take_reads(count);
        FUZZ_CHECK(run.taken >= 1 && run.taken <= count);
        for (int taken = 0; taken < run.taken; ++taken) {
          Read read = next_read(plain);
          if ((taken + 1 < run.taken || !run.marked) && encoding != LogEncoding::iso2022jp) {
            FUZZ_CHECK(location_rule(read.bytes) == LocationRule::none);
          }
          if (taken + 1 == run.taken && run.marked) {
            bool cr_lf = false;
            std::string_view raw = decoded.last_read_raw(cr_lf);
            FUZZ_CHECK(std::string(decoded.delivered(raw, cr_lf)) == read.bytes);
          }
        }
        FUZZ_CHECK(decoded.at_end() == plain.at_end());
        break;
      }
      default:
        if (!positions.empty()) {
          const auto& [decoded_position, plain_position] = positions[(step >> 2) % positions.size()];
          decoded.seek(decoded_position);
          plain.seek(plain_position);
        }
        break;
    }
  }
  while (read_both()) {
  }
  decoded.close();
  plain.close();
  return 0;
}
