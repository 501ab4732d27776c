// The program on a pseudo-terminal with a UTF-8 locale, seen through a
// terminal emulator: the intro screen and the mail question (texts, rows,
// columns, colours), the closing box, and the terminal modes, which are as
// they were before the run after a normal end and after a stop (the signals
// that end a run are in tests/hardening/terminal_fault_test.cpp).
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/cp932_text.h"
#include "support/expected_screens.h"
#include "support/pty_screen.h"
#include "support/run_scripts.h"
#include "support/terminal_mode_checks.h"

namespace {

namespace st = expected_screens;

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::size_t trailing_blanks(const std::string& text) { return text.size() - trimmed(text).size(); }

// The palette index that a colour code selects; code 0 the DOS console's
// normal light grey.
int palette_index(int code) { return code == 0 ? 7 : code % 10; }

TEST(TerminalScreen, IntroScreen) {
  PtyScreen screen;
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  ASSERT_TRUE(screen.settle());
  SCOPED_TRACE(screen.screen_dump());

  // Row 1: the title right-aligned in 79 columns, cyan on blue.
  EXPECT_EQ(screen.row_text_trimmed(1), trimmed("   " + utf8(st::title)));
  EXPECT_EQ(screen.column_of(1, utf8("■ mizuku")), 7);  // three blanks of the field, three of the text
  for (int column : {1, 4, 20}) {
    EXPECT_EQ(screen.colours_at(1, column).foreground, 6) << column;
    EXPECT_EQ(screen.colours_at(1, column).background, 4) << column;
  }
  // Rows 2 to 23 in their colours over normal attributes; the byte length
  // of a row is its width, so each ends at column 79 less its blanks.
  int row = 2;
  for (const st::IntroRow& intro_row : st::intro_rows) {
    std::string text = intro_row.text;
    std::string shown = std::string(79 - text.size(), ' ') + utf8(text);
    EXPECT_EQ(screen.row_text_trimmed(row), trimmed(shown)) << "row " << row;
    EXPECT_EQ(screen.last_used_column(row), static_cast<int>(79 - trailing_blanks(text))) << "row " << row;
    int first = static_cast<int>(79 - text.size() + text.find_first_not_of(' ') + 1);
    EXPECT_EQ(screen.colours_at(row, first).foreground, palette_index(intro_row.color)) << "row " << row;
    EXPECT_EQ(screen.colours_at(row, first).background, 0) << "row " << row;
    ++row;
  }
  // Row 24: the version, black on cyan, 79 columns.
  EXPECT_EQ(screen.row_text_trimmed(24), trimmed("    " + utf8(st::version)));
  EXPECT_EQ(screen.last_used_column(24), 77);
  for (int column : {1, 5, 79}) {
    EXPECT_EQ(screen.colours_at(24, column).foreground, 0) << column;
    EXPECT_EQ(screen.colours_at(24, column).background, 6) << column;
  }
  EXPECT_EQ(screen.colours_at(24, 80).background, 0) << "black beyond the bar";
  EXPECT_FALSE(screen.cursor_visible());
  expect_key_mode(screen.terminal_modes());
}

TEST(TerminalScreen, MailQuestionAndAnswer) {
  PtyScreen screen;
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  screen.send("x");
  ASSERT_TRUE(screen.wait_for_text("[3]END"));
  ASSERT_TRUE(screen.settle());
  {
    SCOPED_TRACE(screen.screen_dump());
    EXPECT_EQ(screen.row_text_trimmed(1), trimmed("   " + utf8(st::title)));
    EXPECT_EQ(screen.row_text_trimmed(24), trimmed("    " + utf8(st::version)));
    struct Line {
      int row;
      const char* text;
      int foreground;
    };
    const Line lines[] = {{4, st::mail_intro, 7},
                          {6, st::mail_delete, 7},
                          {8, st::mail_keep, 6},  // the default answer, in cyan
                          {10, st::mail_stop, 7},
                          {12, st::mail_prompt, 7}};
    for (const Line& line : lines) {
      std::string text = line.text;
      if (text.ends_with("\n")) text.pop_back();
      EXPECT_EQ(screen.row_text_trimmed(line.row), trimmed(utf8(text))) << "row " << line.row;
      EXPECT_EQ(screen.colours_at(line.row, 3).foreground, line.foreground) << "row " << line.row;
    }
    EXPECT_EQ(screen.column_of(4, utf8("■ これより")), 3);
    EXPECT_EQ(screen.column_of(12, "[1]yes"), 12);
    for (int empty_row : {2, 3, 5, 7, 9, 11, 13, 16, 20, 23}) EXPECT_EQ(screen.row_text_trimmed(empty_row), "");
  }
  screen.send("1");
  ASSERT_TRUE(screen.wait_for_text(utf8("してね。")));
  ASSERT_TRUE(screen.settle());
  SCOPED_TRACE(screen.screen_dump());
  EXPECT_EQ(screen.row_text_trimmed(12), "");  // the prompt is blanked
  std::string answer = st::mail_answer_delete;
  answer.pop_back();
  EXPECT_EQ(screen.row_text_trimmed(16), utf8(answer));
  EXPECT_EQ(screen.colours_at(16, 3).foreground, 3);
  EXPECT_EQ(screen.row_text_trimmed(20), utf8(st::press_enter));
  EXPECT_EQ(screen.column_of(20, "[enter]"), 4);
  EXPECT_EQ(screen.colours_at(20, 4).foreground, 7);
}

TEST(TerminalScreen, NormalEndRestoresTheTerminal) {
  PtyScreen screen;
  termios before = screen.terminal_modes();
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  screen.send(plain_run_script("1", "1"));
  ASSERT_TRUE(screen.wait_for_exit());
  SCOPED_TRACE(screen.screen_dump());
  EXPECT_EQ(screen.exit_status(), 0);
  expect_same_modes(before, screen.terminal_modes());
  EXPECT_TRUE(screen.cursor_visible());
  // The closing box stands from the top left of the cleared screen.
  for (int row = 1; row <= 7; ++row) {
    EXPECT_EQ(screen.row_text_trimmed(row), utf8(st::closing_box[row - 1])) << "row " << row;
    EXPECT_EQ(screen.column_of(row, row == 1 || row == 3 || row == 7 ? "+" : "|"), 1) << "row " << row;
  }
  for (int row = 8; row <= 24; ++row) EXPECT_EQ(screen.row_text_trimmed(row), "") << "row " << row;
  EXPECT_EQ(screen.colours_at(4, 5).foreground, 7);  // the colour the log-off question left
}

// Ctrl-Z in a shell: the program stops with the terminal as it was, and
// when it goes on it reads keys in its own mode again.
TEST(TerminalJob, StopAndGoOn) {
  ScreenOptions options;
  options.as_job = true;
  PtyScreen screen(options);
  termios before = screen.terminal_modes();
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  ASSERT_TRUE(screen.settle());
  expect_key_mode(screen.terminal_modes());

  screen.send("\x1a");  // Ctrl-Z
  ASSERT_TRUE(screen.wait_for_stop());
  expect_same_modes(before, screen.terminal_modes());
  EXPECT_TRUE(screen.cursor_visible());

  screen.resume();
  ASSERT_TRUE(screen.settle());
  expect_key_mode(screen.terminal_modes());
  screen.send("x");
  ASSERT_TRUE(screen.wait_for_text("[3]END"));

  screen.send("\x03");
  ASSERT_TRUE(screen.wait_for_exit());
  EXPECT_EQ(screen.signal_number(), SIGINT);
  expect_same_modes(before, screen.terminal_modes());
}

}  // namespace
