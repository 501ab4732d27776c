// Benchmark of the log decoders, which the index pass runs over the whole
// log when it is not cp932.
//
// Generates a capture log in memory (log_generator.h; 128 MB of cp932
// unless told otherwise), converts it to UTF-8 and EUC-JP (iconv's
// EUC-JP-MS) and to ISO-2022-JP (written here: JIS X 0208 pairs after
// ESC $ B, half-width kana after ESC ( I, ASCII after ESC ( B, as
// Microsoft's ISO-2022-JP writes them; glibc's refuses half-width kana),
// and prints for each encoding the decoders' throughput over the log in
// blocks of 256 KiB (the log reader's) against memcpy of the same blocks
// into the same buffer in the same run, each the best of some rounds.  Three texts: the log; its
// Japanese message lines only; its ASCII bytes only.  Also the time the
// first decoding of each encoding takes to build its tables.
//
// Usage: log_decoder_bench [megabytes of the log, default 128 [rounds, default 5]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>
#include <string_view>
#include <vector>

#include "host/console_io.h"
#include "text/cp932.h"
#include "text/log_encoding.h"
#include "log_generator.h"

namespace {

constexpr std::size_t block_size = 1 << 18;

std::string cp932_log(std::size_t bytes, std::uint64_t seed) {
  bench_log::Random random{seed};
  std::string log;
  while (log.size() < bytes) bench_log::append_session(log, random);
  log.resize(cp932_clean_cut(log, bytes));
  return log;
}

std::string japanese_lines(std::size_t bytes, std::uint64_t seed) {
  bench_log::Random random{seed};
  std::string text;
  while (text.size() < bytes) bench_log::append_text_line(text, random);
  text.resize(cp932_clean_cut(text, bytes));
  return text;
}

std::string ascii_only(std::string_view log) {
  std::string text;
  std::copy_if(log.begin(), log.end(), std::back_inserter(text),
               [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return text;
}

std::string iconv_whole(const char* to, std::string_view text) {
  iconv_t descriptor = iconv_open(to, "CP932");
  std::string input(text), output(text.size() * 2 + 64, '\0');
  char* in = input.data();
  char* out = output.data();
  std::size_t in_left = input.size(), out_left = output.size();
  if (iconv(descriptor, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    std::perror(to);
    std::exit(1);
  }
  iconv_close(descriptor);
  output.resize(output.size() - out_left);
  return output;
}

// cp932 to ISO-2022-JP: rows 1 to 94 by Shift-JIS arithmetic, the rest (no
// generated text has it) left out.
std::string iso2022jp_of(std::string_view text) {
  enum { ascii, kanji, kana } mode = ascii;
  std::string out;
  auto switch_to = [&](decltype(mode) wanted, const char* escape) {
    if (mode != wanted) out += escape;
    mode = wanted;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (is_cp932_lead_byte(byte) && i + 1 < text.size()) {
      auto trail = static_cast<unsigned char>(text[++i]);
      if (byte > 0xEF) continue;
      unsigned row = 2 * (byte <= 0x9F ? byte - 0x81u : byte - 0xC1u) + 1;
      unsigned cell = trail - (trail >= 0x80 ? 0x40u : 0x3Fu);
      if (cell > 94) {
        ++row;
        cell -= 94;
      }
      switch_to(kanji, "\x1b$B");
      out.push_back(static_cast<char>(row + 0x20));
      out.push_back(static_cast<char>(cell + 0x20));
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      switch_to(kana, "\x1b(I");
      out.push_back(static_cast<char>(byte - 0x80));
    } else if (byte < 0x80) {
      switch_to(ascii, "\x1b(B");
      out.push_back(static_cast<char>(byte));
    }
  }
  switch_to(ascii, "\x1b(B");
  return out;
}

// Decodes `log` block by block, as the reader does; returns the bytes made.
std::size_t decode_blocks(LogEncoding encoding, std::string_view log, std::vector<char>& output) {
  LogDecoderState state;
  state.at_file_start = true;
  std::size_t position = 0, made = 0;
  while (position < log.size()) {
    std::size_t length = std::min(block_size, log.size() - position);
    bool final = position + length == log.size();
    LogDecodeStep block =
        decode_log_block(encoding, state, log.substr(position, length), final, output.data(), output.size());
    if (block.consumed == 0) length = log.size() - position;  // a cut character: one more block
    position += block.consumed;
    made += block.produced;
  }
  return made;
}

// The copy peer: the same blocks copied into the same buffer.
std::size_t copy_blocks(std::string_view log, std::vector<char>& output) {
  for (std::size_t position = 0; position < log.size(); position += block_size) {
    std::memcpy(output.data(), log.data() + position, std::min(block_size, log.size() - position));
  }
  return log.size();
}

struct Timing {
  double best = 1e30;
  void take(double seconds) { best = std::min(best, seconds); }
  double megabytes_per_second(std::size_t bytes) const { return static_cast<double>(bytes) / 1e6 / best; }
};

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 128;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  std::size_t bytes = megabytes * 1000 * 1000;

  struct Encoded {
    LogEncoding encoding;
    double table_milliseconds = 0;
  };
  Encoded encodings[] = {{LogEncoding::cp932}, {LogEncoding::utf8}, {LogEncoding::iso2022jp}, {LogEncoding::euc_jp}};
  {
    // The first character of each encoding builds its tables: ISO-2022-JP
    // the JIS X 0208 table, EUC-JP then the JIS X 0212 table besides.
    const std::string_view firsts[] = {"\x82\xA0", "\xE3\x81\x82", "\x1b$B$\"\x1b(B", "\x8F\xF3\xF3"};
    std::vector<char> output(64);
    for (std::size_t i = 0; i < std::size(encodings); ++i) {
      double start = monotonic_seconds();
      decode_blocks(encodings[i].encoding, firsts[i], output);
      encodings[i].table_milliseconds = (monotonic_seconds() - start) * 1e3;
    }
  }
  std::printf("tables built on first use:");
  for (const Encoded& encoded : encodings) {
    std::printf("  %s %.2f ms", std::string(log_encoding_name(encoded.encoding)).c_str(), encoded.table_milliseconds);
  }
  std::printf("\n\n");

  std::string log = cp932_log(bytes, 482);
  struct Text {
    const char* name;
    std::string cp932;
  };
  const Text texts[] = {{"log", log}, {"japanese", japanese_lines(bytes / 2, 137)}, {"ascii", ascii_only(log)}};

  std::printf("%-9s %-12s %10s %10s %10s %8s %10s\n", "text", "encoding", "MB in", "MB out", "MB/s", "memcpy", "ratio");
  for (const Text& text : texts) {
    const std::string forms[] = {text.cp932, iconv_whole("UTF-8", text.cp932), iso2022jp_of(text.cp932),
                                 iconv_whole("EUC-JP-MS", text.cp932)};
    for (std::size_t i = 0; i < std::size(encodings); ++i) {
      const std::string& input = forms[i];
      std::vector<char> output(block_size * log_decoder_max_output);
      Timing decoder, peer;
      std::size_t made = 0;
      for (int round = 0; round < rounds; ++round) {
        double start = monotonic_seconds();
        made = decode_blocks(encodings[i].encoding, input, output);
        decoder.take(monotonic_seconds() - start);
        start = monotonic_seconds();
        copy_blocks(input, output);
        peer.take(monotonic_seconds() - start);
      }
      if (made != text.cp932.size()) {
        std::printf("  (%s gave %zu bytes for %zu)\n", text.name, made, text.cp932.size());
      }
      std::printf("%-9s %-12s %10.1f %10.1f %10.0f %8.0f %9.1f%%\n", text.name,
                  std::string(log_encoding_name(encodings[i].encoding)).c_str(),
                  static_cast<double>(input.size()) / 1e6, static_cast<double>(made) / 1e6,
                  decoder.megabytes_per_second(input.size()), peer.megabytes_per_second(input.size()),
                  100.0 * peer.best / decoder.best);
    }
  }
  return 0;
}
