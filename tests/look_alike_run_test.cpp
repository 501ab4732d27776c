// Characters that converters other than cp932's own give for cp932
// characters (¦ for ￤, 〜 for ～, − for －, ...), typed and named on the
// command line in a UTF-8 locale: they become the cp932 character a UTF-8
// log gives for them, so a typed title reaches NIFTY.MAC as that character
// and a search word marks the log's own.
#include <gtest/gtest.h>

#include <string>

#include "support/byte_diagnostics.h"
#include "support/cp932_text.h"
#include "support/program_run.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"
#include "support/utf8_code.h"

namespace {

struct LookAlikeCase {
  const char* name;
  unsigned code_point;
  std::string cp932;
};

void PrintTo(const LookAlikeCase& c, std::ostream* out) { *out << c.name; }

const LookAlikeCase look_alike_cases[] = {
    {"broken_bar", 0x00A6, "\xFA\x55"},
    {"wave_dash", 0x301C, "\x81\x60"},
    {"minus_sign", 0x2212, "\x81\x7C"},
    {"cent_sign", 0x00A2, "\x81\x91"},
    {"pound_sign", 0x00A3, "\x81\x92"},
    {"not_sign", 0x00AC, "\x81\xCA"},
    {"double_vertical_line", 0x2016, "\x81\x61"},
};

class TypedLookAlike : public testing::TestWithParam<LookAlikeCase> {};

TEST_P(TypedLookAlike, ReachesTheMacroAndMarksTheLogAsTheLogsOwnCharacter) {
  const LookAlikeCase& c = GetParam();
  const std::string typed = utf8_of(c.code_point);
  ProgramRun run;
  // A UTF-8 log (its kana tell it) with the character on its second line.
  run.write_file("NIF0904.LOG", utf8("今日は。") + "\r\na" + typed + "b\r\n");
  RunOptions options;
  options.arguments = {"NIF0904.LOG", typed};
  options.environment = quiet_environment(run.directory(), "C.UTF-8");
  // Intro, mail kept, [enter], the first page; the reply key, a new message,
  // edit (`true`), done, the title with the character, register; leave the
  // viewer, no forums, log-off.
  const std::string keys = "x2x6" "x0" "0\n" "1" "1" "t" + typed + "\n" "1" "\x1b" "1x" + no_forums_script + "1";
  ChildResult result = run.run(keys, options);
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  std::string macro = run.read_file("NIFTY.MAC");
  EXPECT_NE(macro.find("\r\n        SEND(\"t" + c.cp932 + "\\R\")\r\n"), std::string::npos) << c_literal(macro);
  // The word's mark, on row 3 and ending at column 79, as the screen shows
  // the cp932 character; the log's line holds the same.
  const std::string shown = utf8(c.cp932);
  EXPECT_NE(result.output.find("\x1b[3;76H[" + shown + "]"), std::string::npos) << c_literal(result.output);
  EXPECT_NE(result.output.find("a" + shown + "b"), std::string::npos);
  EXPECT_EQ(run.read_file("RES1.res"), std::string(">今日は。\r\n>a") + c.cp932 + "b\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, TypedLookAlike, testing::ValuesIn(look_alike_cases),
                         [](const testing::TestParamInfo<LookAlikeCase>& case_info) { return case_info.param.name; });

}  // namespace
