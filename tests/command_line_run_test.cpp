// The command line of the built program: options before the log, `--` to
// end them, and usage errors that end with status 2 before any file is
// touched, saying in two lines what was wrong and where the help is.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/run_scripts.h"
#include "support/cp932_text.h"
#include "support/viewer_fixture.h"

namespace {

const std::string old_macro = "an older macro\r\n";
// Intro key, mail answer 2, [enter]; in the viewer the blank key (the first
// 21 reads, shown as page 2), then exit answer 3 and its key: the program
// ends with status 1, the reply file of the page stays.
const std::string view_first_page = "x2x \x1b" "3x";

std::set<std::string> files_in(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  // The log written into the run's directory under this name (lines21_lf.log,
  // plain ASCII, which every encoding reads alike); none when empty.
  std::string log_name;
  // A usage error: the line after "tobi482: "; empty for a run.
  std::string error;
  // For a run: a text of the screen output.
  std::string shown;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

std::vector<CommandLineCase> command_line_cases() {
  return {
      {"unknown_long_option", {"--bogus"}, "", "unknown option '--bogus'", ""},
      {"unknown_short_option_before_the_log", {"-x", "NIF0904.LOG"}, "NIF0904.LOG", "unknown option '-x'", ""},
      {"unknown_encoding_name", {"--log-encoding=latin1", "NIF0904.LOG"}, "NIF0904.LOG",
       "unknown log encoding 'latin1' (auto, cp932, utf-8, euc-jp, iso-2022-jp, utf-16, utf-16le or utf-16be)", ""},
      {"empty_encoding_name", {"--log-encoding=", "NIF0904.LOG"}, "NIF0904.LOG",
       "unknown log encoding '' (auto, cp932, utf-8, euc-jp, iso-2022-jp, utf-16, utf-16le or utf-16be)", ""},
      {"encoding_name_missing", {"--log-encoding"}, "", "option '--log-encoding' needs a NAME", ""},
      {"encoding_option_after_a_good_one", {"--log-encoding=cp932", "--log-encoding", "sjis", "NIF0904.LOG"},
       "NIF0904.LOG", "unknown log encoding 'sjis' (auto, cp932, utf-8, euc-jp, iso-2022-jp, utf-16, utf-16le or utf-16be)", ""},
      {"double_dash_ends_the_options", {"--", "-x.log"}, "-x.log", "", "[ -x.log - P2/2 ]"},
      {"a_lone_dash_is_the_log", {"-"}, "-", "", "[ - - P2/2 ]"},
      {"a_log_in_a_directory_shows_its_own_name", {"logs/NIF0904.LOG"}, "logs/NIF0904.LOG", "",
       "[ NIF0904.LOG - P2/2 ]"},
      {"encoding_name_in_any_case", {"--log-encoding=UTF-8", "NIF0904.LOG"}, "NIF0904.LOG", "",
       "[ NIF0904.LOG - P2/2 ]"},
      {"encoding_name_as_the_next_argument", {"--log-encoding", "Iso-2022-JP", "--", "NIF0904.LOG"}, "NIF0904.LOG",
       "", "[ NIF0904.LOG - P2/2 ]"},
      {"member_name_missing", {"--log-member"}, "", "option '--log-member' needs a NAME", ""},
      {"empty_member_name", {"--log-member=", "NIF0904.LOG"}, "NIF0904.LOG", "option '--log-member' needs a NAME", ""},
      {"member_of_a_log_that_is_no_archive_is_not_looked_for", {"--log-member", "NIF1226.LOG", "NIF0904.LOG"},
       "NIF0904.LOG", "", "[ NIF0904.LOG - P2/2 ]"},
      {"no_option_after_the_log", {"NIF0904.LOG", "--bogus", "-"}, "NIF0904.LOG", "",
       "  ■ 特集[ 1 ]！！謎の --bogus を求めて・・・\n"
       "  ■ 特集[ 2 ]！！謎の - を求めて・・・\n"},
  };
}

class CommandLineRun : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineRun, StatusMessagesAndFiles) {
  const CommandLineCase& c = GetParam();
  ProgramRun run;
  run.write_file("NIFTY.MAC", old_macro);
  const std::string log = read_whole_file(fixture_log("lines21_lf.log"));
  if (!c.log_name.empty()) {
    std::filesystem::create_directories((run.directory() / c.log_name).parent_path());
    run.write_file(c.log_name, log);
  }
  RunOptions options;
  options.arguments = c.arguments;
  ChildResult result = run.run(view_first_page, options);
  if (!c.error.empty()) {
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.errors, "tobi482: " + c.error + "\nTry 'tobi482 --help' for more information.\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(run.read_file("NIFTY.MAC"), old_macro);
    std::set<std::string> expected_files{"NIFTY.MAC"};
    if (!c.log_name.empty()) expected_files.insert(c.log_name.substr(0, c.log_name.find('/')));
    EXPECT_EQ(files_in(run.directory()), expected_files);
    return;
  }
  EXPECT_EQ(result.exit_status, 1) << "exit answer 3";
  EXPECT_EQ(result.errors, "");
  EXPECT_NE(result.output.find(c.shown), std::string::npos) << result.output;
  EXPECT_EQ(run.read_file("NIFTY.MAC"), golden_macro_text("start_section.txt"));
  // The first page of the log, quoted: the log named was the one read.
  std::string quoted;
  for (std::size_t start = 0; start < log.size();) {
    std::size_t end = log.find('\n', start) + 1;
    quoted += ">" + log.substr(start, end - start);
    start = end;
  }
  EXPECT_EQ(run.read_file("RES1.res"), dos_lines(quoted));
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineRun, testing::ValuesIn(command_line_cases()),
                         [](const testing::TestParamInfo<CommandLineCase>& case_info) { return case_info.param.name; });

}  // namespace
