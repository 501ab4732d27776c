// The log decoders and the choice of a log's encoding.  A log converted from
// cp932 by another program must read as the cp932 bytes it came from; the
// converters held against here are glibc's (iconv), whose EUC-JP-MS is the
// eucJP-ms that Unix tools write and whose ISO-2022-JP is RFC 1468's.  The
// narrow literals here are cp932; `utf8()` gives the UTF-8 form of one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/cp932.h"
#include "text/log_encoding.h"
#include "support/byte_diagnostics.h"
#include "support/iconv_text.h"
#include "support/cp932_text.h"
#include "support/utf8_code.h"

namespace {

using namespace std::string_literals;

// Stands in the output for a well-formed sequence whose character cp932 lacks. Bytes that form no
// valid sequence give one ? each instead, so the two kinds of loss can be told apart in the
// expected texts.
constexpr std::string_view geta = "\x81\xAC";  // 〓
// The tests that loop over encodings go by this list, so an encoding left out of it is not covered
// by them.
constexpr LogEncoding every_encoding[] = {LogEncoding::cp932,     LogEncoding::utf8,    LogEncoding::euc_jp,
                                          LogEncoding::iso2022jp, LogEncoding::utf16le, LogEncoding::utf16be};

LogDecoderState from_file_start() {
  LogDecoderState state;
  // A state made without this mark is one in the middle of a log, where a BOM is read as a
  // character.
  state.at_file_start = true;
  return state;
}

// The whole of `input` in one block, from `state`.
std::string decode_with(LogEncoding encoding, std::string_view input, LogDecoderState& state) {
  // A step takes at least one byte and gives at most log_decoder_max_output, so this room is
  // enough for any input; the extra step's worth keeps the buffer from being empty when the input
  // is.
  std::string output(input.size() * log_decoder_max_output + log_decoder_max_output, '\0');
  LogDecodeStep block = decode_log_block(encoding, state, input, true, output.data(), output.size());
  // The block is passed as the final one, so nothing may be left waiting for more bytes, not even
  // a cut sequence.
  EXPECT_EQ(block.consumed, input.size());
  output.resize(block.produced);
  return output;
}

// The whole of `input` as the reader decodes a log from its start.
std::string decode(LogEncoding encoding, std::string_view input) {
  LogDecoderState state = from_file_start();
  return decode_with(encoding, input, state);
}

// The whole of `input` step by step, from the file's start.
std::string decode_by_steps(LogEncoding encoding, std::string_view input) {
  LogDecoderState state = from_file_start();
  std::string output;
  // The position moves by what each step consumed. Every step is shown the whole rest of the
  // input, so it never has to wait for bytes.
  for (std::size_t position = 0; position < input.size();) {
    char step_output[log_decoder_max_output];
    LogDecodeStep step = decode_log_step(encoding, state, input.substr(position), true, step_output);
    EXPECT_GT(step.consumed, 0u);
    EXPECT_LE(step.produced, log_decoder_max_output);
    // A step that takes nothing would repeat forever; the expectation above has already recorded
    // the failure.
    if (step.consumed == 0) break;
    output.append(step_output, step.produced);
    position += step.consumed;
  }
  return output;
}

// --- names ------------------------------------------------------------------

struct NameCase {
  std::string_view name;
  // An empty choice means that the name must be refused.
  std::optional<LogEncodingChoice> choice;
};

TEST(LogEncodingName, ParsesEveryNameInAnyCaseAndRefusesOthers) {
  const NameCase cases[] = {
      {"auto", LogEncodingChoice{}},
      {"AUTO", LogEncodingChoice{}},
      {"cp932", LogEncodingChoice{false, LogEncoding::cp932}},
      {"CP932", LogEncodingChoice{false, LogEncoding::cp932}},
      {"utf-8", LogEncodingChoice{false, LogEncoding::utf8}},
      {"UTF-8", LogEncodingChoice{false, LogEncoding::utf8}},
      {"Euc-Jp", LogEncodingChoice{false, LogEncoding::euc_jp}},
      {"ISO-2022-jp", LogEncodingChoice{false, LogEncoding::iso2022jp}},
      {"utf-16", LogEncodingChoice{false, LogEncoding::utf16le, true}},
      {"UTF-16LE", LogEncodingChoice{false, LogEncoding::utf16le}},
      {"utf-16be", LogEncodingChoice{false, LogEncoding::utf16be}},
      {"utf16", std::nullopt},
      {"ucs-2", std::nullopt},
      {"utf8", std::nullopt},
      {"sjis", std::nullopt},
      {"euc-jp ", std::nullopt},
      {"", std::nullopt},
  };
  for (const NameCase& c : cases) {
    std::optional<LogEncodingChoice> choice = log_encoding_choice_named(c.name);
    // Stops the test when only one side has a choice, as the lines below read both. When both are
    // empty, the name was rightly refused and there is nothing more to compare.
    ASSERT_EQ(choice.has_value(), c.choice.has_value()) << c.name;
    if (!choice) continue;
    EXPECT_EQ(choice->detect, c.choice->detect) << c.name;
    // The forced encoding and the BOM flag matter only when detection is off, so they are not
    // compared for "auto".
    if (!choice->detect) {
      EXPECT_EQ(choice->forced, c.choice->forced) << c.name;
      EXPECT_EQ(choice->bom_decides, c.choice->bom_decides) << c.name;
    }
  }
}

TEST(LogEncodingName, NamesWhatTheOptionTakes) {
  for (LogEncoding encoding : every_encoding) {
    // Goes from encoding to name and back, so a name that the option parser does not know fails
    // here.
    std::optional<LogEncodingChoice> choice = log_encoding_choice_named(log_encoding_name(encoding));
    ASSERT_TRUE(choice) << log_encoding_name(encoding);
    EXPECT_FALSE(choice->detect);
    EXPECT_EQ(choice->forced, encoding);
  }
  EXPECT_EQ(log_encoding_name(LogEncoding::iso2022jp), "iso-2022-jp");
}

// --- detection ----------------------------------------------------------------

struct DetectionCase {
  // Also the name of the generated test, so it must be unique in the table and made of letters,
  // digits and underscores.
  const char* name;
  std::string sample;
  LogEncoding reading;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DetectionCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }

// value() throws when iconv refuses the text, so a sample that the target encoding cannot hold
// stops the test instead of passing as an empty string. The same goes for the three helpers below.
std::string euc_jp(const std::string& cp932_text) { return iconv_text("EUC-JP-MS", "CP932", cp932_text).value(); }
std::string iso2022jp(const std::string& cp932_text) {
  return iconv_text("ISO-2022-JP", "UTF-8", utf8(cp932_text)).value();
}

std::string utf16le(const std::string& cp932_text) { return iconv_text("UTF-16LE", "CP932", cp932_text).value(); }
std::string utf16be(const std::string& cp932_text) { return iconv_text("UTF-16BE", "CP932", cp932_text).value(); }

std::vector<DetectionCase> detection_cases() {
  // The cut samples append 漢 to this text and drop its last byte: two of its three bytes remain in
  // UTF-8, one of its two in EUC-JP. A character cut by the end of the sample must not count as
  // invalid.
  const std::string text = "今日は、パソコン通信の話題です。\r\n";
  // Fills the sample completely, so that the UTF-8 put after it begins at the first byte that
  // detection does not look at.
  std::string long_ascii(log_encoding_sample_size, 'a');
  return {
      // Nothing certain: cp932.
      {"empty", "", LogEncoding::cp932},
      {"ascii_only", "NIFTY-Serve TOP\r\nEnter Connection-ID  --->", LogEncoding::cp932},
      {"cp932_japanese", text, LogEncoding::cp932},
      {"half_width_kana_only", "ｶﾀｶﾅ ﾌｫｰﾗﾑ", LogEncoding::cp932},  // valid EUC-JP pairs too
      {"half_width_kana_that_is_utf8", "ﾃｽ", LogEncoding::cp932},    // C3 BD, also U+00FD
      {"one_euc_kanji_below_e0", "\xB4\xC1", LogEncoding::cp932},   // 漢, also ｴﾁ
      {"euc_half_width_kana", "\x8E\xB1\x8E\xB2", LogEncoding::cp932},  // ｱｲ, also two cp932 kanji
      {"utf8_two_byte_only", "\xC2\xA7 \xCE\xA9", LogEncoding::cp932},  // § Ω, also ﾂｧ ﾎｩ
      {"lone_escape", "abc\x1b", LogEncoding::cp932},
      {"ansi_colours", "\x1b[36mNIFTY\x1b[0m", LogEncoding::cp932},
      {"ascii_designation_only", "\x1b(Babc\x1b(J", LogEncoding::cp932},
      {"jis_designation_in_8_bit_text", "\x1b$B4A\x1b(B " + text, LogEncoding::cp932},
      {"utf8_with_an_invalid_byte", utf8("日本") + "\xFF", LogEncoding::cp932},
      {"utf8_beyond_the_sample", long_ascii + utf8("日本"), LogEncoding::cp932},
      // UTF-16 without a BOM is not told: its NUL bytes are ASCII, and
      // its kanji units whatever their bytes read as.
      {"utf16le_ascii_without_bom", utf16le("NIFTY-Serve TOP\r\n"), LogEncoding::cp932},
      {"utf16be_ascii_without_bom", utf16be("NIFTY-Serve TOP\r\n"), LogEncoding::cp932},
      {"utf16le_japanese_without_bom", utf16le(text), LogEncoding::cp932},
      {"utf16be_japanese_without_bom", utf16be(text), LogEncoding::cp932},
      // Certain.
      {"bom", "\xEF\xBB\xBF", LogEncoding::utf8},
      {"bom_before_cp932_text", "\xEF\xBB\xBF" + text, LogEncoding::utf8},
      {"utf8_japanese", utf8(text), LogEncoding::utf8},
      {"utf8_cut_by_the_sample_end", utf8(text + "漢").substr(0, utf8(text).size() + 2), LogEncoding::utf8},
      {"utf8_two_byte_invalid_as_cp932", "\xC3\x80", LogEncoding::utf8},  // À: 80h is no cp932 byte
      {"one_euc_kanji_from_e0", "\xBB\xFA", LogEncoding::euc_jp},       // 字
      {"euc_japanese", euc_jp(text), LogEncoding::euc_jp},
      {"euc_cut_by_the_sample_end", euc_jp(text + "漢").substr(0, euc_jp(text).size() + 1), LogEncoding::euc_jp},
      {"euc_ibm_extension", "\x8F\xF3\xF3", LogEncoding::euc_jp},  // ⅰ as eucJP-ms writes it
      {"iso2022jp_kanji", iso2022jp(text), LogEncoding::iso2022jp},
      {"iso2022jp_old_jis", "\x1b$@4A;z\x1b(J", LogEncoding::iso2022jp},
      {"iso2022jp_kana_only", "\x1b(I1\x1b(B", LogEncoding::iso2022jp},
      {"utf16le_bom", "\xFF\xFE", LogEncoding::utf16le},
      {"utf16be_bom", "\xFE\xFF", LogEncoding::utf16be},
      {"utf16le_japanese", "\xFF\xFE" + utf16le(text), LogEncoding::utf16le},
      {"utf16be_japanese", "\xFE\xFF" + utf16be(text), LogEncoding::utf16be},
      {"utf16le_bom_before_jis_text", "\xFF\xFE" + iso2022jp(text), LogEncoding::utf16le},
  };
}

class LogEncodingDetection : public testing::TestWithParam<DetectionCase> {};

TEST_P(LogEncodingDetection, ReadsTheSampleAsTheTableSays) {
  // The names are compared rather than the enumerators, which makes a failure say which encoding
  // was chosen.
  EXPECT_EQ(log_encoding_name(detect_log_encoding(GetParam().sample)), log_encoding_name(GetParam().reading));
}

INSTANTIATE_TEST_SUITE_P(Table, LogEncodingDetection, testing::ValuesIn(detection_cases()),
                         [](const testing::TestParamInfo<DetectionCase>& case_info) { return case_info.param.name; });

TEST(LogEncodingChoice, TheOptionWinsAndUtf16FollowsTheBom) {
  // The s suffix keeps the NUL bytes, at which a plain literal would end when made into a string.
  // The literal is split before the a because \xFE followed by a would be read as one longer hex
  // escape.
  const std::string le_log = "\xFF\xFE" "a\0"s, be_log = "\xFE\xFF" "\0a"s, bare = "a\0"s;
  struct Case {
    const char* option;
    std::string sample;
    LogEncoding reading;
  };
  // Only "auto" and "utf-16" look at the sample. "utf-16" takes the byte order of the BOM and
  // falls back to little-endian without one, while "utf-16le" and "utf-16be" hold even against the
  // BOM of the other order.
  const Case cases[] = {
      {"auto", be_log, LogEncoding::utf16be},  {"auto", bare, LogEncoding::cp932},
      {"utf-16", le_log, LogEncoding::utf16le}, {"utf-16", be_log, LogEncoding::utf16be},
      {"utf-16", bare, LogEncoding::utf16le},   {"utf-16le", be_log, LogEncoding::utf16le},
      {"utf-16be", le_log, LogEncoding::utf16be}, {"cp932", le_log, LogEncoding::cp932},
      {"utf-8", be_log, LogEncoding::utf8},
  };
  for (const Case& c : cases) {
    // The option is dereferenced unchecked, so the table may hold only names that the parser
    // takes.
    EXPECT_EQ(log_encoding_name(chosen_log_encoding(*log_encoding_choice_named(c.option), c.sample)),
              log_encoding_name(c.reading))
        << c.option << " " << c_literal(c.sample);
  }
}

// --- every cp932 character, converted and read back ------------------------------

std::string code_bytes(unsigned code) {
  std::string bytes;
  // The lead byte goes first, and a code below 100h has none: B1h stays one byte.
  if (code >= 0x100) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  return bytes;
}

// Every character of cp932 beyond ASCII, as iconv has them.
const std::vector<std::string>& cp932_characters() {
  // Built at the first call and kept, because it takes an iconv conversion for each candidate code
  // and several tests go through the list, some of them twice.
  static const std::vector<std::string> characters = [] {
    std::vector<std::string> found;
    for (unsigned code = 0xA1; code <= 0xFCFC; ++code) {
      bool pair = code >= 0x100;
      // A pair needs both a lead and a trail byte, so 8220h is passed over: 20h is no trail byte.
      // A single byte counts only up to DFh, the last half-width kana, as those above it are no
      // characters alone.
      if (pair ? !is_cp932_lead_byte(static_cast<unsigned char>(code >> 8)) ||
                     !is_cp932_trail_byte(static_cast<unsigned char>(code & 0xFF))
               : code > 0xDF) {
        continue;
      }
      std::string character = code_bytes(code);
      // The bytes being in range does not make a character: cp932 has gaps, and iconv gives
      // nothing for those.
      if (iconv_text("UTF-8", "CP932", character)) found.push_back(character);
    }
    return found;
  }();
  return characters;
}

// Where cp932 holds the same character twice, every converter keeps one
// code, and a converted log reads back with that one: the code the
// platform's conversion gives for the character.
struct DuplicateRange {
  // Both ends belong to the range.
  unsigned first, last;
  const char* what;
};
// The IBM block needs two ranges because FA55h to FA57h, between them, are characters that read
// back with their own code.
constexpr DuplicateRange duplicate_ranges[] = {
    {0x8790, 0x8792, "NEC row 13 symbols that JIS row 2 has (≒≡∫)"},
    {0x8795, 0x8797, "NEC row 13 symbols that JIS row 2 has (√⊥∠)"},
    {0x879A, 0x879C, "NEC row 13 symbols that JIS row 2 has (∵∩∪)"},
    {0xED40, 0xEEFC, "NEC-selected IBM extensions: the IBM extension's code (￢ of EEF9: 81CA)"},
    {0xFA4A, 0xFA54, "IBM Roman numerals and ￢: NEC row 13's and JIS row 2's"},
    {0xFA58, 0xFA5B, "IBM ㈱№℡∵: NEC row 13's and JIS row 2's"},
};

const DuplicateRange* duplicate_range_of(const std::string& character) {
  // A single byte becomes 0, which lies in no range, so half-width kana are never taken for
  // duplicates.
  unsigned code = character.size() == 2 ? static_cast<unsigned char>(character[0]) << 8 |
                                              static_cast<unsigned char>(character[1])
                                        : 0;
  for (const DuplicateRange& range : duplicate_ranges) {
    if (code >= range.first && code <= range.last) return &range;
  }
  return nullptr;
}

// The code the platform keeps for the character of `character`.
std::string kept_code(const std::string& character) {
  // Goes to Unicode, where two codes of the same character become one, and back, where the
  // converter must settle on one of them: 8790h (≒) comes back as 81E0h. The character must be one
  // that iconv converts, or value() throws.
  return iconv_text("CP932", "UTF-8", iconv_text("UTF-8", "CP932", character).value()).value();
}

TEST(LogDecoderRoundTrip, TheDuplicateTableIsWhereThePlatformKeepsAnotherCode) {
  for (const std::string& character : cp932_characters()) {
    // Compares two yes-or-no answers, so it fails both for a duplicate missing from the table and
    // for a listed code that the platform keeps as it is.
    EXPECT_EQ(kept_code(character) != character, duplicate_range_of(character) != nullptr) << c_literal(character);
  }
}

// `read` for every character that `convert` gives a form for; returns how
// many it gave.
template <typename Convert>
std::size_t check_round_trip(LogEncoding encoding, Convert convert) {
  std::size_t converted = 0;
  // Each form is decoded by itself with a fresh state, so an error in one character cannot spread
  // to the next. A character without a form is skipped, and for this reason the callers check the
  // count: a converter that refused everything would otherwise pass.
  for (const std::string& character : cp932_characters()) {
    std::optional<std::string> form = convert(character);
    if (!form) continue;
    ++converted;
    // Converting a duplicate loses which of its two codes the log had, so only the kept one can be
    // asked for.
    std::string expected = duplicate_range_of(character) ? kept_code(character) : character;
    EXPECT_EQ(decode(encoding, *form), expected) << c_literal(character) << " as " << c_literal(*form);
  }
  return converted;
}

TEST(LogDecoderRoundTrip, Utf8GivesBackEveryCharacter) {
  std::size_t converted = check_round_trip(LogEncoding::utf8, [](const std::string& character) {
    return iconv_text("UTF-8", "CP932", character);
  });
  // Equality holds because the list was gathered with this same conversion.
  EXPECT_EQ(converted, cp932_characters().size());
}

TEST(LogDecoderRoundTrip, Utf16GivesBackEveryCharacterInBothByteOrders) {
  // iconv writes no BOM under names that state the byte order, so each form is only the
  // character's own two bytes and the decoder is told the order by its encoding.
  for (auto [encoding, iconv_name] : {std::pair{LogEncoding::utf16le, "UTF-16LE"}, std::pair{LogEncoding::utf16be, "UTF-16BE"}}) {
    std::size_t converted = check_round_trip(encoding, [&](const std::string& character) {
      return iconv_text(iconv_name, "CP932", character);
    });
    EXPECT_EQ(converted, cp932_characters().size()) << iconv_name;
  }
}

TEST(LogDecoderRoundTrip, EucJpMsGivesBackEveryCharacterButUserDefinedRows99To102) {
  // eucJP-ms puts the user-defined characters F240h-F3FCh where Microsoft's
  // EUC-JP has the NEC-selected IBM extensions (rows 89 to 92); the
  // decoder reads those rows as Microsoft's do.
  auto in_rows_99_to_102 = [](const std::string& character) {
    auto lead = static_cast<unsigned char>(character[0]);
    return character.size() == 2 && (lead == 0xF2 || lead == 0xF3);
  };
  std::size_t converted = check_round_trip(LogEncoding::euc_jp, [&](const std::string& character) {
    return in_rows_99_to_102(character) ? std::nullopt : iconv_text("EUC-JP-MS", "CP932", character);
  });
  // The two lead bytes left out have 188 trail bytes each, 63 from 40h to 7Eh and 125 from 80h to
  // FCh, and every one of those pairs is a character.
  EXPECT_EQ(converted, cp932_characters().size() - 2 * 188);
  // The characters left out above still have to read as something definite. Row 99 is written as
  // EUC row 89, and the decoder reads that as the cp932 pairs with lead EDh; rows 101 and 102 come
  // out under EEh in the same way.
  for (const std::string& character : cp932_characters()) {
    if (!in_rows_99_to_102(character)) continue;
    std::string read = decode(LogEncoding::euc_jp, iconv_text("EUC-JP-MS", "CP932", character).value());
    auto lead = static_cast<unsigned char>(read[0]);
    // EEEDh and EEEEh, where cp932 has nothing, are 〓.
    EXPECT_TRUE(read.size() == 2 && (lead == 0xED || lead == 0xEE || read == geta))
        << c_literal(character) << c_literal(read);
  }
}

// The EUC-JP pair of a cp932 pair of rows 1 to 94, as Microsoft's EUC-JP
// writes it: row and cell plus A0h.
std::optional<std::string> microsoft_euc_jp(const std::string& character) {
  // A half-width kana keeps its byte and gets the prefix 8Eh.
  if (character.size() == 1) return "\x8E" + character;
  unsigned lead = static_cast<unsigned char>(character[0]), trail = static_cast<unsigned char>(character[1]);
  // EFh leads rows 93 and 94, the last that a two-byte form can hold; from F0h on there is none.
  if (lead > 0xEF) return std::nullopt;
  // A lead byte covers two rows, and this is the odd one. For 82A0h it gives row 3, and the trail
  // gives A0h - 40h = 96. That is past cell 94, so it becomes row 4, cell 2, and the form is A4
  // A2.
  unsigned row = 2 * (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) + 1;
  // Trail bytes skip 7Fh, so those from 80h on are one closer to their cell number: 7Eh is cell 63
  // and 80h is cell 64.
  unsigned cell = trail - (trail >= 0x80 ? 0x40 : 0x3F);
  if (cell > 94) {
    ++row;
    cell -= 94;
  }
  return std::string{static_cast<char>(row + 0xA0), static_cast<char>(cell + 0xA0)};
}

TEST(LogDecoderRoundTrip, MicrosoftEucJpGivesBackEveryCharacterOfRows1To94Unchanged) {
  for (const std::string& character : cp932_characters()) {
    std::optional<std::string> form = microsoft_euc_jp(character);
    if (form) {
      // Compared with the character itself and not with kept_code: row and cell lead straight to
      // the cp932 code without passing through Unicode, so duplicates keep their own codes as
      // well.
      EXPECT_EQ(decode(LogEncoding::euc_jp, *form), character) << c_literal(character);
    }
  }
  // Spelled out for the corners: row 13, cell 1 gives 8740h, row 89, cell 1 gives ED40h, and row
  // 92, cell 94 gives EEFCh.
  EXPECT_EQ(decode(LogEncoding::euc_jp, "\xAD\xA1\xF9\xA1\xFC\xFE"), "\x87\x40\xED\x40\xEE\xFC");  // ①纊＂
}

TEST(LogDecoderRoundTrip, EucJpFromUnicodeGivesBackEveryCharacterItHolds) {
  // glibc's EUC-JP, which follows the JIS tables, from a UTF-8 log: the
  // look-alikes it has in JIS X 0208 and the IBM kanji in JIS X 0212.
  std::size_t converted = check_round_trip(LogEncoding::euc_jp, [](const std::string& character) {
    // The inner conversion succeeds for every character of the list. The outer one gives nothing
    // for a character that EUC-JP lacks, and check_round_trip then skips it.
    return iconv_text("EUC-JP", "UTF-8", iconv_text("UTF-8", "CP932", character).value());
  });
  EXPECT_GT(converted, 7000u);
}

TEST(LogDecoderRoundTrip, Iso2022JpGivesBackEveryCharacterItHolds) {
  std::size_t converted = check_round_trip(LogEncoding::iso2022jp, [](const std::string& character) {
    // The form carries its own escape sequences, so every character is read from the initial ASCII
    // state and through its designation.
    return iconv_text("ISO-2022-JP", "UTF-8", iconv_text("UTF-8", "CP932", character).value());
  });
  EXPECT_GT(converted, 6800u);  // JIS X 0208; no half-width kana, NEC or IBM characters
}

TEST(LogDecoderRoundTrip, Iso2022JpReadsHalfWidthKanaBothWays) {
  std::string kana, designated = "\x1b(I", shifted = "\x0e";
  for (unsigned byte = 0xA1; byte <= 0xDF; ++byte) {
    kana.push_back(static_cast<char>(byte));
    // In seven-bit form a kana is its cp932 byte less 80h: A1h is written as 21h and DFh as 5Fh.
    designated.push_back(static_cast<char>(byte - 0x80));
    shifted.push_back(static_cast<char>(byte - 0x80));
  }
  EXPECT_EQ(decode(LogEncoding::iso2022jp, designated + "\x1b(Ba"), kana + "a");
  // SI (0Fh) ends the shift. The literal is split because \x0f followed by a would be read as one
  // escape.
  EXPECT_EQ(decode(LogEncoding::iso2022jp, shifted + "\x0f" "a"), kana + "a");
  // SO inside double-byte text, and back to it.
  EXPECT_EQ(decode(LogEncoding::iso2022jp, "\x1b$B4A\x0e\x31\x0f;z"), "漢ｱ字");
}

// --- look-alikes ------------------------------------------------------------------

struct LookAlikeCase {
  unsigned code_point;
  std::string_view cp932;
};

TEST(LogDecoderLookAlikes, TakeTheCharacterTheyStandFor) {
  // The output is not always a pair: the yen sign, two bytes in UTF-8, and the overline, three
  // bytes, each become one ASCII byte.
  const LookAlikeCase cases[] = {
      {0x301C, "～"}, {0x2016, "∥"}, {0x2212, "－"}, {0x00A2, "￠"}, {0x00A3, "￡"},
      {0x00AC, "￢"}, {0x2014, "―"}, {0x00A6, "￤"}, {0x00A5, "\\"}, {0x203E, "~"},
  };
  for (const LookAlikeCase& c : cases) {
    EXPECT_EQ(decode(LogEncoding::utf8, utf8_of(c.code_point)), c.cp932) << std::hex << c.code_point;
  }
}

// --- invalid, cut and special sequences ------------------------------------------------

struct SequenceCase {
  const char* name;
  LogEncoding encoding;
  std::string input;
  bool final;
  // Less than the input's length exactly where its end is left for the next block.
  std::size_t consumed;
  std::string output;
};

// Has the test report name a failing case instead of dumping the bytes of its struct.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// The enumerators brought in by using enum hide the helper functions of the same names, such as
// utf8() and euc_jp(). Inside this function those names mean encodings, and inputs have to be
// written out as bytes.
std::vector<SequenceCase> sequence_cases() {
  using enum LogEncoding;
  return {
      {"geta_is_81_ac", utf8, "\xE2\x82\xAC", true, 3, "\x81\xAC"},  // €
      {"utf8_lone_continuation", utf8, "\x80" "a", true, 2, "?a"},
      {"utf8_overlong", utf8, "\xC0\xAF", true, 2, "??"},
      {"utf8_overlong_three_bytes", utf8, "\xE0\x80\xAF", true, 3, "???"},
      {"utf8_surrogate", utf8, "\xED\xA0\x80", true, 3, "???"},
      {"utf8_beyond_the_bmp", utf8, "\xF0\x9F\x98\x80!", true, 5, std::string(geta) + "!"},
      {"utf8_beyond_unicode", utf8, "\xF4\x90\x80\x80", true, 4, "????"},
      {"utf8_bytes_never_used", utf8, "\xF5\xFE\xFF", true, 3, "???"},
      {"utf8_broken_by_ascii", utf8, "\xE3\x81" "A", true, 3, "??A"},
      {"utf8_cut_waits", utf8, "a\xE3\x81", false, 1, "a"},
      {"utf8_cut_at_the_end", utf8, "a\xE3\x81", true, 3, "a??"},
      {"utf8_no_character_in_cp932", utf8, "\xC2\x80\xE4\xB8\x82", true, 5, "\x81\xAC\x81\xAC"},  // U+0080 丂
      {"utf8_bom_in_the_text", utf8, "a\xEF\xBB\xBF", true, 4, "a\x81\xAC"},
      {"utf8_controls_pass", utf8, "\r\n\x1a\x1b[0m\x0e\x0f", true, 9, "\r\n\x1a\x1b[0m\x0e\x0f"},
      {"euc_kanji_and_kana", euc_jp, "\xB4\xC1\x8E\xB1", true, 4, "漢ｱ"},
      {"euc_no_character_in_cp932", euc_jp, "\xA2\xAF\xA9\xA1", true, 4, "\x81\xAC\x81\xAC"},
      {"euc_jis_x0212_tilde", euc_jp, "\x8F\xA2\xB7", true, 3, "～"},
      {"euc_jis_x0212_ibm_kanji", euc_jp, "\x8F\xD4\xE3", true, 3, "\xFA\x5C"},  // 纊
      {"euc_jis_x0212_not_in_cp932", euc_jp, "\x8F\xB0\xA1", true, 3, "\x81\xAC"},
      {"euc_user_defined", euc_jp, "\xF5\xA1\xFE\xFE\x8F\xF5\xA1\x8F\xFE\xFE", true, 10,
       "\xF0\x40\xF4\xFC\xF5\x40\xF9\xFC"},
      {"euc_broken_pair", euc_jp, "\xB4" "A", true, 2, "?A"},
      {"euc_broken_kana", euc_jp, "\x8E" "A\x8E\xE0\xA1", true, 5, "?A?\xE0\x9F"},  // E0 A1 is a pair
      {"euc_broken_jis_x0212", euc_jp, "\x8F\xB0" "A", true, 3, "??A"},
      {"euc_bytes_never_leading", euc_jp, "\x80\xA0\xFF", true, 3, "???"},
      {"euc_cut_waits", euc_jp, "a\x8F\xB0", false, 1, "a"},
      {"euc_cut_at_the_end", euc_jp, "a\x8F\xB0", true, 3, "a??"},
      {"jis_kanji_then_ascii", iso2022jp, "\x1b$B4A;z\x1b(Bok", true, 12, "漢字ok"},
      {"jis_old_kanji_and_roman", iso2022jp, "\x1b$@4A\x1b(J\\~", true, 10, "漢\\~"},
      {"jis_line_end_keeps_kanji", iso2022jp, "\x1b$B4A\r\n;z", true, 9, "漢\r\n字"},
      {"jis_cut_pair_before_line_end", iso2022jp, "\x1b$B4\r\n", true, 6, "?\r\n"},
      {"jis_eight_bit_byte", iso2022jp, "a\xB1\x1b$B\xB4\xC1", true, 7, "a???"},
      {"jis_kana_beyond_5f", iso2022jp, "\x1b(I\x60\x5f", true, 5, "?\xDF"},
      {"jis_other_escape_passes", iso2022jp, "\x1b[0m\x1b$Z", true, 7, "\x1b[0m\x1b$Z"},
      {"jis_escape_cut_waits", iso2022jp, "a\x1b$", false, 1, "a"},
      {"jis_escape_cut_at_the_end", iso2022jp, "a\x1b$", true, 3, "a\x1b$"},
      {"jis_lone_escape_waits", iso2022jp, "a\x1b", false, 1, "a"},
      {"jis_pair_cut_waits", iso2022jp, "\x1b$B4", false, 3, ""},
      {"utf16le_ascii_and_kanji", utf16le, "a\0\x22\x6F\r\0\n\0"s, true, 8, "a漢\r\n"},
      {"utf16be_ascii_and_kanji", utf16be, "\0a\x6F\x22\0\r\0\n"s, true, 8, "a漢\r\n"},
      {"utf16le_controls_pass", utf16le, "\x1a\0\x1b\0\0\0"s, true, 6, "\x1a\x1b\0"s},
      {"utf16le_half_width_kana", utf16le, "\x71\xFF"s, true, 2, "ｱ"},
      {"utf16le_surrogate_pair", utf16le, "\x3D\xD8\x00\xDE!\0"s, true, 6, std::string(geta) + "!"},
      {"utf16be_surrogate_pair", utf16be, "\xD8\x3D\xDE\x00\0!"s, true, 6, std::string(geta) + "!"},
      {"utf16le_lone_high_surrogate", utf16le, "\x3D\xD8" "a\0"s, true, 4, "??a"},
      {"utf16le_lone_low_surrogate", utf16le, "\x00\xDE" "a\0"s, true, 4, "??a"},
      {"utf16be_two_high_surrogates", utf16be, "\xD8\x3D\xD8\x3D\xDE\x00"s, true, 6, "??" + std::string(geta)},
      {"utf16le_high_surrogate_at_the_end", utf16le, "a\0\x3D\xD8"s, true, 4, "a??"},
      {"utf16le_high_surrogate_cut_waits", utf16le, "a\0\x3D\xD8\x00"s, false, 2, "a"},
      {"utf16le_high_surrogate_then_a_last_byte", utf16le, "\x3D\xD8\x00"s, true, 3, "???"},
      {"utf16le_last_byte_alone", utf16le, "a\0b"s, true, 3, "a?"},
      {"utf16be_last_byte_alone", utf16be, "\0ab"s, true, 3, "a?"},
      {"utf16le_last_byte_waits", utf16le, "a\0b"s, false, 2, "a"},
      {"utf16le_no_character_in_cp932", utf16le, "\x80\0\x02\x4E"s, true, 4, "\x81\xAC\x81\xAC"},  // U+0080 丂
      {"utf16le_bom_in_the_text", utf16le, "a\0\xFF\xFE"s, true, 4, "a\x81\xAC"},
      {"cp932_copied", cp932, "\x82\xA0\x80\xFF\x1b\x82", false, 6, "\x82\xA0\x80\xFF\x1b\x82"},
  };
}

class LogDecoderSequences : public testing::TestWithParam<SequenceCase> {};

TEST_P(LogDecoderSequences, DecodeAsTheTableSays) {
  const SequenceCase& c = GetParam();
  // A default state, not one from the file's start, so no row of the table has a BOM skipped.
  LogDecoderState state;
  // Room for the longest output of the table with plenty to spare. A row whose output came near
  // this size could stop early for lack of room, and its consumed count would then be wrong.
  std::string output(64, '\0');
  LogDecodeStep block = decode_log_block(c.encoding, state, c.input, c.final, output.data(), output.size());
  EXPECT_EQ(block.consumed, c.consumed);
  // The buffer is cut to what was produced, since the rest still holds the filling NULs and some
  // rows give a NUL of their own.
  EXPECT_EQ(c_literal(output.substr(0, block.produced)), c_literal(c.output));
}

// Creates one test for each row, named after it, so a repeated name would clash.
INSTANTIATE_TEST_SUITE_P(Table, LogDecoderSequences, testing::ValuesIn(sequence_cases()),
                         [](const testing::TestParamInfo<SequenceCase>& case_info) { return case_info.param.name; });

TEST(LogDecoderFileStart, SkipsAUtf8BomOnlyAtTheFileStart) {
  const std::string bom = "\xEF\xBB\xBF";
  // The first BOM vanishes and the second, in the middle of the text, becomes 〓, as cp932 has no
  // such character.
  EXPECT_EQ(decode(LogEncoding::utf8, bom + "a" + bom), "a" + std::string(geta));
  LogDecoderState state;  // not from the file's start: the BOM is a character
  char output[8];
  LogDecodeStep step = decode_log_step(LogEncoding::utf8, state, bom, true, output);
  EXPECT_EQ(std::string(output, step.produced), geta);
  // The first step clears the mark, BOM or not, but waits on a BOM's start.
  state = from_file_start();
  // Two bytes of a BOM in a block that is not final could still turn out to be one, so nothing is
  // consumed and the mark must survive until the next call.
  EXPECT_EQ(decode_log_step(LogEncoding::utf8, state, "\xEF\xBB", false, output).consumed, 0u);
  EXPECT_TRUE(state.at_file_start);
  // The BOM is a step of its own: three bytes are taken, and the a is left for the next step.
  EXPECT_EQ(decode_log_step(LogEncoding::utf8, state, bom + "a", false, output).consumed, 3u);
  EXPECT_FALSE(state.at_file_start);
  for (LogEncoding encoding : every_encoding) {
    state = from_file_start();
    // UTF-16 needs two bytes for a character. Offset 0 gives a and NUL, the letter in
    // little-endian order; offset 1 gives two NULs, a valid character in big-endian order. Either
    // way a single step takes both bytes.
    std::string_view a = is_utf16(encoding) ? std::string_view("a\0\0", 3).substr(encoding == LogEncoding::utf16be, 2) : "a";
    EXPECT_EQ(decode_log_step(encoding, state, a, false, output).consumed, a.size());
    EXPECT_FALSE(state.at_file_start) << log_encoding_name(encoding);
  }
  EXPECT_EQ(decode(LogEncoding::cp932, bom), bom);  // a BOM is UTF-8's and UTF-16's only
}

TEST(LogDecoderFileStart, SkipsTheUtf16BomOfItsByteOrderOnly) {
  // The s suffix is needed for the NUL in the middle. As in UTF-8, the mark is dropped at the
  // start and becomes 〓 later on.
  EXPECT_EQ(decode(LogEncoding::utf16le, "\xFF\xFE" "a\0\xFF\xFE"s), "a" + std::string(geta));
  EXPECT_EQ(decode(LogEncoding::utf16be, "\xFE\xFF\0a"s), "a");
  // The other order's BOM is U+FFFE, no character.
  EXPECT_EQ(decode(LogEncoding::utf16be, "\xFF\xFE\0a"s), std::string(geta) + "a");
  LogDecoderState state = from_file_start();
  char output[8];
  // FF alone may be the first half of the BOM, so the step waits and the state stays at the file's
  // start.
  EXPECT_EQ(decode_log_step(LogEncoding::utf16le, state, "\xFF", false, output).consumed, 0u);
  EXPECT_TRUE(state.at_file_start);
}

// --- blocks -----------------------------------------------------------------------------

// Log lines: the first two within JIS X 0208, which ISO-2022-JP holds.
const std::string jis_lines = "- FDOS  MES(3):パソコン通信の部屋  95/09/04 -\r\n"
                              "00012/00009 QZX01234  山田　太郎     RE:質問です\r\n";
// Must stay below jis_lines: globals of one file are initialised in the order they are written,
// and this one is built from the other. The additions bring full-width letters, colour escapes,
// NEC and IBM characters and half-width kana, and there is no line end at the close.
const std::string log_lines = jis_lines + "　ＥＭＳドライバ～を\x1b[36m追加\x1b[0mして①再起動Ⅱ纊\r\nﾌｫｰﾗﾑ";

// A log with every kind of sequence of each encoding, invalid ones included.
std::string mixed_log(LogEncoding encoding) {
  switch (encoding) {
    case LogEncoding::utf8:
      // After the text come a character beyond the plane, a three-byte sequence that breaks off
      // after two bytes, and an overlong form.
      return "\xEF\xBB\xBF" + utf8(log_lines) + "\xF0\x9F\x98\x80\xE3\x81\xC0\xAF\r\n" + utf8("終わり");
    case LogEncoding::euc_jp:
      // After the text come a JIS X 0212 character that cp932 lacks, a kana prefix with no kana
      // behind it, a valid pair, and 80h, which can begin nothing.
      return euc_jp(log_lines) + "\x8F\xB0\xA1\x8E\xE0\xB4" "A\x80\r\n" + euc_jp("終わり");
    case LogEncoding::iso2022jp:
      // Uses jis_lines because iconv could not write the other line. It then keeps kanji mode over
      // a line end, enters kana by escape and by shift, has an escape cut a kanji pair in half,
      // and adds an eight-bit byte and a colour escape.
      return iso2022jp(jis_lines) + "\x1b$B4A\r\n;z\x1b(I1\x0e\x32\x0f\x1b(J\\\x1b$@4\x1b(B\xB1\x1b[0m\r\n";
    case LogEncoding::utf16le:
      // Holds a surrogate pair, a low surrogate alone, and high surrogates followed by a letter
      // and by a line end. The x at the end is half a unit, so the log has a last byte that never
      // completes.
      return "\xFF\xFE" + utf16le(log_lines) + "\x3D\xD8\x00\xDE\x00\xDE\x3D\xD8" "a\0\x3D\xD8\r\0\n\0"s + utf16le("終わり") + "x";
    case LogEncoding::utf16be:
      return "\xFE\xFF" + utf16be(log_lines) + "\xD8\x3D\xDE\x00\xDE\x00\xD8\x3D\0a\xD8\x3D\0\r\0\n"s + utf16be("終わり") + "x";
    default:
      // Reached for cp932, whose bytes are copied as they are: 80h, FFh and a lead byte with
      // nothing after it must all come through.
      return log_lines + "\x80\xFF\x82";
  }
}

std::string decode_in_blocks(LogEncoding encoding, std::string_view input, std::size_t first_block,
                             std::size_t capacity, LogDecoderState& state) {
  std::string output;
  // The capacity must be at least log_decoder_max_output. With less, a step might never fit, and
  // the loop would take the lack of progress for a failure.
  std::vector<char> buffer(capacity);
  std::size_t position = 0;
  // A first block of 0 is allowed: the first call then sees no input and consumes nothing, and the
  // block is extended below.
  std::size_t block_end = std::min(first_block, input.size());
  while (position < input.size()) {
    // Only the block that reaches the end of the input is final, so a sequence cut at the first
    // block's end is left unconsumed and offered again with the bytes that follow it.
    bool final = block_end == input.size();
    LogDecodeStep block =
        decode_log_block(encoding, state, input.substr(position, block_end - position), final, buffer.data(), capacity);
    EXPECT_LE(block.produced, capacity);
    output.append(buffer.data(), block.produced);
    position += block.consumed;
    // Nothing consumed means that the block is used up or that its last sequence is cut. Before
    // the final block this is the sign to go on to the rest; in the final one it would loop
    // forever, so the test fails and leaves.
    if (block.consumed == 0) {
      if (final) {
        ADD_FAILURE() << "no progress at " << position;
        break;
      }
      block_end = input.size();  // the rest as the next block
    }
  }
  return output;
}

TEST(LogDecoderBlocks, CutAtEveryByteGiveTheSameAsOnePass) {
  for (LogEncoding encoding : every_encoding) {
    SCOPED_TRACE(log_encoding_name(encoding));
    std::string log = mixed_log(encoding);
    LogDecoderState whole_state = from_file_start();
    std::string whole = decode_with(encoding, log, whole_state);
    // Runs from an empty first block to one that holds the whole log, so each sequence is cut
    // between all of its bytes, escapes and BOM included.
    for (std::size_t cut = 0; cut <= log.size(); ++cut) {
      LogDecoderState state = from_file_start();
      ASSERT_EQ(c_literal(decode_in_blocks(encoding, log, cut, 4096, state)), c_literal(whole)) << "cut at " << cut;
      // The same text is not enough: a shift or designation lost at the cut might show only in
      // later input, so the state left behind must be equal too.
      ASSERT_EQ(state, whole_state) << "cut at " << cut;
    }
    // Here the input is whole and the output is short, starting from the least room that any
    // single step may need. The decoder has to stop when the buffer is full and go on from there
    // without losing or repeating anything.
    for (std::size_t capacity = log_decoder_max_output; capacity < 12; ++capacity) {
      LogDecoderState state = from_file_start();
      ASSERT_EQ(c_literal(decode_in_blocks(encoding, log, log.size(), capacity, state)), c_literal(whole))
          << "capacity " << capacity;
    }
  }
}

TEST(LogDecoderBlocks, StepsGiveTheSameAsBlocks) {
  for (LogEncoding encoding : every_encoding) {
    std::string log = mixed_log(encoding);
    // The two paths start from equal states and see the same bytes, so a difference lies in how a
    // block treats runs of bytes compared with single steps.
    EXPECT_EQ(c_literal(decode_by_steps(encoding, log)), c_literal(decode(encoding, log)))
        << log_encoding_name(encoding);
  }
}

TEST(LogDecoderBlocks, PlainRunsEndAtEveryKindOfByteAnywhere) {
  // The runs of plain bytes are found 16 and 8 bytes at a time: a byte that
  // ends one, at every place of such a piece, gives what the steps give.
  const std::string_view run_ends[] = {"\x1b", "\x0e", "\x0f", "\x80", "\xA4\xA2", "\xE3\x81\x82", "\x8E\xB1"};
  for (LogEncoding encoding : every_encoding) {
    for (std::string_view run_end : run_ends) {
      // Forty places cover every offset within a 16-byte piece more than twice, so the ending byte
      // also falls in the second and third pieces and in the shorter remainder.
      for (std::size_t at = 0; at < 40; ++at) {
        // The length around the ending stays the same, and the plain bytes after it make the
        // decoder start a new run at a shifting offset. The UTF-16 decoders read the same bytes as
        // units, which checks their blocks against their steps too.
        std::string text = std::string(at, 'a') + std::string(run_end) + std::string(40 - at, 'b');
        ASSERT_EQ(c_literal(decode(encoding, text)), c_literal(decode_by_steps(encoding, text)))
            << log_encoding_name(encoding) << " " << at;
      }
    }
  }
}

TEST(LogDecoderBlocks, ConvertedLogsReadAsTheCp932Log) {
  // With and without a BOM the result must be the same text, as the BOM leaves nothing in the
  // output. For the bytes to match exactly, log_lines may hold only characters whose cp932 code
  // the converters keep, so none from duplicate_ranges.
  EXPECT_EQ(decode(LogEncoding::utf8, "\xEF\xBB\xBF" + utf8(log_lines)), log_lines);
  EXPECT_EQ(decode(LogEncoding::utf8, utf8(log_lines)), log_lines);
  EXPECT_EQ(decode(LogEncoding::euc_jp, euc_jp(log_lines)), log_lines);
  EXPECT_EQ(decode(LogEncoding::iso2022jp, iso2022jp(jis_lines)), jis_lines);
  EXPECT_EQ(decode(LogEncoding::utf16le, "\xFF\xFE" + utf16le(log_lines)), log_lines);
  EXPECT_EQ(decode(LogEncoding::utf16be, "\xFE\xFF" + utf16be(log_lines)), log_lines);
  // Reads without a BOM because the encoding is given here; detection would have taken this log
  // for cp932.
  EXPECT_EQ(decode(LogEncoding::utf16le, utf16le(log_lines)), log_lines);
}

}  // namespace
