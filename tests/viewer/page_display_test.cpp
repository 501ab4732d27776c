/*
 * Draws pages of small logs and checks both results of a draw: the exact bytes sent to the console
 * and the exact bytes of the reply file. A log is opened, indexed and set to a page start, then
 * drawn; drawing reads on from wherever the log stands, so that position is state shared between
 * the steps. A full page is 21 reads on rows 3 to 23, with the status line on row 24. The last
 * tests leave out page drawing and check the status lines and the seek to a scrolled view by
 * themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/reply_target.h"
#include "support/console_capture.h"
#include "support/temporary_directory.h"
#include "support/viewer_fixture.h"
#include "viewer/log_index.h"
#include "viewer/page_display.h"
#include "viewer/status_line.h"
#include "viewer/viewer_state.h"

namespace {

std::string count_text(std::size_t count, const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

// As the viewer draws a page: the reply file named, then the page drawn.
void draw_page(ViewerState& viewer, ReplyTarget& reply) {
  // The name has to be set before the draw, which writes the file of that name and shows the name
  // in the status line.
  name_reply_file(reply);
  draw_page_and_write_reply_file(viewer, reply);
}

// The log indexed and rewound to page 1, as the viewer shows its first page.
class DrawnLog {
 public:
  // The order matters: the directory is entered before anything is opened or written, and the
  // index pass runs before the rewind because it moves through the log. Its console output is
  // captured and dropped, so draw() returns the bytes of the page alone.
  explicit DrawnLog(const std::string& path, std::vector<std::string> words = {}) {
    directory_.enter();
    open_test_log(viewer, path);
    viewer.search_words = std::move(words);
    console_output_of([&] { index_log(viewer, reply); });
    reply.up_sequence = 1;
    viewer.log.rewind();
    viewer.current_page = 1;
  }
  // Draws from the current log position, not from the start of current_page. A second call without
  // a rewind or seek would show the reads that follow.
  std::string draw() { return console_output_of([&] { draw_page(viewer, reply); }); }

  ViewerState viewer;
  ReplyTarget reply;

 private:
  TemporaryDirectory directory_;
};

// The first read takes 80 + 7 = 87 bytes of the long line and the second the other 13. With 19
// lines of "x" that makes 21 reads, so the last "x" stands on row 23.
TEST(PageDrawing, QuotesEveryReadOfTheViewIntoTheReplyFile) {
  DrawnLog log(fixture_log("long_line.log"));
  std::string output = log.draw();
  // The 100-byte line arrived as two reads, each with its own ">", on one
  // line of the file.
  std::string first_read = std::string(80, 'a') + "NIFTY-S";
  EXPECT_EQ(read_whole_file("RES1.res"), ">" + first_read + ">erve     TOPb\r\n" + count_text(19, ">x\r\n"));
  EXPECT_NE(output.find("\x1b[3;0H" + first_read + "\x1b[0m"), std::string::npos);
  EXPECT_NE(output.find("\x1b[4;0Herve     TOPb\n\x1b[0m"), std::string::npos);
  EXPECT_NE(output.find("\x1b[23;0Hx\n"), std::string::npos);
  EXPECT_EQ(log.reply.res_file_name.view(), "RES1.res");
  EXPECT_EQ(log.viewer.status_text.view(), "★[RES1.res]");
  // The start of the view is kept as it was before the draw, although the log itself has been read
  // on by 21 reads.
  EXPECT_EQ(log.viewer.view_start.offset, 0);
}

TEST(PageDrawing, KeepsCrLfOutOfTheReadsAndStoresDosLines) {
  DrawnLog log(fixture_log("crlf_eof.log"));
  log.draw();
  // Only a line end becomes CR LF. The carriage return inside "lone\rcr" has no line feed after it
  // and stays a byte of the text.
  EXPECT_EQ(read_whole_file("RES1.res"), ">- FGALAPA  MES(12):会議室  95/09/04 -\r\n>abc\r\n>lone\rcr\r\n");
}

TEST(PageDrawing, LastPageOfThirtyReadsShowsNineLines) {
  TemporaryDirectory directory;
  directory.enter();
  std::string log;
  for (int line = 1; line <= 30; ++line) log += "line " + std::to_string(line) + "\n";
  write_whole_file("thirty.log", log);
  ReplyTarget reply;
  ViewerState viewer;
  open_test_log(viewer, "thirty.log");
  console_output_of([&] { index_log(viewer, reply); });
  ASSERT_EQ(viewer.page_count, 2);
  reply.up_sequence = 1;
  viewer.current_page = 2;
  // page_offsets is indexed by page number, from 1. Page 2 starts at read 22, so reads 22 to 30
  // fill rows 3 to 11 and row 12 must stay untouched.
  viewer.log.seek(viewer.page_offsets[2]);
  std::string output = console_output_of([&] { draw_page(viewer, reply); });
  std::string quoted;
  for (int line = 22; line <= 30; ++line) quoted += ">line " + std::to_string(line) + "\r\n";
  EXPECT_EQ(read_whole_file("RES1.res"), quoted);
  EXPECT_NE(output.find("\x1b[11;0Hline 30\n"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[12;0H"), std::string::npos);
  // At the very end the view is the location and the status line only,
  // and the reply file is empty.
  output = console_output_of([&] { draw_page(viewer, reply); });
  // up_sequence is still 1, so the second draw writes the same file name and must replace the nine
  // lines of the first.
  EXPECT_EQ(read_whole_file("RES1.res"), "");
  EXPECT_EQ(output.find(";0Hline"), std::string::npos);
}

TEST(PageDrawing, ShowsControlBytesHarmlesslyAndKeepsThemInTheReplyFile) {
  DrawnLog log(fixture_log("page_sample.log"));
  std::string output = log.draw();
  // Control bytes appear in caret form: ESC as ^[, BEL as ^G and DEL as ^?. The tab is the
  // exception and goes out unchanged.
  EXPECT_NE(output.find("\x1b[6;0Hesc ^[[31mred^[]0;pwned^G query^[[6n done\n"), std::string::npos);
  EXPECT_NE(output.find("\x1b[7;0Htab\there and ^? del\n"), std::string::npos);
  // Nothing of the log's own escape sequences reaches the console.
  EXPECT_EQ(output.find("\x1b[31mred"), std::string::npos);
  EXPECT_EQ(output.find("\x1b]0;"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(output.find('\x07'), std::string::npos);
  EXPECT_EQ(output.find('\x7f'), std::string::npos);
  std::string log_bytes = read_whole_file(fixture_log("page_sample.log"));
  std::string quoted;
  // Builds the expected file by putting ">" before each line of the raw log. This needs a log that
  // ends in a line feed: without one, find returns npos, adding 1 wraps to 0 and the loop starts
  // again. It also relies on the log's lines ending in CR LF already and on each fitting into one
  // read.
  for (std::size_t start = 0; start < log_bytes.size();) {
    std::size_t end = log_bytes.find('\n', start) + 1;
    quoted += ">" + log_bytes.substr(start, end - start);
    start = end;
  }
  EXPECT_EQ(read_whole_file("RES1.res"), quoted);
}

struct MarkCase {
  const char* name;
  std::vector<std::string> words;
  std::string expected;  // a piece of the output around the third read
};

// A mark is the word in brackets, placed to end at column 79: "mizuku" takes 8 columns and starts
// at 80 - 8 = 72, "mizuk" takes 7 and starts at 73. The first word's mark goes on row 3, the
// second's on row 4. Each word also sets the colour, yellow if found and normal if not, so the
// last word decides how the read looks.
TEST(PageDrawing, MarksSearchWordsAndColoursTheReads) {
  const std::vector<MarkCase> cases{
      {"one word: mark on row 3, the read in yellow", {"mizuku"},
       "\x1b[31m\x1b[3;72H[mizuku]\x1b[33m\x1b[5;0Hmizuku"},
      {"the colour follows the last word", {"mizuku", "absent"},
       "\x1b[31m\x1b[3;72H[mizuku]\x1b[33m\x1b[0m\x1b[5;0Hmizuku"},
      {"a word of 5 bytes ends at column 79", {"absent", "mizuk"},
       "\x1b[0m\x1b[31m\x1b[4;73H[mizuk]\x1b[33m\x1b[5;0Hmizuku"},
  };
  for (const MarkCase& test : cases) {
    SCOPED_TRACE(test.name);
    DrawnLog log(fixture_log("page_sample.log"), test.words);
    std::string output = log.draw();
    EXPECT_NE(output.find(test.expected), std::string::npos);
  }
}

// The word occurs in the header itself, so its mark leaves yellow behind. The cyan code has to
// come after the cursor move, directly before the text, to override it.
TEST(PageDrawing, MessageHeaderIsCyanWhateverTheMarksLeft) {
  DrawnLog log(fixture_log("page_sample.log"), {"QZX48105"});
  std::string output = log.draw();
  EXPECT_NE(output.find("[QZX48105]\x1b[33m\x1b[4;0H\x1b[36m00123/00456 QZX48105"), std::string::npos);
  // The line before it is no header and stays in normal colour.
  EXPECT_NE(output.find("\x1b[0m\x1b[3;0H- FGALAPA"), std::string::npos);
}

TEST(PageDrawing, MarksStayWithinTheViewRowsAndColumns) {
  // 23 words, all of them in the third read; the 77-byte word fits from
  // column 1, the 78-byte word would not.
  std::vector<std::string> words(21, "mizuku");
  words.push_back("mizu");
  words.push_back("ku");
  std::string long_text(77, 'L');
  TemporaryDirectory directory;
  directory.enter();
  write_whole_file("marks.log", "first\n" + long_text + "X\n");
  ReplyTarget reply;
  ViewerState viewer;
  open_test_log(viewer, "marks.log");
  viewer.search_words = words;
  // With its brackets this word is 79 columns wide and starts at 80 - 79 = 1. The next one is 80
  // wide and would start at column 0, so it gets no mark.
  viewer.search_words[0] = long_text;
  viewer.search_words[1] = long_text + "X";
  console_output_of([&] { index_log(viewer, reply); });
  reply.up_sequence = 1;
  viewer.log.rewind();
  viewer.current_page = 1;
  std::string output = console_output_of([&] { draw_page(viewer, reply); });
  EXPECT_NE(output.find("\x1b[3;1H[" + long_text + "]"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[4;0H["), std::string::npos);
  EXPECT_EQ(output.find(";-"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[25;"), std::string::npos);
  // Row 24 holds only the status line.
  std::size_t at = output.find("\x1b[24;");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(output.compare(at, 7, "\x1b[24;0H"), 0);
  EXPECT_EQ(output.find("\x1b[24;", at + 1), std::string::npos);
  EXPECT_EQ(read_whole_file("RES1.res"), ">first\r\n>" + long_text + "X\r\n");
}

TEST(PageDrawing, ReplyFileCarriesTheNextSectionNumberAndIsReplaced) {
  DrawnLog log(fixture_log("lines21_no_last_lf.log"));
  log.reply.up_sequence = 12;
  // The old content is far longer than the new 208 bytes, so a file that was overwritten but not
  // cut off would show leftover "j" bytes.
  write_whole_file("RES12.res", std::string(5000, 'j'));
  std::string output = log.draw();
  EXPECT_EQ(log.reply.res_file_name.view(), "RES12.res");
  std::string expected;
  for (int line = 1; line <= 21; ++line) {
    char text[16];
    std::snprintf(text, sizeof text, ">line %02d", line);
    // The log's last line has no line feed, and the reply file must not gain one.
    expected += std::string(text) + (line < 21 ? "\r\n" : "");
  }
  EXPECT_EQ(read_whole_file("RES12.res"), expected);
  const std::string status_end = "[Next]次頁 ★[RES12.res] \x1b[0m\x1b[K\x1b[0m";
  EXPECT_EQ(output.compare(output.size() - status_end.size(), status_end.size(), status_end), 0);
}

// Compares the whole output, so colours, cursor move and trailing erase are all fixed: white on
// blue for the viewer status, yellow on blue for the scroll status. The number in the scroll text
// is scroll_lines.
TEST(StatusLines, WriteFromColumnZeroOfRow24) {
  ReplyTarget reply;
  ViewerState viewer;
  viewer.log_file_name.assign("NIF0904.LOG");
  viewer.current_page = 3;
  viewer.page_count = 7;
  EXPECT_EQ(console_output_of([&] { show_viewer_status(viewer, "★すすんでる"); }),
            "\x1b[37m\x1b[44m\x1b[24;0H■ tobi482 ■ [ NIF0904.LOG - P3/7 ] [Next]次頁 ★すすんでる \x1b[0m\x1b[K");
  viewer.scroll_lines = 1;
  EXPECT_EQ(console_output_of([&] { show_scroll_status(viewer, "［↓］"); }),
            "\x1b[33m\x1b[44m\x1b[24;0H■ tobi482 ■ [ NIF0904.LOG - P3/7 ] 次頁に1行めりこみ ［↓］\x1b[0m\x1b[K");
}

TEST(ScrolledView, StartsTheGivenNumberOfReadsAfterThePageStart) {
  TemporaryDirectory directory;
  directory.enter();
  std::string log;
  for (int line = 1; line <= 50; ++line) log += "line " + std::to_string(line) + "\n";
  write_whole_file("fifty.log", log);
  ReplyTarget reply;
  ViewerState viewer;
  open_test_log(viewer, "fifty.log");
  console_output_of([&] { index_log(viewer, reply); });
  struct Case {
    std::int16_t page, scroll;
    std::string next_read;
  };
  for (const Case& test : std::vector<Case>{{1, 0, "line 1\n"}, {1, 1, "line 2\n"}, {1, 21, "line 22\n"},
                                            {1, 22, "line 23\n"}, {3, 8, "line 51"}, {3, 9, ""}}) {
    viewer.current_page = test.page;
    viewer.scroll_lines = test.scroll;
    std::string output = console_output_of([&] { seek_scrolled_view(viewer); });
    // The seek only moves the log position; it must send nothing to the console.
    EXPECT_EQ(output, "");
    std::string next(viewer.log.read());
    if (test.next_read == "line 51") {
      EXPECT_EQ(next, "") << "past the end";
    } else {
      EXPECT_EQ(next, test.next_read) << test.page << "/" << test.scroll;
    }
  }
}

}  // namespace
