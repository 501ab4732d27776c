// The program's screens on a pseudo-terminal, read by terminals that draw
// ambiguous-width characters (■ ◆ ◇ ★ ↑ ↓) narrow and wide: every character
// stands at its DOS column, and no cell keeps a leftover after the shell,
// after line scrolls or after a shorter location.  Then a resize, a stop and
// a continue bring the screen back, and an undersized terminal shows how
// large it must be.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cp932_text.h"
#include "support/pty_screen.h"
#include "support/run_scripts.h"
#include "support/screen_golden.h"
#include "support/temporary_directory.h"
#include "support/test_terminal.h"

namespace {

// Page 1 has a longer location, a message header, both search words, then a
// shorter location: the row keeps none of the longer one.
std::string layout_log() {
  std::string log = "- FGALAPA  MES(12):パソコン通信の部屋でございます  95/09/04 -\r\n"
                    "00012/00010 QZX48105  mizuku       RE:質問です           (95/09/04 12:34)\r\n"
                    "WTERM のマクロについて質問です。\r\n"
                    "line 04\r\n"
                    "- FDOS  MES(1):雑談  95/09/05 -\r\n";
  for (int line = 6; line <= 70; ++line) log += "line " + std::to_string(line) + "\r\n";
  return log;
}

ScreenOptions layout_options(bool as_job = false) {
  ScreenOptions options;
  options.rows = 25;
  options.arguments = {"NIF0904.LOG", "WTERM", "質問"};
  options.environment.push_back("SHELL=./shell.sh");
  options.as_job = as_job;
  return options;
}

class ScreenLayout : public ::testing::Test {
 protected:
  ScreenLayout() : screen_(layout_options()) {
    screen_.write_file("NIF0904.LOG", layout_log());
    screen_.write_file("shell.sh", "#!/bin/sh\necho in the shell\n");
    std::filesystem::permissions(screen_.directory() / "shell.sh", std::filesystem::perms::owner_all);
  }
  void type(const std::string& keys, const std::string& golden) {
    screen_.send(keys);
    ASSERT_TRUE(screen_.settle());
    EXPECT_TRUE(terminal_shows_golden_screen(screen_, golden)) << "after " << golden;
  }
  PtyScreen screen_;
};

TEST_F(ScreenLayout, EveryScreenAtItsDosColumnsWithoutLeftovers) {
  screen_.start();
  ASSERT_TRUE(screen_.settle());
  EXPECT_TRUE(terminal_shows_golden_screen(screen_, "intro"));
  type("x", "forum/mail_question");
  type("2", "layout/enter_prompt");
  type("x", "layout/viewer_start");
  type("6", "layout/page_1");
  type("\x1bOP", "layout/key_help");
  type("x", "layout/page_1");
  for (int scroll = 1; scroll < 10; ++scroll) {
    screen_.send("\x1b[B");
    ASSERT_TRUE(screen_.settle());
  }
  type("\x1b[B", "layout/ten_lines_down");
  type("\x1b[H", "layout/page_1");  // Home
  type("*", "layout/after_shell");
  type("\x1b[21~", "layout/reply_number");
  type("0\r", "layout/reply_dialog");
  type("0", "layout/page_1");
  type("\x1b", "layout/exit_menu");
  type("1", "layout/after_viewer");
  type("x", "layout/forum_1_opening");
  type("x", "layout/forum_question");
  screen_.send(no_forums_script.substr(1) + "1");
  ASSERT_TRUE(screen_.wait_for_exit());
  EXPECT_EQ(screen_.exit_status(), 0);
  EXPECT_TRUE(terminal_shows_golden_screen(screen_, "closing_box"));
}

// What the program sent since `from`, on a terminal that showed nothing
// before: the whole screen must be in it.
std::string fresh_terminal_dump(const PtyScreen& screen, std::size_t from) {
  TestTerminal terminal(25, 80, AmbiguousWidth::wide);
  terminal.feed(screen.output_transcript().substr(from));
  return terminal.dos_dump();
}

std::string golden_text(const std::string& name) {
  return read_whole_file(std::filesystem::path(TOBI482_TEST_DATA) / "screens" / (name + ".txt"));
}

TEST_F(ScreenLayout, AResizeSendsTheWholeScreenAgainAndAnUndersizedTerminalGetsANotice) {
  screen_.start();
  ASSERT_TRUE(screen_.settle());
  screen_.send("x");
  ASSERT_TRUE(screen_.settle());
  std::size_t before = screen_.output_transcript().size();
  screen_.resize(30, 100);
  ASSERT_TRUE(screen_.settle());
  EXPECT_EQ(fresh_terminal_dump(screen_, before), in_dos_colours(golden_text("forum/mail_question")));

  before = screen_.output_transcript().size();
  screen_.resize(20, 60);
  ASSERT_TRUE(screen_.settle());
  EXPECT_EQ(screen_.row_text_trimmed(1), utf8("端末を 80x24 以上にしてください（いまは 60x20）"))
      << screen_.screen_dump();
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(screen_.row_text_trimmed(row), "") << screen_.screen_dump();

  // Keys are read meanwhile: the mail answer goes through.
  screen_.send("2");
  ASSERT_TRUE(screen_.settle());
  before = screen_.output_transcript().size();
  screen_.resize(25, 80);
  ASSERT_TRUE(screen_.settle());
  EXPECT_EQ(fresh_terminal_dump(screen_, before), in_dos_colours(golden_text("layout/enter_prompt")));
}

TEST(ScreenAfterStop, TheWholeScreenComesBackAfterAContinue) {
  PtyScreen screen(layout_options(true));
  screen.start();
  ASSERT_TRUE(screen.settle());
  screen.send("x");
  ASSERT_TRUE(screen.settle());
  screen.send("\x1a");  // Ctrl-Z
  ASSERT_TRUE(screen.wait_for_stop());
  ASSERT_TRUE(screen.settle());
  std::size_t before = screen.output_transcript().size();
  screen.resume();
  ASSERT_TRUE(screen.settle());
  EXPECT_EQ(fresh_terminal_dump(screen, before), in_dos_colours(golden_text("forum/mail_question")));
  screen.send("2");
  ASSERT_TRUE(screen.settle());
  EXPECT_TRUE(terminal_shows_golden_screen(screen, "layout/enter_prompt"));
}

// A log of 5000 pages: beyond the 500 pages of the tables the index pass
// writes its limit messages and its line once per page, over a megabyte as
// a byte stream; the terminal is sent the state of the screen at most 30
// times a second, and the viewer's start screen shows when it is over.
TEST(ScreenDuringTheIndexPass, ATerminalGetsTheScreenNotEveryStepOfIt) {
  ScreenOptions options = layout_options();
  PtyScreen screen(options);
  std::string log;
  for (int line = 1; line <= 5000 * 21; ++line) log += "line " + std::to_string(line) + "\r\n";
  screen.write_file("NIF0904.LOG", log);
  screen.start();
  ASSERT_TRUE(screen.settle());
  screen.send("x2x");
  ASSERT_TRUE(screen.wait_for_text(utf8("★ふりだし"), 20000));
  ASSERT_TRUE(screen.settle());
  // Every screen up to here is some 5 KB; each step of the count sent
  // would be over 200 KB.
  EXPECT_LT(screen.output_transcript().size(), 16u * 1024);
  EXPECT_NE(screen.row_text_trimmed(24).find("P1/500"), std::string::npos) << screen.screen_dump();
}

}  // namespace
