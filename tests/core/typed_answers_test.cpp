// The typed answers (words, numbers, whole lines) and single keys read from
// one scripted byte stream, as a scripted run delivers them.  Each case runs
// a sequence of readers in a child whose standard input holds the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "host/keyboard.h"
#include "support/child_run.h"
#include "support/cp932_text.h"

namespace {

enum class Read { word, short_word, number, line, short_line, key };

struct Step {
  Read read;
  int limit = 0;  // for numbers; 0 means no limit
};

struct TypedCase {
  const char* name;
  std::string input;
  std::vector<Step> steps;
  std::vector<std::string> results;  // field or value after each step
};

constexpr Step word{Read::word};
constexpr Step short_word{Read::short_word};  // into a field of 6 bytes
constexpr Step number{Read::number};
constexpr Step line{Read::line};
constexpr Step short_line{Read::short_line};  // into a field of 6 bytes
constexpr Step key{Read::key};
constexpr Step number_of_at_most(int limit) { return {Read::number, limit}; }

// Fields start as "old" and numbers as 99, so that "left as it was" shows.
std::string run_steps(const std::vector<Step>& steps) {
  std::string report;
  for (const Step& step : steps) {
    std::string result;
    switch (step.read) {
      case Read::word: {
        FixedText<20> field{"old"};
        read_word(field);
        result = field.view();
        break;
      }
      case Read::short_word: {
        FixedText<6> field{"old"};
        read_word(field);
        result = field.view();
        break;
      }
      case Read::number: {
        std::int16_t value = 99;
        read_number(value, step.limit);
        result = std::to_string(value);
        break;
      }
      case Read::line: {
        FixedText<40> field{"old"};
        read_line(field);
        result = field.view();
        break;
      }
      case Read::short_line: {
        FixedText<6> field{"old"};
        read_line(field);
        result = field.view();
        break;
      }
      case Read::key:
        result = std::to_string(read_key());
        break;
    }
    report += result;
    report += '\x1f';
  }
  return report;
}

std::vector<std::string> split_report(const std::string& report) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = report.find('\x1f', start)) != std::string::npos; start = end + 1) {
    parts.push_back(report.substr(start, end - start));
  }
  return parts;
}

const TypedCase typed_cases[] = {
    // read_word
    {"word_takes_first_word_rest_of_line_discarded", "alpha beta\ngamma\n", {word, word}, {"alpha", "gamma"}},
    {"word_skips_blank_lines_and_leading_blanks", "\n   \n \t delta  \n", {word}, {"delta"}},
    {"word_ends_at_tab_and_cr", "ab\tcd\r\nef\r\n", {word, word}, {"ab", "ef"}},
    {"word_keeps_full_width_blank", "日本　語 x\n", {word}, {"日本　語"}},
    {"word_without_final_line_end", "last", {word}, {"last"}},
    {"word_at_end_of_input_leaves_field", "", {word}, {"old"}},
    {"word_after_only_blank_lines_leaves_field", "  \n\n\t\n", {word}, {"old"}},
    {"word_cut_to_field", "abcdefgh\n", {short_word}, {"abcde"}},
    {"word_cut_before_double_byte", "abcdあ\n", {short_word}, {"abcd"}},
    // read_number
    {"number_plain", "42\n", {number}, {"42"}},
    {"number_signs", " -17 \n+8\n", {number, number}, {"-17", "8"}},
    {"number_after_blank_lines", "\n\n  7x\n", {number}, {"7"}},
    {"number_rest_of_line_discarded", "7x 8\n9\n", {number, number}, {"7", "9"}},
    {"number_limited_digits", "12345\n6\n", {number_of_at_most(3), number}, {"123", "6"}},
    {"number_sign_counts_in_limit", "-123\n", {number_of_at_most(3)}, {"-12"}},
    {"number_sign_alone_within_limit_leaves_value", "-5\n", {number_of_at_most(1)}, {"99"}},
    {"number_not_a_number_leaves_value", "abc\n", {number}, {"99"}},
    {"number_bare_sign_leaves_value", "-\n", {number}, {"99"}},
    {"number_at_end_of_input_leaves_value", "", {number}, {"99"}},
    {"number_beyond_16_bits_saturates", "40000\n-40000\n", {number, number}, {"32767", "-32768"}},
    // read_line
    {"line_keeps_blanks", "  two words \n", {line}, {"  two words "}},
    {"line_without_cr_lf", "a\r\n", {line}, {"a"}},
    {"line_empty", "\n", {line}, {""}},
    {"line_without_final_line_end", "tail", {line}, {"tail"}},
    {"line_at_end_of_input_leaves_field", "", {line}, {"old"}},
    {"line_keeps_nul_bytes", std::string("a\0b\n", 4), {line}, {std::string("a\0b", 3)}},
    {"line_cut_to_field", "abcdefgh\n", {short_line}, {"abcde"}},
    {"line_after_word_is_the_next_line", "first rest\nsecond line\n", {word, line}, {"first", "second line"}},
    {"line_after_number_is_the_next_line", "12 rest\nnext\n", {number, line}, {"12", "next"}},
    // read_key never sees what a typed answer left of its line
    {"key_after_word", "abc def\nZ", {word, key}, {"abc", "90"}},
    {"key_after_number", "12 34\nK", {number, key}, {"12", "75"}},
    {"key_after_line", "line\nQ", {line, key}, {"line", "81"}},
    {"key_after_number_with_limit", "12345\nK", {number_of_at_most(2), key}, {"12", "75"}},
    // and a typed answer after keys takes the rest of the keys' line
    {"line_after_key", "xhello\n", {key, line}, {"120", "hello"}},
    {"lines_after_key_keep_their_order", "xhello\nworld\nK", {key, line, line, key}, {"120", "hello", "world", "75"}},
    {"word_after_key", "1 word\n", {key, word}, {"49", "word"}},
    {"key_word_key", "1 word rest\nK", {key, word, key}, {"49", "word", "75"}},
    {"key_number_word_key", "k\n 12\nname\nK", {key, number, word, key}, {"107", "12", "name", "75"}},
    {"keys_one_byte_each", "a\xC7\r", {key, key, key}, {"97", "199", "13"}},
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedAnswers : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedAnswers, GiveTheExpectedValues) {
  const TypedCase& c = GetParam();
  ChildResult child = run_in_child(c.input, [&c] { return run_steps(c.steps); });
  ASSERT_EQ(child.exit_status, 0) << child.errors;
  EXPECT_EQ(split_report(child.report), c.results);
}

INSTANTIATE_TEST_SUITE_P(Table, TypedAnswers, testing::ValuesIn(typed_cases),
                         [](const testing::TestParamInfo<TypedCase>& case_info) { return case_info.param.name; });

// With a UTF-8 terminal locale the keyboard gives cp932: a kana key is still
// its one byte, a typed Japanese text is stored as cp932, and raw cp932
// bytes (not valid UTF-8) pass unchanged.  The literals here are cp932 (the
// sources are compiled so); `as_typed` turns them into what a UTF-8 terminal
// sends.
struct Utf8Case {
  const char* name;
  bool as_typed;  // false: the cp932 bytes are sent raw
  std::string input;
  std::vector<Step> steps;
  std::vector<std::string> results;
};

const Utf8Case utf8_cases[] = {
    {"kana_key_is_one_byte", true, "ﾇ", {key}, {"199"}},
    {"japanese_line_in_cp932", true, "表題です\n", {line}, {"表題です"}},
    {"japanese_word_in_cp932", true, "  日本語 x\n", {word}, {"日本語"}},
    {"double_byte_key_gives_two_bytes", true, "あ", {key, key}, {"130", "160"}},
    {"raw_cp932_passes", false, "表ソ\n", {line}, {"表ソ"}},
    {"lone_kana_byte_passes", false, "\xC7", {key}, {"199"}},
    {"kana_byte_before_ascii_passes", false, "\xC7x", {key, key}, {"199", "120"}},
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class TypedAnswersUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(TypedAnswersUtf8, KeyboardDeliversCp932) {
  const Utf8Case& c = GetParam();
  std::string input = c.as_typed ? utf8(c.input) : c.input;
  ChildResult child = run_in_child(input, [&c] {
    keyboard_setup(ConsoleCodeset::utf8);
    return run_steps(c.steps);
  });
  ASSERT_EQ(child.exit_status, 0) << child.errors;
  EXPECT_EQ(split_report(child.report), c.results);
}

INSTANTIATE_TEST_SUITE_P(Table, TypedAnswersUtf8, testing::ValuesIn(utf8_cases),
                         [](const testing::TestParamInfo<Utf8Case>& case_info) { return case_info.param.name; });

}  // namespace
