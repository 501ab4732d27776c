// Whole runs: the screens up to the mail question byte for byte, quitting
// at the mail question, the end of the keyboard input at every wait, and
// --help and --version.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/cp932_text.h"
#include "support/expected_screens.h"
#include "support/program_run.h"
#include "support/run_scripts.h"

namespace {

namespace st = expected_screens;

// What NIFTY.MAC holds before a run, so that a file left alone can be told from one emptied or
// rewritten.
const std::string old_macro = "an older macro\r\n";

TEST(ProgramFlowRun, IntroScreenThenTheMailQuestion) {
  ProgramRun run;
  // The one key leaves the intro. Running out of input then adds closing output, so only the start
  // of the output is compared.
  ChildResult result = run.run("x");  // the input ends at the mail question
  EXPECT_EQ(result.exit_status, 1);
  std::string expected = st::start_and_intro_screen() + st::mail_question_screen();
  EXPECT_EQ(result.output.substr(0, expected.size()), expected);
}

TEST(ProgramFlowRun, IntroRowsAreSeventyFiveOrSeventySixBytes) {
  int row = 2;
  for (const st::IntroRow& intro_row : st::intro_rows) {
    std::size_t length = std::string(intro_row.text).size();
    bool short_row = row == 12 || row == 14 || row == 19 || row == 23;
    EXPECT_EQ(length, short_row ? 75u : 76u) << "row " << row;
    ++row;
  }
  // Counting starts at 2 and goes up once per intro row, so 24 here means exactly 22 rows, on
  // screen rows 2 to 23.
  EXPECT_EQ(row, 24);
}

// The keys are "x" for the intro, "3" to stop and "x" for the wait after the answer. The old macro
// is gone although nothing was written, because the file is already made anew before the mail
// question is answered. Status 1 comes without an error message here, unlike at the end of the
// input.
TEST(ProgramFlowRun, QuittingAtTheMailQuestionLeavesAnEmptyMacroFile) {
  ProgramRun run;
  run.write_file("NIFTY.MAC", old_macro);
  ChildResult result = run.run("x3x");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(run.has_file("NIFTY.MAC"));
  EXPECT_EQ(run.read_file("NIFTY.MAC"), "");
  EXPECT_EQ(result.output, st::start_and_intro_screen() + st::mail_question_screen() +
                               st::mail_answer_screen(st::mail_answer_stop) + st::clear + st::cursor_shown +
                               st::color(0));
}

// The input ends while a key is awaited: status 1, one line on standard
// error, the colours reset and the cursor shown, and the macro file keeps
// what was written.
struct EndOfInputCase {
  const char* name;
  std::string input;
  bool old_macro_kept;    // the input ended before the macro file was made
  std::string macro;      // otherwise: what the file holds
};

// googletest finds this overload by argument lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const EndOfInputCase& c, std::ostream* os) { *os << c.name; }

// Each input stops one key short of the wait it is named after. Only the empty input ends before
// the macro file is made; up to the wait after the mail answer the file is still empty. The last
// case gets through the forums, so both sections are on disk, but not yet the "ENDSET:" line.
std::vector<EndOfInputCase> end_of_input_cases() {
  return {
      {"at_the_intro", "", true, ""},
      {"at_the_mail_question", "x", false, ""},
      {"at_press_enter", "x1", false, ""},
      {"at_press_enter_after_stop", "x3", false, ""},
      {"at_the_logoff_question", "x1x" + no_forums_script, false, start_section(true) + no_forums_section},
  };
}

class EndOfInput : public testing::TestWithParam<EndOfInputCase> {};

TEST_P(EndOfInput, EndsWithStatusOneAndOneLine) {
  const EndOfInputCase& c = GetParam();
  ProgramRun run;
  run.write_file("NIFTY.MAC", old_macro);
  ChildResult result = run.run(c.input);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.signal_number, 0);
  EXPECT_FALSE(result.errors.empty());
  // One line feed in all, and that one at the end, means exactly one line.
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
  EXPECT_TRUE(result.errors.ends_with("\n"));
  EXPECT_EQ(run.read_file("NIFTY.MAC"), c.old_macro_kept ? old_macro : c.macro);
  EXPECT_TRUE(result.output.ends_with(st::color(0) + st::cursor_shown + "\n"));
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EndOfInput, testing::ValuesIn(end_of_input_cases()),
                         [](const testing::TestParamInfo<EndOfInputCase>& case_info) { return case_info.param.name; });

// The directory in the macro file's place brings up the error screen, and "x" is used up by the
// intro, so the input ends at the wait for that screen's key.
TEST(EndOfInput, OnTheMacroFileErrorScreen) {
  ProgramRun run;
  std::filesystem::create_directory(run.directory() / "NIFTY.MAC");
  ChildResult result = run.run("x");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
  EXPECT_NE(result.output.find(st::macro_error_screen()), std::string::npos);
  EXPECT_TRUE(result.output.ends_with(st::color(0) + st::cursor_shown + "\n"));
}

struct OptionCase {
  const char* name;
  const char* option;
  // Looked for anywhere in the output, so the text around it may change freely.
  const char* expected_text;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

const OptionCase option_cases[] = {
    {"help", "--help", "Usage: tobi482 [LOG [WORDS...]]"},
    {"version", "--version", "137"},
};

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, PrintAndLeaveTheMacroFileAlone) {
  const OptionCase& c = GetParam();
  ProgramRun run;
  run.write_file("NIFTY.MAC", old_macro);
  RunOptions options;
  options.arguments = {c.option};
  // A key is at hand, so a run that wrongly went on to the intro would not stop there for lack of
  // input.
  ChildResult result = run.run("1", options);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.output.find(c.expected_text), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "no screen is drawn";
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(run.read_file("NIFTY.MAC"), old_macro);
}

INSTANTIATE_TEST_SUITE_P(Table, Options, testing::ValuesIn(option_cases),
                         [](const testing::TestParamInfo<OptionCase>& case_info) { return case_info.param.name; });

}  // namespace
