// FixedText: never more than capacity - 1 bytes, cut at a cp932 character
// boundary, NUL bytes kept.  And the cp932 bytes that the build makes of the
// sources' Japanese literals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/fixed_text.h"

namespace {

TEST(Cp932Literals, CarryTheCp932Bytes) {
  EXPECT_EQ(std::string("　"), "\x81\x40");  // full-width blank
  EXPECT_EQ(std::string("～"), "\x81\x60");
  EXPECT_EQ(std::string("ｱ"), "\xB1");       // half-width katakana: one byte
  EXPECT_EQ(std::string("ﾇ"), "\xC7");
  // A trail byte 5C (the backslash) belongs to its character.
  EXPECT_EQ(std::string("表"), "\x95\x5C");
  EXPECT_EQ(std::string("ソ"), "\x83\x5C");
  EXPECT_EQ(std::string("\\R"), "\x5C\x52");
}

struct AssignCase {
  const char* name;
  std::string text;
  std::string kept;  // in a FixedText<6>: at most 5 bytes
};

const AssignCase assign_cases[] = {
    {"short_text_whole", "abc", "abc"},
    {"exactly_full", "abcde", "abcde"},
    {"longer_cut_to_five", "abcdefgh", "abcde"},
    {"cut_before_a_double_byte_character", "abcdあい", "abcd"},
    {"double_byte_character_that_fits", "abcあい", "abcあ"},
    {"trail_byte_5c_kept_with_its_lead", "a表示b", "a表示"},
    {"trail_byte_in_lead_range", "aメメメ", "aメメ"},  // メ is 83 81: its trail is a lead byte too
    {"half_width_katakana_one_byte_each", "ｱｲｳｴｵｶ", "ｱｲｳｴｵ"},
    {"nul_bytes_kept", std::string("a\0b\0c", 5), std::string("a\0b\0c", 5)},
    {"empty", "", ""},
};

void PrintTo(const AssignCase& c, std::ostream* os) { *os << c.name; }

class FixedTextAssign : public testing::TestWithParam<AssignCase> {};

TEST_P(FixedTextAssign, KeepsWhatFits) {
  const AssignCase& c = GetParam();
  // A guard right behind the text shows any byte stored past the capacity.
  struct Guarded {
    FixedText<6> text;
    char guard[16];
  } guarded;
  std::memset(guarded.guard, 'G', sizeof guarded.guard);
  guarded.text.assign(c.text);
  EXPECT_EQ(guarded.text.view(), c.kept);
  EXPECT_EQ(guarded.text.c_str()[guarded.text.size()], '\0');
  EXPECT_EQ(std::string(guarded.guard, sizeof guarded.guard), std::string(16, 'G'));

}

INSTANTIATE_TEST_SUITE_P(Table, FixedTextAssign, testing::ValuesIn(assign_cases),
                         [](const testing::TestParamInfo<AssignCase>& case_info) { return case_info.param.name; });

TEST(FixedText, AppendCutsCleanlyAndStopsWhenFull) {
  FixedText<8> text{"ab"};
  text.append("cd");
  EXPECT_EQ(text.view(), "abcd");
  text.append("あい");  // room for one double-byte character and one byte
  EXPECT_EQ(text.view(), "abcdあ");
  text.append("x");
  EXPECT_EQ(text.view(), "abcdあx");
  text.append("yz");
  EXPECT_EQ(text.view(), "abcdあx");
  EXPECT_EQ(text.size(), 7u);
}

TEST(FixedText, FillAndCut) {
  FixedText<5> text;
  text.fill(' ');
  EXPECT_EQ(text.view(), "    ");
  FixedText<10> japanese{"あいう"};
  japanese.cut(3);  // inside い: the cut falls before it
  EXPECT_EQ(japanese.view(), "あ");
  japanese.cut(10);
  EXPECT_EQ(japanese.view(), "あ");
}

TEST(FixedText, ReadingPastTheTextGivesZero) {
  FixedText<8> text{"abcdef"};
  text.assign("ab");  // the bytes behind the new end still hold "def"
  EXPECT_EQ(text[1], 'b');
  EXPECT_EQ(text[2], '\0');
  EXPECT_EQ(text[3], '\0');
  EXPECT_EQ(text.view(), "ab");
}

struct UpperCase {
  const char* name;
  std::string text;
  std::string upper;
};

const UpperCase upper_cases[] = {
    {"ascii_letters", "abc xyz", "ABC XYZ"},
    {"only_a_to_z", "a`{z@[09", "A`{Z@[09"},
    // テ is 83 65 and ホ is 83 7A: their second bytes are "e" and "z".
    {"trail_byte_like_lower_letter_kept", "テaホz", "テAホZ"},
    {"trail_byte_a_after_lead", "ヂヅa", "ヂヅA"},
    {"half_width_katakana_kept", "ｱabｲ", "ｱABｲ"},
    {"trail_byte_5c_then_letter", "表a", "表A"},
    {"nul_inside", std::string("a\0b", 3), std::string("A\0B", 3)},
};

void PrintTo(const UpperCase& c, std::ostream* os) { *os << c.name; }

class AsciiUpper : public testing::TestWithParam<UpperCase> {};

TEST_P(AsciiUpper, ChangesOnlySingleByteLetters) {
  const UpperCase& c = GetParam();
  FixedText<40> text{c.text};
  ascii_upper(text);
  EXPECT_EQ(text.view(), c.upper);
}

INSTANTIATE_TEST_SUITE_P(Table, AsciiUpper, testing::ValuesIn(upper_cases),
                         [](const testing::TestParamInfo<UpperCase>& case_info) { return case_info.param.name; });

TEST(Cp932Literals, TrailBytesUsedByTheUpperCaseCasesAreLowerLetters) {
  EXPECT_EQ(std::string("テ"), "\x83\x65");
  EXPECT_EQ(std::string("ホ"), "\x83\x7A");
  EXPECT_EQ(std::string("ヂ"), "\x83\x61");
}

}  // namespace
