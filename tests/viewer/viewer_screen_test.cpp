// The first page of a log as a person sees it: the program on a
// pseudo-terminal, its output in a terminal emulator.
#include <gtest/gtest.h>

#include <string>

#include "support/cp932_text.h"
#include "support/pty_screen.h"
#include "support/run_scripts.h"
#include "support/viewer_fixture.h"

namespace {

constexpr int red = 1, yellow = 3, blue = 4, cyan = 6, white = 7;
constexpr int normal = 7;  // the DOS console's light grey, which code 0 sets

TEST(ViewerScreen, FirstPageShowsLocationHeaderMarkAndControlBytesHarmlessly) {
  ScreenOptions options;
  options.arguments = {"NIF0904.LOG", "mizuku"};
  PtyScreen screen(options);
  screen.write_file("NIF0904.LOG", read_whole_file(fixture_log("page_sample.log")));
  screen.start();
  ASSERT_TRUE(screen.settle());
  screen.send("x");  // intro screen
  ASSERT_TRUE(screen.settle());
  screen.send("2");  // keep the mail
  ASSERT_TRUE(screen.settle());
  screen.send("x");  // [enter]: the viewer indexes the log
  ASSERT_TRUE(screen.wait_for_text(utf8("★ふりだし")));
  ASSERT_TRUE(screen.settle());
  {
    // Nothing is drawn until the first command: the title, "(..)" and the
    // status line.
    SCOPED_TRACE(screen.screen_dump());
    EXPECT_EQ(screen.row_text_trimmed(10), std::string(29, ' ') + "(..)");
    EXPECT_EQ(screen.colours_at(10, 30).foreground, cyan);
    EXPECT_EQ(screen.row_text_trimmed(24), utf8("■ tobi482 ■ [ NIF0904.LOG - P1/1 ] [Next]次頁 ★ふりだし"));
    for (int row = 2; row <= 23; ++row) {
      if (row == 10) continue;
      EXPECT_EQ(screen.row_text_trimmed(row), "") << "row " << row;
    }
  }
  screen.send(" ");  // next page: the first reads, as the log's one page
  ASSERT_TRUE(screen.wait_for_text("RES1.res"));
  ASSERT_TRUE(screen.settle());
  SCOPED_TRACE(screen.screen_dump());

  // Row 1: where the page was captured, white on blue.
  const std::string header = utf8("- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -");
  EXPECT_EQ(screen.row_text_trimmed(1), header);
  EXPECT_EQ(screen.colours_at(1, 1).foreground, white);
  EXPECT_EQ(screen.colours_at(1, 1).background, blue);

  // The reads from row 3; the message header in cyan.
  EXPECT_EQ(screen.row_text_trimmed(3).substr(0, header.size()), header);
  EXPECT_EQ(screen.colours_at(3, 1).foreground, normal);
  EXPECT_EQ(screen.row_text_trimmed(4), utf8("00123/00456 QZX48105  山田　太郎   RE:質問です        (95/09/04 12:34)"));
  EXPECT_EQ(screen.colours_at(4, 1).foreground, cyan);

  // The search word occurs in the third read: its mark ends at column 79 of
  // row 3, in red, and that read is yellow.
  EXPECT_EQ(screen.column_of(3, "[mizuku]"), 72);
  EXPECT_EQ(screen.colours_at(3, 72).foreground, red);
  EXPECT_EQ(screen.row_text_trimmed(5), utf8("mizukuさん、こんにちは。"));
  EXPECT_EQ(screen.colours_at(5, 1).foreground, yellow);

  // The log's escape sequences are shown, not obeyed: no colour change, no
  // title, no answer to the cursor query.
  EXPECT_EQ(screen.title(), "");
  EXPECT_EQ(screen.replies(), 0u);
  EXPECT_EQ(screen.row_text_trimmed(6), "esc ^[[31mred^[]0;pwned^G query^[[6n done");
  int red_text = screen.column_of(6, "red^[");
  ASSERT_GT(red_text, 0);
  EXPECT_EQ(screen.colours_at(6, red_text).foreground, normal);
  EXPECT_EQ(screen.row_text_trimmed(7), "tab     here and ^? del");
  EXPECT_EQ(screen.row_text_trimmed(8), utf8("おわり"));
  for (int row = 9; row <= 23; ++row) EXPECT_EQ(screen.row_text_trimmed(row), "") << "row " << row;

  // Row 24: the status line with the reply file of this view.
  EXPECT_EQ(screen.row_text_trimmed(24), utf8("■ tobi482 ■ [ NIF0904.LOG - P1/1 ] [Next]次頁 ★[RES1.res]"));
  EXPECT_EQ(screen.colours_at(24, 1).foreground, white);
  EXPECT_EQ(screen.colours_at(24, 1).background, blue);

  // Out through the exit menu and the questions after the viewer.
  screen.send("\x1b");
  ASSERT_TRUE(screen.wait_for_text("[3]END(MSDOS)"));
  screen.send("1");
  ASSERT_TRUE(screen.wait_for_text(utf8("してね。")));
  screen.send("x" + no_forums_script + "1");
  ASSERT_TRUE(screen.wait_for_exit());
  EXPECT_EQ(screen.exit_status(), 0);
  EXPECT_EQ(screen.read_file("RES1.res"), "<missing RES1.res>");
}

// The 21st read on row 23 in caret form: two columns a control byte, so 81
// of them and their line feed would run into row 25 and scroll the page.
struct LastReadCase {
  const char* name;
  std::string line;  // the log's 21st line
};

void PrintTo(const LastReadCase& c, std::ostream* out) { *out << c.name; }

class LastReadOfAPage : public testing::TestWithParam<LastReadCase> {};

TEST_P(LastReadOfAPage, NeverMovesThePage) {
  std::string log = "- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\r\n";
  for (int line = 2; line <= 20; ++line) log += "line " + std::to_string(line) + "\r\n";
  log += GetParam().line + "\r\nafter\r\n";
  ScreenOptions options;
  options.arguments = {"NIF0904.LOG"};
  PtyScreen screen(options);
  screen.write_file("NIF0904.LOG", log);
  screen.start();
  ASSERT_TRUE(answer_up_to_the_viewer(screen));
  screen.send(" ");
  ASSERT_TRUE(screen.wait_for_text("RES1.res"));
  ASSERT_TRUE(screen.settle());
  SCOPED_TRACE(screen.screen_dump());
  const std::string header = utf8("- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -");
  EXPECT_EQ(screen.row_text_trimmed(1), header) << "the location stays on row 1";
  EXPECT_EQ(screen.row_text_trimmed(2), "");
  EXPECT_EQ(screen.row_text_trimmed(3), header);
  EXPECT_EQ(screen.row_text_trimmed(4), "line 2");
  EXPECT_EQ(screen.row_text_trimmed(22), "line 20");
  EXPECT_EQ(screen.row_text_trimmed(23).substr(0, 4), "^[^[");
  EXPECT_EQ(screen.row_text_trimmed(24).rfind(utf8("■ tobi482 ■ [ NIF0904.LOG - P"), 0), 0u);
  EXPECT_EQ(screen.colours_at(1, 1).background, blue);
  EXPECT_EQ(screen.colours_at(24, 1).background, blue);
}

INSTANTIATE_TEST_SUITE_P(Caret, LastReadOfAPage,
                         testing::Values(LastReadCase{"a_hundred_escapes", std::string(100, '\x1b')},
                                         LastReadCase{"eighty_one_escapes_and_the_line_feed", std::string(81, '\x1b')},
                                         LastReadCase{"eighty_six_control_bytes_and_the_line_feed",
                                                      std::string(43, '\x1b') + std::string(43, '\x07')}),
                         [](const testing::TestParamInfo<LastReadCase>& case_info) { return case_info.param.name; });

}  // namespace
