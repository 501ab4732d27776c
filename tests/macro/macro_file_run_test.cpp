// Whole runs without a capture log: NIFTY.MAC compared byte for byte with
// the start and log-off sections of tests/golden, for the answers to the
// mail and log-off questions; the macro file that cannot be created; and
// write errors, which end on the macro-file error screen with only whole
// sections on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cp932_text.h"
#include "support/expected_screens.h"
#include "support/program_run.h"
#include "support/screen_golden.h"
#include "support/run_scripts.h"

namespace {

namespace st = expected_screens;

std::string logoff_section() { return golden_macro_text("logoff_section.txt"); }

// The sections of a run without a log or forums, in the order written: the
// start section, forum number 2's trailer, "ENDSET:", the log-off section.
std::vector<std::string> macro_sections(bool delete_mail, bool with_logoff) {
  std::vector<std::string> sections = {start_section(delete_mail), no_forums_section, "ENDSET:\r\n"};
  if (with_logoff) sections.push_back(logoff_section());
  return sections;
}

std::string macro_file(bool delete_mail, bool with_logoff) {
  std::string file;
  for (const std::string& section : macro_sections(delete_mail, with_logoff)) file += section;
  return file;
}

// The whole sections that fit into `limit` bytes, one after another.
std::string whole_sections_within(const std::vector<std::string>& sections, std::size_t limit) {
  std::string kept;
  for (const std::string& section : sections) {
    if (kept.size() + section.size() > limit) break;
    kept += section;
  }
  return kept;
}

std::vector<std::string> directory_entries(const ProgramRun& run) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(run.directory())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

struct AnswerCase {
  const char* name;
  std::string mail_key;
  std::string logoff_key;
  bool delete_mail;
  bool with_logoff;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

const AnswerCase answer_cases[] = {
    {"mail_1_logoff_1", "1", "1", true, true},
    {"mail_2_logoff_1", "2", "1", false, true},
    {"mail_letter_logoff_letter", "a", "x", false, true},
    {"mail_kana_one_not_converted", "\xC7", "1", false, true},  // ﾇ
    {"mail_kana_two", "\xCC", "1", false, true},               // ﾌ
    {"mail_enter", "\r", "\r", false, true},
    {"mail_1_logoff_2", "1", "2", true, false},
    {"mail_2_logoff_2", "2", "2", false, false},
    {"logoff_kana_two_not_converted", "1", "\xCC", true, true},
    {"logoff_upper_case_letter", "2", "N", false, true},
};

class MacroFileRun : public testing::TestWithParam<AnswerCase> {};

TEST_P(MacroFileRun, WritesTheSections) {
  const AnswerCase& c = GetParam();
  ProgramRun run;
  run.write_file("NIFTY.MAC", "an older macro\r\n");
  ChildResult result = run.run(plain_run_script(c.mail_key, c.logoff_key));
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(run.read_file("NIFTY.MAC"), macro_file(c.delete_mail, c.with_logoff));
  // The name on disk has no trailing blank, and nothing else is written.
  EXPECT_EQ(directory_entries(run), std::vector<std::string>{"NIFTY.MAC"});

  // The answer shown, the log-off question, then the closing box on a
  // cleared screen in the colour the question left (37), the cursor shown
  // and the colours reset.
  const char* answer = c.delete_mail ? st::mail_answer_delete : st::mail_answer_keep;
  EXPECT_NE(result.output.find(st::mail_question_screen() + st::mail_answer_screen(answer)), std::string::npos);
  std::string tail = st::logoff_question_screen() + st::clear + st::closing_box_text() + st::cursor_shown + st::color(0);
  EXPECT_TRUE(result.output.ends_with(tail));
}

INSTANTIATE_TEST_SUITE_P(Table, MacroFileRun, testing::ValuesIn(answer_cases),
                         [](const testing::TestParamInfo<AnswerCase>& case_info) { return case_info.param.name; });

TEST(MacroFileRun, AnswersOtherThanOneGiveTheSameFile) {
  std::string first;
  for (std::string key : {"2", "0", "z", "\xB1", " ", "\x1b"}) {
    ProgramRun run;
    ChildResult result = run.run(plain_run_script(key, "1"));
    ASSERT_EQ(result.exit_status, 0);
    std::string file = run.read_file("NIFTY.MAC");
    if (first.empty()) first = file;
    EXPECT_EQ(file, first) << "mail key " << static_cast<int>(static_cast<unsigned char>(key[0]));
  }
  EXPECT_EQ(first, macro_file(false, true));
}

TEST(MacroFileRun, EveryLineEndsInCrLf) {
  ProgramRun run;
  ASSERT_EQ(run.run(plain_run_script("1", "1")).exit_status, 0);
  std::string file = run.read_file("NIFTY.MAC");
  ASSERT_FALSE(file.empty());
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') {
      EXPECT_TRUE(i > 0 && file[i - 1] == '\r') << "lone line feed at byte " << i;
    }
    if (file[i] == '\r') {
      EXPECT_TRUE(i + 1 < file.size() && file[i + 1] == '\n') << "lone CR at byte " << i;
    }
  }
  EXPECT_TRUE(file.ends_with("###[ TOBI482.EXE & NIFTY.MAC ]###\r\n"));
  EXPECT_EQ(file.find('\x1a'), std::string::npos);  // no end-of-file byte
}

// A directory of that name: the file cannot be created.
TEST(MacroFileRun, CannotBeCreated) {
  ProgramRun run;
  std::filesystem::create_directory(run.directory() / "NIFTY.MAC");
  ChildResult result = run.run("xk");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(std::filesystem::is_directory(run.directory() / "NIFTY.MAC"));
  EXPECT_TRUE(std::filesystem::is_empty(run.directory() / "NIFTY.MAC"));
  // The error screen right after the intro; after its key the colours,
  // the cursor and a cleared screen.
  EXPECT_EQ(result.output, st::start_and_intro_screen() + st::macro_error_screen() + st::color(0) + st::cursor_shown +
                               st::clear);
  // As it stands while the key is awaited: one 37-byte piece on each of
  // rows 2 to 6, the message on row 7.
  const std::string waiting = result.output.substr(0, result.output.rfind(st::color(0) + st::cursor_shown));
  EXPECT_TRUE(matches_golden_screen("macro_file_error", screen_dump_of(waiting)));
}

struct WriteErrorCase {
  const char* name;
  long limit;             // RLIMIT_FSIZE, from the sizes of the sections
  bool completes;         // false: the macro-file error screen, status 1
};

void PrintTo(const WriteErrorCase& c, std::ostream* os) { *os << c.name; }

class MacroFileWriteError : public testing::TestWithParam<WriteErrorCase> {};

// The limits are given from the file a full run writes (mail "1", log-off
// "1"): the start section, "ENDSET:" and the log-off section.
long start_size() { return static_cast<long>(start_section(true).size()); }
long full_size() { return static_cast<long>(macro_file(true, true).size()); }

std::vector<WriteErrorCase> write_error_cases() {
  return {
      {"nothing_fits", 0, false},
      {"in_the_first_line", 10, false},
      {"in_the_second_line", 60, false},
      {"in_the_middle_of_the_start_section", 1000, false},
      {"at_endset", start_size() + 3, false},
      {"exactly_the_start_section", start_size(), false},
      {"in_the_logoff_section", start_size() + 9 + 30, false},
      {"in_the_last_line", full_size() - 1, false},
      {"exactly_the_whole_file", full_size(), true},
  };
}

TEST_P(MacroFileWriteError, EndsOnTheErrorScreenWithWholeSections) {
  const WriteErrorCase& c = GetParam();
  ProgramRun run;
  RunOptions options;
  options.file_size_limit = c.limit;
  // A key for the error screen follows the log-off answer; when the failure
  // comes earlier, the error screen takes whichever key comes next.
  ChildResult result = run.run(plain_run_script("1", "1") + "k", options);
  std::string file = run.read_file("NIFTY.MAC");
  if (c.completes) {
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(file, macro_file(true, true));
    return;
  }
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.signal_number, 0);
  // The section that failed is taken back whole.
  EXPECT_EQ(file, whole_sections_within(macro_sections(true, true), static_cast<std::size_t>(c.limit)));
  EXPECT_NE(result.output.find(st::macro_error_screen()), std::string::npos);
  EXPECT_TRUE(result.output.ends_with(st::color(0) + st::cursor_shown + st::clear));
  EXPECT_EQ(result.output.find(st::closing_box[3]), std::string::npos) << "closing box shown after a write error";
}

INSTANTIATE_TEST_SUITE_P(Table, MacroFileWriteError, testing::ValuesIn(write_error_cases()),
                         [](const testing::TestParamInfo<WriteErrorCase>& case_info) { return case_info.param.name; });

}  // namespace
