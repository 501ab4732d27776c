// The console's encoding layer: cp932 screen text to UTF-8 for a UTF-8
// terminal, and UTF-8 keyboard input back to cp932.  The narrow literals
// here are cp932; `utf8()` gives the UTF-8 form of such a literal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "host/console_encoding.h"
// iconv, the reference the conversion is held against, is POSIX's; the
// Windows build's conversion is held against the tables' cases here and,
// through whole runs, against the POSIX build's files.
#ifndef _WIN32
#include "support/iconv_reference.h"
#endif
#include "support/cp932_text.h"

namespace {

const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD

struct ConversionCase {
  const char* name;
  std::string input;
  bool final;
  std::size_t consumed;
  std::string output;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

std::vector<ConversionCase> to_utf8_cases() {
  return {
      {"ascii_and_escapes_pass", "a\x1b[2J\x1b[36mb\n", true, 12, "a\x1b[2J\x1b[36mb\n"},
      {"japanese_text", "Niftyぽろ　～", true, 13, utf8("Niftyぽろ　～")},
      {"half_width_katakana", "ﾌﾘｰｳｴｱ", true, 6, utf8("ﾌﾘｰｳｴｱ")},
      {"trail_byte_5c", "表ソ\\", true, 5, utf8("表ソ") + "\\"},
      {"cut_character_before_escape", "あ\x82\x1b[0mx", false, 8, utf8("あ") + replacement + "\x1b[0mx"},
      {"lead_byte_before_blank", "\x82 a", true, 3, replacement + " a"},
      {"cut_character_at_end_waits", "ab\x82", false, 2, "ab"},
      {"cut_character_at_end_when_final", "ab\x82", true, 3, "ab" + replacement},
  };
}

class Cp932ToUtf8 : public testing::TestWithParam<ConversionCase> {};

TEST_P(Cp932ToUtf8, Converts) {
  const ConversionCase& c = GetParam();
  std::string output = "<";
  std::size_t consumed = cp932_to_utf8(c.input, output, c.final);
  EXPECT_EQ(consumed, c.consumed);
  EXPECT_EQ(output, "<" + c.output);  // appended, never replacing
}

INSTANTIATE_TEST_SUITE_P(Table, Cp932ToUtf8, testing::ValuesIn(to_utf8_cases()),
                         [](const testing::TestParamInfo<ConversionCase>& case_info) { return case_info.param.name; });

#ifndef _WIN32
// Every byte alone and every byte pair, each as the whole input: the table
// holds every code of cp932, and every refused or cut one gives U+FFFD.
TEST(Cp932ToUtf8, AgreesWithIconvForEveryCode) {
  std::size_t refused = 0;
  for (unsigned first = 0; first <= 0xFF; ++first) {
    std::string single(1, static_cast<char>(first));
    std::string output;
    ASSERT_EQ(cp932_to_utf8(single, output, true), 1u);
    ASSERT_EQ(output, iconv_reference_to_utf8(single)) << std::hex << first;
    for (unsigned second = 0; second <= 0xFF; ++second) {
      std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      std::string expected = iconv_reference_to_utf8(pair);
      output.clear();
      ASSERT_EQ(cp932_to_utf8(pair, output, true), 2u);
      ASSERT_EQ(output, expected) << std::hex << first << " " << second;
      if (expected.starts_with(replacement)) ++refused;
    }
  }
  // Both kinds were compared: pairs iconv converts (so it was there at
  // all) and pairs it refuses, such as those of the unassigned lead 85h.
  EXPECT_EQ(iconv_reference_to_utf8("\x82\xA0\x95\x5C"), utf8("あ表"));
  EXPECT_EQ(iconv_reference_to_utf8("\x85\x40"), replacement + "@");
  EXPECT_GT(refused, 5000u);
}
#endif

// Text handed over in pieces, as the console's output buffer hands it:
// what a piece leaves unconsumed comes again at the front of the next one,
// and only the last piece is final.  Any cut gives the same as the whole.
// Long runs of double-byte characters come again and again, as the index
// pass writes them, whole, cut short or with a stray byte in them.
TEST(Cp932ToUtf8, GivesTheSameInPiecesAsWhole) {
  std::mt19937 random(932);
  std::uniform_int_distribution<int> byte_of(0, 255), kind_of(0, 5), cut_of(0, 12);
  const std::string runs[] = {"わぉ～５００ページを越えてしまった", "暴走させないためこれ以降はすべて５００頁です"};
  for (int round = 0; round < 200; ++round) {
    std::string input;
    for (int i = 0; i < 300; ++i) {
      int kind = kind_of(random);
      if (kind == 0) input += "\x1b[0m";
      if (kind == 1) input += "あ表ソﾌ";
      if (kind >= 4) {
        std::string run = runs[kind - 4];
        if (byte_of(random) < 64) run.resize(static_cast<std::size_t>(byte_of(random)) % run.size());
        if (byte_of(random) < 64 && !run.empty()) run[static_cast<std::size_t>(byte_of(random)) % run.size()] = 'x';
        input += run;
      }
      input.push_back(static_cast<char>(byte_of(random)));
    }
    std::string whole;
    ASSERT_EQ(cp932_to_utf8(input, whole, true), input.size());
#ifndef _WIN32
    ASSERT_EQ(whole, iconv_reference_to_utf8(input));
#endif
    std::string pending, pieces;
    for (std::size_t at = 0; at < input.size();) {
      std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(cut_of(random)), input.size() - at);
      pending.append(input, at, length);
      at += length;
      std::size_t consumed = cp932_to_utf8(pending, pieces, at == input.size());
      pending.erase(0, consumed);
    }
    EXPECT_TRUE(pending.empty());
    ASSERT_EQ(pieces, whole) << "round " << round;
  }
}

std::vector<ConversionCase> to_cp932_cases() {
  return {
      {"ascii_passes", "abc\r\n\x1b", true, 6, "abc\r\n\x1b"},
      {"kana_key", utf8("ﾇ"), true, 3, "\xC7"},
      {"japanese_title", utf8("表題です"), true, 12, "表題です"},
      {"invalid_utf8_passes_unchanged", "\x95\x5C\x83\x5C", true, 4, "\x95\x5C\x83\x5C"},
      {"lone_kana_byte_passes", "\xC7x", true, 2, "\xC7x"},
      {"surrogate_is_not_utf8", "\xED\xA0\x80", true, 3, "\xED\xA0\x80"},
      {"overlong_is_not_utf8", "\xC0\xAF", true, 2, "\xC0\xAF"},
      {"unmappable_gives_geta", "a\xF0\x9F\x98\x80" "b", true, 6, "a\x81\xAC" "b"},
      {"unmappable_accent", "\xC3\xA9", true, 2, "\x81\xAC"},
      {"cut_sequence_waits", "a\xE3\x81", false, 1, "a"},
      {"cut_sequence_passes_when_final", "a\xE3\x81", true, 3, "a\xE3\x81"},
      // Other converters' characters for cp932 ones, as a UTF-8 log gives
      // them: on every platform, whatever its own conversion refuses.
      {"broken_bar_as_the_logs", "\xC2\xA6", true, 2, "\xFA\x55"},
      {"wave_dash_as_the_logs", "\xE3\x80\x9C", true, 3, "\x81\x60"},
      {"minus_sign_as_the_logs", "\xE2\x88\x92", true, 3, "\x81\x7C"},
      {"cent_pound_not_as_the_logs", "\xC2\xA2\xC2\xA3\xC2\xAC", true, 6, "\x81\x91\x81\x92\x81\xCA"},
      {"double_vertical_line_as_the_logs", "\xE2\x80\x96", true, 3, "\x81\x61"},
      {"yen_sign_as_the_logs", "\xC2\xA5", true, 2, "\x5C"},
  };
}

class Utf8ToCp932 : public testing::TestWithParam<ConversionCase> {};

TEST_P(Utf8ToCp932, Converts) {
  const ConversionCase& c = GetParam();
  std::string output = "<";
  std::size_t consumed = utf8_to_cp932(c.input, output, c.final);
  EXPECT_EQ(consumed, c.consumed);
  EXPECT_EQ(output, "<" + c.output);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8ToCp932, testing::ValuesIn(to_cp932_cases()),
                         [](const testing::TestParamInfo<ConversionCase>& case_info) { return case_info.param.name; });

TEST(Utf8ToCp932, CountsUnmappableCharacters) {
  reset_unmappable_character_count();
  std::string output;
  utf8_to_cp932("\xC3\xA9 \xF0\x9F\x98\x80 " + utf8("あ"), output, true);
  EXPECT_EQ(unmappable_character_count(), 2u);
}

// The locale decides on POSIX; on Windows the console's code page does.
#ifndef _WIN32

// The codeset comes from LC_ALL, LC_CTYPE and LANG, in that order; a named
// UTF-8 locale counts even when it is not installed.
struct LocaleCase {
  const char* name;
  const char* lc_all;
  const char* lc_ctype;
  const char* lang;
  ConsoleCodeset codeset;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

const LocaleCase locale_cases[] = {
    {"lang_c_utf8", nullptr, nullptr, "C.UTF-8", ConsoleCodeset::utf8},
    {"lang_c", nullptr, nullptr, "C", ConsoleCodeset::passthrough},
    {"nothing_set", nullptr, nullptr, nullptr, ConsoleCodeset::passthrough},
    {"lc_all_wins", "C", nullptr, "C.UTF-8", ConsoleCodeset::passthrough},
    {"lc_ctype_before_lang", nullptr, "C.UTF-8", "C", ConsoleCodeset::utf8},
    {"uninstalled_utf8_locale", nullptr, nullptr, "xx_YY.UTF-8", ConsoleCodeset::utf8},
    {"uninstalled_sjis_locale", nullptr, nullptr, "ja_JP.SJIS", ConsoleCodeset::passthrough},
};

class LocaleCodeset : public testing::TestWithParam<LocaleCase> {
 protected:
  void SetUp() override {
    for (const char* variable : variables) {
      const char* value = std::getenv(variable);
      saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < 3; ++i) set(variables[i], saved[i] ? saved[i]->c_str() : nullptr);
  }
  static void set(const char* variable, const char* value) {
    if (value) {
      setenv(variable, value, 1);
    } else {
      unsetenv(variable);
    }
  }
  static constexpr const char* variables[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::optional<std::string>> saved;
};

TEST_P(LocaleCodeset, FollowsTheEnvironment) {
  const LocaleCase& c = GetParam();
  set("LC_ALL", c.lc_all);
  set("LC_CTYPE", c.lc_ctype);
  set("LANG", c.lang);
  EXPECT_EQ(codeset_from_locale(), c.codeset);
}

INSTANTIATE_TEST_SUITE_P(Table, LocaleCodeset, testing::ValuesIn(locale_cases),
                         [](const testing::TestParamInfo<LocaleCase>& case_info) { return case_info.param.name; });

#endif

}  // namespace
