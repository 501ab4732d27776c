// Inputs at and past the sizes the screens and fields are made for: many
// search words, very long ones, a very long log path, a log of NUL bytes, a
// scripted answer of 48 MiB,
// and (with TOBI482_LONG_FAULTS=1, run by tests/hardening/run_soak.sh) logs
// of a gigabyte and of more than 2 GiB.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/console_io.h"
#include "support/program_run.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"

namespace {

namespace fs = std::filesystem;

constexpr char log_name[] = "NIF0904.LOG";
// Intro key, mail kept, [enter]; the top draws the first page; leave the
// viewer, no forums, log-off.
const std::string view_first_page_and_finish = "x2x6" "\x1b" "1x" + no_forums_script + "1";

ChildResult run_viewer(ProgramRun& run, std::vector<std::string> arguments, const std::string& keys, int timeout = 20) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.environment = quiet_environment(run.directory());
  options.timeout_seconds = timeout;
  return run.run(keys, options);
}

std::string cursor_to(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Words 1 to 21 have their marks on rows 3 to 23; the others would stand on
// the status line and below the screen, and get none.
TEST(InputExtremes, ThirtySearchWordsMarkOnlyTheRowsOfTheView) {
  ProgramRun run;
  std::vector<std::string> arguments{log_name};
  std::string line;
  for (int k = 1; k <= 30; ++k) {
    std::string word = (k < 10 ? "w0" : "w") + std::to_string(k);
    arguments.push_back(word);
    line += word + " ";
  }
  // 120 bytes: two reads, every word in one of them.
  run.write_file(log_name, line + "\r\n");
  ChildResult result = run_viewer(run, arguments, view_first_page_and_finish);
  EXPECT_EQ(result.exit_status, 0);
  for (int k = 1; k <= 30; ++k) {
    std::string word = (k < 10 ? "w0" : "w") + std::to_string(k);
    EXPECT_NE(result.output.find("  ■ 特集[ " + std::to_string(k) + " ]！！謎の " + word + " を求めて"),
              std::string::npos)
        << word;
    if (k <= 21) {
      EXPECT_NE(result.output.find(cursor_to(k + 2, 75) + "[" + word + "]"), std::string::npos) << word;
    } else {
      EXPECT_EQ(result.output.find("[" + word + "]"), std::string::npos) << word;
    }
  }
  EXPECT_EQ(run.read_file("NIFTY.MAC"), plain_run_macro());
}

// A word longer than a read can never occur in one; a word that occurs but
// whose mark would not fit into the row is not marked.  Neither gives a
// cursor position left of the first column.
TEST(InputExtremes, SearchWordsOfTwoHundredBytesAndTooLongToMark) {
  ProgramRun run;
  std::string very_long(200, 'A'), too_long_to_mark(80, 'B');
  run.write_file(log_name, std::string(200, 'A') + "\r\n" + std::string(85, 'B') + "\r\n");
  ChildResult result = run_viewer(run, {log_name, very_long, too_long_to_mark}, view_first_page_and_finish);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.output.find("謎の " + very_long + " を求めて"), std::string::npos);
  EXPECT_EQ(result.output.find("[" + very_long + "]"), std::string::npos);
  EXPECT_EQ(result.output.find("[" + too_long_to_mark + "]"), std::string::npos);
  EXPECT_EQ(result.output.find(";-"), std::string::npos);
  EXPECT_EQ(run.read_file("NIFTY.MAC"), plain_run_macro());
}

// A path of 300 bytes: the file it names is opened; screens show the name
// cut to its field of 19 bytes.
TEST(InputExtremes, LogPathOfThreeHundredBytes) {
  ProgramRun run;
  std::string directories = std::string(100, 'd') + "/" + std::string(100, 'e');
  fs::create_directories(run.directory() / directories);
  std::string path = directories + "/" + std::string(300 - directories.size() - 5, 'f') + ".LOG";
  ASSERT_EQ(path.size(), 300u);
  run.write_file(path, "NIFTY-Serve     TOP\r\nhello\r\n");
  ChildResult result = run_viewer(run, {path}, view_first_page_and_finish);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.output.find("[ " + std::string(19, 'f') + " - P1/1 ] [Next]次頁 ★[RES1.res] "), std::string::npos);
  EXPECT_NE(result.output.find("hello"), std::string::npos);
  EXPECT_EQ(run.read_file("NIFTY.MAC"), plain_run_macro());

  // One that does not exist is named by its file's name, cut, on the log's
  // error screen.
  ProgramRun missing;
  result = run_viewer(missing, {path}, "x2xk");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.output.find("  ★LOG-file[ " + std::string(19, 'f') + " ]がありませんでした。\n"), std::string::npos);
  EXPECT_EQ(result.errors, "");
}

// NUL bytes are text like any other: reads of 87 of them, quoted into the
// reply file unchanged, shown as ^@ and never sent to the terminal raw.
TEST(InputExtremes, LogOfNulBytesOnly) {
  ProgramRun run;
  run.write_file(log_name, std::string(5000, '\0'));
  ChildResult result = run_viewer(run, {log_name}, "x2x6" " " " " " " "\x1b" "1x" + no_forums_script + "1");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.output.find("P3/3"), std::string::npos);  // 58 reads: three pages
  EXPECT_NE(result.output.find("^@^@^@^@"), std::string::npos);
  EXPECT_EQ(result.output.find('\0'), std::string::npos);
  EXPECT_EQ(run.read_file("NIFTY.MAC"), plain_run_macro());
}

TEST(InputExtremes, ReplyFileOfANulPageHoldsTheBytesQuoted) {
  ProgramRun run;
  run.write_file(log_name, std::string(5000, '\0'));
  ChildResult result = run_viewer(run, {log_name}, "x2x6");  // the input ends on the first page
  EXPECT_EQ(result.exit_status, 1);
  std::string expected;
  for (int read = 0; read < 21; ++read) expected += ">" + std::string(87, '\0');
  EXPECT_EQ(run.read_file("RES1.res"), expected);
}

// A scripted answer of 48 MiB without a line feed (the page question): the
// input ends in it, after a time that grows with its length only (looking
// for the line's end again over all of it after every read took about 12 s;
// now about 0.3 s, which the test prints and does not judge).
TEST(InputExtremes, ScriptedAnswerOfFortyEightMebibytesWithoutALineFeed) {
  ProgramRun run;
  run.write_file(log_name, numbered_log(50));
  double start = monotonic_seconds();
  ChildResult result = run_viewer(run, {log_name}, "x2x6" "\b" + std::string(48u << 20, '7'));
  double seconds = monotonic_seconds() - start;
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.errors.find("キー入力が終わったので、ここで終了します。"), std::string::npos);
  std::printf("48 MiB answer: %.2f s\n", seconds);
}

// --- long ones, only with TOBI482_LONG_FAULTS=1 ---

bool long_faults_wanted() {
  const char* wanted = std::getenv("TOBI482_LONG_FAULTS");
  return wanted && *wanted == '1';
}

void sparse_file(const fs::path& path, std::uintmax_t size) {
  std::ofstream(path, std::ios::binary).close();
  fs::resize_file(path, size);
}

// Conference headers and messages, written in blocks of a mebibyte.
void text_file(const fs::path& path, std::uintmax_t size) {
  std::string block;
  while (block.size() < (1u << 20)) {
    block += "- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\r\n";
    block += "00123/00456 QZX48105  山田　太郎   RE:質問です        (95/09/04 12:34)\r\n";
    for (int i = 0; i < 19; ++i) block += "mizukuさん、こんにちは。今日は良い天気ですね。\r\n";
  }
  std::ofstream file(path, std::ios::binary);
  for (std::uintmax_t written = 0; written < size; written += block.size()) file << block;
}

struct LongLogCase {
  const char* name;
  std::uintmax_t size;
  bool text;
};

void PrintTo(const LongLogCase& c, std::ostream* out) { *out << c.name; }

class LongLog : public ::testing::TestWithParam<LongLogCase> {};

// Past 500 pages every page is the 500th; the viewer shows the last of
// them after the index, and a run goes through to its end, past 2 GiB
// too.
TEST_P(LongLog, IsIndexedToPageFiveHundredAndViewed) {
  if (!long_faults_wanted()) GTEST_SKIP() << "set TOBI482_LONG_FAULTS=1 (tests/hardening/run_soak.sh does)";
  const LongLogCase& c = GetParam();
  ProgramRun run;
  fs::path path = run.directory() / log_name;
  if (c.text) {
    text_file(path, c.size);
  } else {
    sparse_file(path, c.size);
  }
  double start = monotonic_seconds();
  // The first page, the last (the jump dialog to 500), then on.
  ChildResult result = run_viewer(run, {log_name}, "x2x6" "\b500\n" "\x1b" "1x" + no_forums_script + "1", 300);
  double seconds = monotonic_seconds() - start;
  std::printf("%s: %.1f s, %zu bytes of screen output\n", c.name, seconds, result.output.size());
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.output.find("わぉ～５００ページを越えてしまった"), std::string::npos);
  EXPECT_NE(result.output.find("P500/500"), std::string::npos);
  EXPECT_EQ(run.read_file("NIFTY.MAC"), plain_run_macro());
  fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Table, LongLog,
                         ::testing::Values(LongLogCase{"one_gigabyte_of_nul_bytes", 1ull << 30, false},
                                           LongLogCase{"one_gigabyte_of_text", 1ull << 30, true},
                                           LongLogCase{"three_gigabytes_of_nul_bytes", 3ull << 30, false}),
                         [](const ::testing::TestParamInfo<LongLogCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
