// The cp932 length of a line and where a read cuts it, told from the
// line's own bytes, the map of the bytes a cp932 form is shorter by, and
// the ISO-2022-JP state after a stretch, against the decoder itself.
#include <gtest/gtest.h>

#include <bit>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "text/log_line_length.h"
#include "text/log_prefix_on_map.h"
#include "text/log_shrink_map.h"

// A prefix in a failed comparison: its four counts.
void PrintTo(const Cp932Prefix& prefix, std::ostream* out) {
  *out << "{" << prefix.bytes << ", " << prefix.length << ", " << prefix.next_bytes << ", " << prefix.next_length << "}";
}

namespace {

using namespace std::string_literals;

std::size_t decoded_length(LogEncoding encoding, LogDecoderState state, const std::string& line) {
  std::size_t length = 0, used = 0;
  char output[log_decoder_max_output];
  while (used < line.size()) {
    LogDecodeStep step = decode_log_step(encoding, state, std::string_view(line).substr(used), true, output);
    if (step.consumed == 0) break;
    used += step.consumed;
    length += step.produced;
  }
  return length;
}

// Where the decoder's steps over the line begin and end.
std::vector<bool> step_boundaries(LogEncoding encoding, LogDecoderState state, const std::string& line) {
  std::vector<bool> boundaries(line.size() + 1);
  std::size_t used = 0;
  char output[log_decoder_max_output];
  boundaries[0] = true;
  while (used < line.size()) {
    LogDecodeStep step = decode_log_step(encoding, state, std::string_view(line).substr(used), true, output);
    if (step.consumed == 0) break;
    used += step.consumed;
    boundaries[used] = true;
  }
  return boundaries;
}

LogDecoderState decoded_state(LogDecoderState state, const std::string& bytes) {
  std::size_t used = 0;
  char output[log_decoder_max_output];
  while (used < bytes.size()) {
    LogDecodeStep step = decode_log_step(LogEncoding::iso2022jp, state, std::string_view(bytes).substr(used), true, output);
    if (step.consumed == 0) break;
    used += step.consumed;
  }
  return state;
}

// Lines made of the pieces an encoding's logs hold, ill-formed ones and
// the characters that cp932 holds in one byte included, each ended by a
// line feed.
std::vector<std::string> random_lines(const std::vector<std::string>& pieces, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> lines;
  for (int count = 0; count < 4000; ++count) {
    std::string line;
    std::size_t length = random() % 200;
    while (line.size() < length) line += pieces[random() % pieces.size()];
    lines.push_back(line + (random() % 2 ? "\r\n" : "\n"));
  }
  return lines;
}

struct PieceCase {
  LogEncoding encoding;
  std::vector<std::string> pieces;
};

std::vector<PieceCase> piece_cases() {
  return {
      {LogEncoding::utf8,
       {"a", " ", "\xE3\x81\x82", "\xE6\xBC\xA2", "\xEF\xBD\x9E" /* ～ */, "\xEF\xBD\xB1" /* ｱ */, "\xEF\xBE\x9F",
        "\xEF\xBE\xA0", "\xEF\xBC\xA5" /* Ｅ */, "\xE2\x80\xBE" /* ‾ */, "\xE2\x91\xA0" /* ① */, "\xC2\xA5" /* ¥ */,
        "\xC3\x97", "\xE0\xA0\x80", "\xE0\x80\x80", "\xED\x9F\xBF", "\xED\xA0\x80", "\xF0\x9F\x98\x80", "\x80",
        "\xBF", "\xE3\x81", "\xE3", "\xC0\xAF", "\xFF", "\xF4\x90\x80\x80", "\xEF\xBB\xBF"}},
      // Only ASCII, three-byte characters (single-byte ones in cp932 among
      // them), stray continuation bytes and characters cut short: the text
      // whose bound is counted 16 bytes at a time.
      {LogEncoding::utf8,
       {"a", " ", "\xE3\x81\x82", "\xE6\xBC\xA2", "\xEF\xBD\x9E", "\xEF\xBD\xB1", "\xEF\xBD\xA0", "\xEF\xBE\x9F",
        "\xEF\xBE\xA0", "\xEF\xBC\xA5", "\xE2\x80\xBE", "\xE2\x80\xBD", "\xE2\x91\xA0", "\x80", "\xBF",
        "\xE3\x81", "\xE3", "\xEF\xBD", "\xEF\xBB\xBF"}},
      // Mostly kana, kanji and ASCII, which are measured a group of 16
      // bytes at a time, the ends of that range (U+3000, U+9FFF) and the
      // characters just outside it, a half-width kana and ill-formed bytes
      // among them, so that groups end at every place of a character.
      {LogEncoding::utf8,
       {"a", "\xE3\x81\x82", "\xE3\x81\x82", "\xE6\xBC\xA2", "\xE6\xBC\xA2", "\xE3\x80\x80", "\xE9\xBF\xBF",
        "\xE2\xBF\xBF", "\xEA\x80\x80", "\xEF\xBD\xB1", "\xE3\x81", "\x80", "\xC2\xA5",
        // the full-width forms and half-width kana at their ends
        "\xEF\xBC\x80", "\xEF\xBC\x88", "\xEF\xBD\xA0", "\xEF\xBD\xA1", "\xEF\xBE\x9F", "\xEF\xBE\xA0",
        "\xEF\xBE\xBF", "\xEF\xBF\x80", "\xEF\xBB\xBF", "\xEF\xBD"}},
      {LogEncoding::utf16le,
       {"a\0"s, "\x42\x30"s, "\x42\x30"s, "\x22\x6F"s, "\x22\x6F"s, "\x00\x30"s, "\xFF\x9F"s, "\xFF\x2F"s,
        "\x00\xA0"s, "\x71\xFF"s, "\x80\0"s, "\x3D\xD8\x00\xDE"s, "\x3D\xD8"s, "x"s,
        // the full-width forms and half-width kana at their ends
        "\x00\xFF"s, "\x60\xFF"s, "\x61\xFF"s, "\x9F\xFF"s, "\xA0\xFF"s, "\xBF\xFF"s, "\xC0\xFF"s, "\xFF\xFE"s}},
      {LogEncoding::utf16be,
       {"\0a"s, "\x30\x42"s, "\x30\x42"s, "\x6F\x22"s, "\x6F\x22"s, "\x30\x00"s, "\x9F\xFF"s, "\x2F\xFF"s,
        "\xA0\x00"s, "\xFF\x71"s, "\0\x80"s, "\xD8\x3D\xDE\x00"s, "x"s}},
      // Mostly JIS X 0208 pairs and ASCII, measured 16 bytes at a time,
      // with pair bytes alone, kana and JIS X 0212 among them.
      {LogEncoding::euc_jp,
       {"a", "\xA4\xA2", "\xA4\xA2", "\xB4\xC1", "\xB4\xC1", "\xA1\xA1", "\xFE\xFE", "\xA4", "\xFE", "\x8E\xB1",
        "\x8F\xA2\xAF", "\x80"}},
      {LogEncoding::euc_jp,
       {"a", " ", "\xA4\xA2", "\xB4\xC1", "\x8E\xB1", "\x8E\xE0", "\x8F\xA2\xAF", "\x8F\xA2", "\x8E", "\x8F",
        "\xA4", "\x80", "\xFF", "\xF5\xA1"}},
      // Units of one and two cp932 bytes (ｱ, ～, ‾, ¥ and 〓 among them),
      // surrogate pairs, unpaired surrogates, the BOM and a byte alone.
      {LogEncoding::utf16le,
       {"a\0"s, " \0"s, "\x42\x30"s, "\x22\x6F"s, "\x5E\xFF"s, "\x71\xFF"s, "\x3E\x20"s, "\xA5\0"s, "\x80\0"s,
        "\x3D\xD8\x00\xDE"s, "\x3D\xD8"s, "\x00\xDE"s, "\xFF\xFE"s, "\x0A\x4E"s, "x"s}},
      {LogEncoding::utf16be,
       {"\0a"s, "\0 "s, "\x30\x42"s, "\x6F\x22"s, "\xFF\x5E"s, "\xFF\x71"s, "\x20\x3E"s, "\0\xA5"s, "\0\x80"s,
        "\xD8\x3D\xDE\x00"s, "\xD8\x3D"s, "\xDE\x00"s, "\xFE\xFF"s, "\x4E\x0A"s, "x"s}},
      // Mostly JIS X 0208 pairs, measured 16 bytes at a time in double-byte
      // mode, a byte alone, blanks and designations among them.
      {LogEncoding::iso2022jp,
       {"$\"", "4A", "4A", "<u", "!!", "~~", "\x1B$B", "\x1B(B", "a", " ", "\x0E", "\x0F", "4"}},
      {LogEncoding::iso2022jp,
       {"a", " ", "\x1B$B", "\x1B$@", "\x1B(B", "\x1B(J", "\x1B(I", "\x0E", "\x0F", "$\"", "4A", "\x1B", "\x1B$",
        "\x1B(", "\x1B[31m", "\x80", "~", "!"}},
  };
}

// The states a line may begin in: any, at the file's start, and for
// ISO-2022-JP every mode and the shift to kana.
std::vector<LogDecoderState> start_states(LogEncoding encoding) {
  std::vector<LogDecoderState> states(2);
  states[1].at_file_start = true;
  if (encoding != LogEncoding::iso2022jp) return states;
  for (auto mode : {LogDecoderState::JisMode::roman, LogDecoderState::JisMode::kanji, LogDecoderState::JisMode::kana}) {
    states.push_back({mode});
  }
  states.push_back({LogDecoderState::JisMode::kanji, true});
  return states;
}

TEST(Cp932Prefix, IsWhereTheDecoderGivesTheLimit) {
  for (const PieceCase& test : piece_cases()) {
    SCOPED_TRACE(log_encoding_name(test.encoding));
    for (const std::string& line : random_lines(test.pieces, 7)) {
      for (const LogDecoderState& state : start_states(test.encoding)) {
        std::size_t length = decoded_length(test.encoding, state, line);
        Cp932Prefix whole = cp932_prefix(test.encoding, state, line, 1000);
        ASSERT_EQ(whole.bytes, line.size()) << line;
        ASSERT_EQ(whole.length, length) << line;
        std::vector<bool> boundaries = step_boundaries(test.encoding, state, line);
        for (std::size_t limit : {0, 1, 40, 87, 88}) {
          Cp932Prefix prefix = cp932_prefix(test.encoding, state, line, limit);
          ASSERT_LE(prefix.length, limit) << line;
          // It ends where a step of the decoder does, as does the next character.
          ASSERT_TRUE(boundaries[prefix.bytes]) << line;
          ASSERT_TRUE(boundaries[std::min(prefix.bytes + prefix.next_bytes, line.size())]) << line;
          ASSERT_EQ(decoded_length(test.encoding, state, line.substr(0, prefix.bytes)), prefix.length) << line;
          if (prefix.bytes == line.size()) continue;
          // The next character is whole and would not fit.
          ASSERT_GT(prefix.length + prefix.next_length, limit) << line;
          ASSERT_EQ(decoded_length(test.encoding, state, line.substr(0, prefix.bytes + prefix.next_bytes)),
                    prefix.length + prefix.next_length)
              << line;
        }
      }
    }
  }
}

TEST(Cp932Prefix, OnTheMapOfShrinksIsTheOneTheCharactersGive) {
  if (!prefix_on_map_possible(LogEncoding::utf8)) GTEST_SKIP() << "the processor cannot measure on the map";
  // Lines of common characters, with the few others that the map cannot
  // tell among them, at every place in a word of the map.  The half-width
  // kana (one cp932 byte of three) are common, among the full-width forms
  // (two) on both sides of them.
  const std::vector<std::string> common{"a", " ", "\xE3\x81\x82", "\xE6\xBC\xA2", "\xE3\x80\x80", "\xE9\xBF\xBF",
                                        "\xEF\xBC\x80", "\xEF\xBD\xA0", "\xEF\xBD\xA1" /* ｡ */, "\xEF\xBD\xBF" /* ｿ */,
                                        "\xEF\xBE\x80" /* ﾀ */, "\xEF\xBE\x9F" /* ﾟ */, "\xEF\xBE\xA0", "\xEF\xBE\xBF"};
  std::vector<std::vector<std::string>> piece_sets{common};
  std::vector<std::string> mixed = common;
  for (const char* other : {"\xEF\xBF\x80", "\xE2\x80\xBE", "\xE2\x91\xA0", "\xEA\x80\x80",
                            "\xC2\xA5", "\xE3\x81", "\x80", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF"}) {
    mixed.push_back(other);
  }
  piece_sets.push_back(mixed);
  for (const PieceCase& test : piece_cases()) {
    if (test.encoding == LogEncoding::utf8) piece_sets.push_back(test.pieces);
  }
  std::size_t told = 0;
  for (const std::vector<std::string>& pieces : piece_sets) {
    for (const std::string& line : random_lines(pieces, 11)) {
      for (std::size_t offset : {0, 1, 2, 63}) {
        std::string block = std::string(offset, '\n') + line + std::string(128, '\0');
        std::vector<std::uint64_t> map(block.size() / 64 + 1);
        map_cp932_shrinks(LogEncoding::utf8, block.data(), offset + line.size(), map.data());
        for (std::size_t limit : {0, 1, 40, 87, 88, 1000}) {
          Cp932Prefix on_map{};
          if (!utf8_prefix_by_shrinks(block.data(), map.data(), offset, offset + line.size(), limit, on_map)) continue;
          ++told;
          Cp932Prefix prefix = cp932_prefix(LogEncoding::utf8, {}, line, limit);
          ASSERT_EQ(on_map, prefix) << testing::PrintToString(line) << " " << limit << " " << offset;
        }
      }
    }
  }
  // Every line of common characters is told on the map.
  EXPECT_GE(told, 4000u * 4 * 6);
}

// UTF-16 lines of the pieces' units, each ended by the line feed's unit
// (after a CR's unit in every other line).
std::vector<std::string> random_utf16_lines(bool big_endian, const std::vector<std::string>& pieces, std::uint32_t seed) {
  std::vector<std::string> lines = random_lines(pieces, seed);
  for (std::string& line : lines) {
    bool cr_lf = line.ends_with("\r\n");
    line.resize(line.size() - (cr_lf ? 2 : 1));
    if (line.size() % 2 != 0) line.pop_back();
    std::string end = cr_lf ? "\r\0\n\0"s : "\n\0"s;
    if (big_endian) end = cr_lf ? "\0\r\0\n"s : "\0\n"s;
    line += end;
  }
  return lines;
}

// A UTF-16LE unit's bytes, or UTF-16BE's.
std::string utf16_unit(bool big_endian, unsigned unit) {
  char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
  return big_endian ? std::string{high, low} : std::string{low, high};
}

TEST(Cp932Prefix, OfUtf16OnTheMapOfShrinksIsTheOneTheUnitsGive) {
  if (!prefix_on_map_possible(LogEncoding::utf16le)) GTEST_SKIP() << "the processor cannot measure on the map";
  // Lines of ASCII units and of U+3000 to U+9FFF and U+FF00 to U+FF60, at
  // the ends of those ranges, and with the units the map cannot tell among
  // them (half-width kana, other single-byte units, surrogates, the BOM),
  // each line at several units of a word of the map.
  const unsigned common[] = {'a', ' ', 0x7F, 0x3042, 0x6F22, 0x3000, 0x9FFF, 0xFF00, 0xFF5E, 0xFF60};
  const unsigned others[] = {0xFF61, 0xFF9F, 0xFFA0, 0x203E, 0x00A5, 0x0080, 0x2FFF, 0xA000, 0xFEFF, 0xD83D, 0xDE00, 0x2460};
  std::size_t told = 0;
  for (bool big_endian : {false, true}) {
    const LogEncoding encoding = big_endian ? LogEncoding::utf16be : LogEncoding::utf16le;
    std::vector<std::string> common_pieces, mixed_pieces;
    for (unsigned unit : common) common_pieces.push_back(utf16_unit(big_endian, unit));
    mixed_pieces = common_pieces;
    for (unsigned unit : others) mixed_pieces.push_back(utf16_unit(big_endian, unit));
    mixed_pieces.push_back(utf16_unit(big_endian, 0xD83D) + utf16_unit(big_endian, 0xDE00));
    for (const std::vector<std::string>* pieces : {&common_pieces, &mixed_pieces}) {
      SCOPED_TRACE(std::string(log_encoding_name(encoding)) + (pieces == &common_pieces ? ", common" : ", mixed"));
      for (const std::string& line : random_utf16_lines(big_endian, *pieces, 13)) {
        for (std::size_t offset : {0, 2, 4, 30, 62}) {
          std::string block = std::string(offset, '\0') + line + std::string(128, '\0');
          std::vector<std::uint64_t> map(block.size() / 64 + 1);
          map_cp932_shrinks(encoding, block.data(), offset + line.size(), map.data());
          for (std::size_t limit : {0, 1, 40, 87, 88, 1000}) {
            Cp932Prefix on_map{};
            if (!utf16_prefix_by_shrinks(big_endian, block.data(), map.data(), offset, offset + line.size(), limit,
                                         on_map)) {
              continue;
            }
            if (pieces == &common_pieces) ++told;
            Cp932Prefix prefix = cp932_prefix(encoding, {}, line, limit);
            ASSERT_EQ(on_map, prefix) << testing::PrintToString(line) << " " << limit << " " << offset;
          }
        }
      }
    }
  }
  // Every line of common units is told on the map.
  EXPECT_EQ(told, 2u * 4000 * 5 * 6);
}

TEST(Cp932Prefix, OfJisTextOnTheMapOfShrinksIsTheOneTheCharactersGive) {
  if (!prefix_on_map_possible(LogEncoding::iso2022jp)) GTEST_SKIP() << "the processor cannot measure on the map";
  // Lines of pairs, single bytes and blanks between designations and
  // shifts, from every state, at every place in a word of the map: the cut
  // falls before, inside and after pairs.
  std::vector<std::vector<std::string>> piece_sets{
      {"4A", "4A", "<u", "!!", "~~", "\x1B$B", "\x1B(B", "\x1B(I", "a", " ", "1", "\x0E", "\x0F"}};
  for (const PieceCase& test : piece_cases()) {
    if (test.encoding == LogEncoding::iso2022jp) piece_sets.push_back(test.pieces);
  }
  // Each line also after text of its pieces, with the state given at the
  // start of that text.
  std::size_t told = 0, asked = 0;
  for (const std::vector<std::string>& pieces : piece_sets) {
    const std::vector<std::string> lines = random_lines(pieces, 13);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string& line = lines[k];
      for (const std::string& earlier : {std::string(), lines[(k + 1) % lines.size()]}) {
        for (std::size_t offset : {0, 1, 2, 63}) {
          std::string block = std::string(offset, '\n') + earlier + line + std::string(128, '\0');
          const std::size_t from = offset + earlier.size();
          std::vector<std::uint64_t> map(block.size() / 64 + 1);
          map_cp932_shrinks(LogEncoding::iso2022jp, block.data(), from + line.size(), map.data());
          // A line without shifts is measured as in a block that holds none.
          bool shifts = (earlier + line).find_first_of("\x0E\x0F") != std::string::npos;
          for (const LogDecoderState& earlier_state : start_states(LogEncoding::iso2022jp)) {
            const LogDecoderState state = decoded_state(earlier_state, earlier);
            for (std::size_t limit : {0, 1, 40, 87, 88, 1000}) {
              ++asked;
              Cp932Prefix on_map{};
              LogDecoderState after{};
              if (!jis_prefix_by_shrinks(block.data(), map.data(), from, from + line.size(), limit, earlier_state, shifts,
                                         on_map, after, offset)) {
                continue;
              }
              ++told;
              Cp932Prefix prefix = cp932_prefix(LogEncoding::iso2022jp, state, line, limit);
              ASSERT_EQ(after, decoded_state(state, line.substr(0, prefix.bytes)))
                  << testing::PrintToString(earlier + "|" + line) << " " << limit;
              ASSERT_EQ(on_map, prefix) << testing::PrintToString(earlier + "|" + line) << " " << limit << " " << offset;
            }
          }
        }
      }
    }
  }
  // Every line is told on the map.
  EXPECT_EQ(told, asked);
}

TEST(Cp932Prefix, OfEucJpTextByTheBytesPlacesIsTheOneTheCharactersGive) {
  if (!prefix_on_map_possible(LogEncoding::euc_jp)) GTEST_SKIP() << "the processor cannot measure on the map";
  // Lines of pairs, pair bytes alone and single bytes, and the lines with
  // kana and JIS X 0212 among them that only the characters tell, at every
  // place in a word: the cut falls before, inside and after pairs.
  std::vector<std::vector<std::string>> piece_sets{
      {"\xA4\xA2", "\xB4\xC1", "\xB4\xC1", "\xA1\xA1", "\xFE\xFE", "\xA4", "a", " ", "\x80", "\xFF", "\xA0"}};
  for (const PieceCase& test : piece_cases()) {
    if (test.encoding == LogEncoding::euc_jp) piece_sets.push_back(test.pieces);
  }
  std::size_t told_plain = 0, plain = 0;
  for (const std::vector<std::string>& pieces : piece_sets) {
    for (const std::string& line : random_lines(pieces, 17)) {
      bool without_kana = line.find_first_of("\x8E\x8F") == std::string::npos;
      for (std::size_t offset : {0, 1, 2, 63}) {
        std::string block = std::string(offset, '\n') + line + std::string(128, '\0');
        for (std::size_t limit : {0, 1, 40, 87, 88, 1000}) {
          plain += without_kana ? 1 : 0;
          Cp932Prefix by_bytes{};
          if (!euc_jp_prefix_by_bytes(block.data(), offset, offset + line.size(), limit, by_bytes)) continue;
          told_plain += without_kana ? 1 : 0;
          Cp932Prefix prefix = cp932_prefix(LogEncoding::euc_jp, {}, line, limit);
          ASSERT_EQ(by_bytes, prefix) << testing::PrintToString(line) << " " << limit << " " << offset;
        }
      }
    }
  }
  // Every line without 8Eh and 8Fh is told so.
  EXPECT_EQ(told_plain, plain);
}


TEST(Cp932Shrinks, BoundTheLengthAndAreItForKanaKanjiAndJisText) {
  // A line's bytes less its bits on the map are never below its cp932
  // length; for ASCII with kana and kanji of three bytes in UTF-8, and for
  // ISO-2022-JP, they are the length.
  const std::vector<std::string> exact_utf8{"a", " ", "\xE3\x81\x82", "\xE6\xBC\xA2", "\xEF\xBD\x9E", "\xE2\x91\xA0"};
  const std::vector<std::string> jis{"a", "\x1B$B", "\x1B(B", "\x1B(J", "\x1B(I", "\x0E", "\x0F", "4A", "\x1B[0m"};
  std::vector<PieceCase> cases = piece_cases();
  cases.push_back({LogEncoding::utf8, exact_utf8});
  for (const PieceCase& test : cases) {
    SCOPED_TRACE(log_encoding_name(test.encoding));
    bool exact = test.pieces == exact_utf8 || test.encoding == LogEncoding::iso2022jp;
    for (const std::string& line : random_lines(test.encoding == LogEncoding::iso2022jp ? jis : test.pieces, 5)) {
      std::string block = line + std::string(64, '\0');
      std::vector<std::uint64_t> map((line.size() + 63) / 64 + 1);
      map_cp932_shrinks(test.encoding, block.data(), line.size(), map.data());
      std::size_t bits = 0;
      for (std::uint64_t word : map) bits += static_cast<std::size_t>(std::popcount(word));
      std::size_t length = decoded_length(test.encoding, {}, line);
      if (!cp932_shrinks_mapped(test.encoding)) {
        ASSERT_EQ(bits, 0u);
      } else if (exact) {
        ASSERT_EQ(line.size() - bits, length) << line;
      } else {
        ASSERT_GE(line.size() - bits, length) << line;
      }
    }
  }
}

TEST(JisStateAfter, IsTheDecodersStateAfterTheBytes) {
  const std::vector<std::string> pieces{"a", "\x1B$B", "\x1B$@", "\x1B(B", "\x1B(J", "\x1B(I", "$\"",
                                        "\x1B",  "\x1B$", "\x1B(", "\x1B[31m", "\x1B(X", "\n"};
  const std::vector<std::string> shifts{"\x0E", "\x0F"};
  std::mt19937 random(11);
  for (int count = 0; count < 4000; ++count) {
    bool with_shifts = count % 2 == 1;
    std::string bytes;
    std::size_t length = random() % 60;
    while (bytes.size() < length) {
      bytes += with_shifts && random() % 5 == 0 ? shifts[random() % 2] : pieces[random() % pieces.size()];
    }
    bytes += "\n";  // the stretch ends at a step's end
    LogDecoderState start{};
    start.jis_mode = static_cast<LogDecoderState::JisMode>(random() % 4);
    start.shifted_out = random() % 2 == 0;
    LogDecoderState expected = decoded_state(start, bytes);
    LogDecoderState got = jis_state_after(start, bytes, with_shifts);
    ASSERT_EQ(got, expected) << bytes;
    // The same from the map of shrinks, the stretch at any place in a word.
    std::size_t offset = random() % 64;
    std::string block = std::string(offset, 'x') + bytes + std::string(64, '\0');
    std::vector<std::uint64_t> map(block.size() / 64 + 1);
    map_cp932_shrinks(LogEncoding::iso2022jp, block.data(), offset + bytes.size(), map.data());
    got = start;
    advance_jis_state_by_shrinks(block.data(), map.data(), offset, offset + bytes.size(), got, with_shifts);
    ASSERT_EQ(got, expected) << testing::PrintToString(bytes) << " at " << offset;
  }
}

}  // namespace

namespace {

TEST(JisShifts, AreFoundWhereverTheyStand) {
  for (std::size_t length : {0, 1, 15, 16, 17, 40}) {
    std::string text(length, 'a');
    EXPECT_FALSE(holds_jis_shifts(text)) << length;
    std::string near_shifts(length, '\x0C');  // the bytes beside them are none
    near_shifts += "\x0D\x10\x1E\x8E";
    EXPECT_FALSE(holds_jis_shifts(near_shifts)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (char shift : {'\x0E', '\x0F'}) {
        std::string shifted = text;
        shifted[at] = shift;
        ASSERT_TRUE(holds_jis_shifts(shifted)) << length << " at " << at;
      }
    }
  }
}

}  // namespace
