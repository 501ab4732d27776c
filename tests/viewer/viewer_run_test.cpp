// The viewer started by the program with a log argument.  After the index
// pass the viewer shows "(..)" and draws nothing until the first command:
// the scripts draw a page with the blank key (next page), then leave through
// the exit menu, with "3" (the program ends, the reply file stays) or with
// "1" (on to the forum questions and the log-off question).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cp932_text.h"
#include "support/program_run.h"
#include "support/run_scripts.h"
#include "support/viewer_fixture.h"

namespace {

// Intro key, mail answer 2, [enter].
const std::string up_to_viewer = "x2x";
// The first page, then exit answer 3 and its key.
const std::string page_then_end = " \x1b" "3x";
// After exit answer 1 and its key: no forums, log-off.
const std::string after_viewer = no_forums_script + "1";

// A log argument that names no readable log: the log-missing screen, a key,
// status 1, the macro file holding the start section and no reply file.
struct NoLogCase {
  const char* name;
  std::string argument;
  bool directory;     // a directory stands in the log's place
  std::string shown;  // the name on the screen, cut to its field
};

void PrintTo(const NoLogCase& c, std::ostream* out) { *out << c.name; }

const NoLogCase no_log_cases[] = {
    {"missing", "NOSUCH.LOG", false, "NOSUCH.LOG"},
    {"a_directory", "NIF0904.LOG", true, "NIF0904.LOG"},
    {"missing_in_a_directory", "logs/NIF0904_MISSING.LOG", false, "NIF0904_MISSING.LOG"},
};

class NoLog : public testing::TestWithParam<NoLogCase> {};

TEST_P(NoLog, EndsOnTheLogMissingScreen) {
  const NoLogCase& c = GetParam();
  ProgramRun run;
  if (c.directory) std::filesystem::create_directory(run.directory() / c.argument);
  RunOptions options;
  options.arguments = {c.argument};
  ChildResult result = run.run(up_to_viewer + "k", options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_NE(result.output.find("  ★LOG-file[ " + c.shown + " ]がありませんでした。\n"), std::string::npos);
  EXPECT_EQ(run.read_file("NIFTY.MAC"), start_section());
  EXPECT_FALSE(run.has_file("RES1.res"));
}

INSTANTIATE_TEST_SUITE_P(ViewerRun, NoLog, testing::ValuesIn(no_log_cases),
                         [](const testing::TestParamInfo<NoLogCase>& case_info) { return case_info.param.name; });

TEST(ViewerRun, OpensAPathAndShowsTheFilesNameCutToItsField) {
  ProgramRun run;
  std::filesystem::create_directory(run.directory() / "logs");
  run.write_file("logs/NIF0904_CAPTURED.LOG", read_whole_file(fixture_log("conference_header.log")));
  RunOptions options;
  options.arguments = {"logs/NIF0904_CAPTURED.LOG"};
  // Exit answer 3 after the first page: the reply file stays.
  ChildResult result = run.run(up_to_viewer + page_then_end, options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output.find("がありませんでした"), std::string::npos);
  EXPECT_NE(result.output.find("[ NIF0904_CAPTURED.LO - P1/1 ] [Next]次頁 ★[RES1.res] "), std::string::npos);
  EXPECT_EQ(run.read_file("RES1.res"), dos_lines(">NIFTY-Serve     TOP\n>- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\n>今日は。\n"));
}

TEST(ViewerRun, StartScreenListsTheSearchWordsAndIndexes) {
  ProgramRun run;
  run.write_file("NIF0904.LOG", read_whole_file(fixture_log("page_sample.log")));
  RunOptions options;
  options.arguments = {"NIF0904.LOG", "mizuku", "質問"};
  ChildResult result = run.run(up_to_viewer + page_then_end, options);
  const std::string& output = result.output;
  std::size_t start = output.find("\x1b[3;0H  ■　これより LOG をびゅあします。");
  ASSERT_NE(start, std::string::npos);
  EXPECT_NE(output.find("\x1b[7;0H  ■  [prev]  &  [next]してください。", start), std::string::npos);
  EXPECT_NE(output.find("\x1b[33m\x1b[44m\x1b[1;40H[ NIF0904.LOG ]\x1b[12;0H\x1b[33m"
                        "  ■ 特集[ 1 ]！！謎の mizuku を求めて・・・\n"
                        "  ■ 特集[ 2 ]！！謎の 質問 を求めて・・・\n",
                        start),
            std::string::npos);
  EXPECT_NE(output.find("■ tobi482 ■ [ NIF0904.LOG - P0/0 ]  Indexをしてるらしい。 ", start), std::string::npos);
  EXPECT_NE(output.find("index [ p - 1 ]\n", start), std::string::npos);
  // The first page: both words marked, on rows 3 and 4.
  EXPECT_NE(output.find("\x1b[3;72H[mizuku]"), std::string::npos);
  EXPECT_NE(output.find("\x1b[4;74H[質問]"), std::string::npos);
}

TEST(ViewerRun, ArgumentsTypedOnAUtf8TerminalAreSearchedAsCp932) {
  ProgramRun run;
  const std::string name = utf8("ログ.LOG");
  run.write_file(name, read_whole_file(fixture_log("page_sample.log")));
  RunOptions options;
  options.environment = {"LANG=C.UTF-8", "PATH=/usr/bin:/bin", "TERM=dumb"};
  options.arguments = {name, utf8("質問")};
  ChildResult result = run.run(up_to_viewer + page_then_end, options);
  EXPECT_NE(result.output.find("\x1b[3;74H[" + utf8("質問") + "]"), std::string::npos);
  EXPECT_NE(result.output.find(utf8("■ tobi482 ■ [ ログ.LOG - P1/1 ]")), std::string::npos);
}

TEST(ViewerRun, LeavingTheViewerDeletesTheLastReplyFile) {
  ProgramRun run;
  run.write_file("NIF0904.LOG", read_whole_file(fixture_log("lines21_lf.log")));
  RunOptions options;
  options.arguments = {"NIF0904.LOG"};
  ChildResult result = run.run(up_to_viewer + " \x1b" "1x" + after_viewer, options);
  EXPECT_EQ(result.exit_status, 0);
  // The blank key first: page 2 of the two, showing the first reads.
  EXPECT_NE(result.output.find("[ NIF0904.LOG - P2/2 ] [Next]次頁 ★[RES1.res] "), std::string::npos);
  EXPECT_FALSE(run.has_file("RES1.res"));
  std::string macro = run.read_file("NIFTY.MAC");
  const std::string start = start_section();
  EXPECT_EQ(macro.substr(0, start.size()), start);
}

TEST(ViewerRun, ReplyFileThatCannotBeCreatedEndsOnItsScreen) {
  ProgramRun run;
  run.write_file("NIF0904.LOG", read_whole_file(fixture_log("lines21_lf.log")));
  std::filesystem::create_directory(run.directory() / "RES1.res");
  RunOptions options;
  options.arguments = {"NIF0904.LOG"};
  // The first page cannot be drawn; a key on the error screen.
  ChildResult result = run.run(up_to_viewer + " k", options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.output.find("  ★MAKE-file[ RES1.res ]ができそこないました。\n"), std::string::npos);
  EXPECT_EQ(run.read_file("NIFTY.MAC"), start_section());
}

}  // namespace
