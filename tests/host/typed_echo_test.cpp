// Typed answers on a terminal, echoed by the program into its screen: UTF-8
// input shown as typed, Backspace taking one whole character back (a
// double-byte one included), Ctrl-W a word, the kill character (Ctrl-U) the
// whole line, Enter ending it; the answer is what is left.
#include <gtest/gtest.h>

#include <string>

#include "support/cp932_text.h"
#include "support/pty_screen.h"

namespace {

TEST(TypedEcho, EditingKeysChangeTheShownAnswerAndTheAnswerItself) {
  PtyScreen screen;
  screen.start();
  ASSERT_TRUE(screen.settle());
  for (const char* keys : {"x", "2", "x", "x", "1"}) {  // intro, mail, [enter], forum 1 opening, read: yes
    screen.send(keys);
    ASSERT_TRUE(screen.settle());
  }
  ASSERT_NE(screen.row_text_trimmed(11).find("[name] ?"), std::string::npos) << screen.screen_dump();
  const std::string prompt = screen.row_text_trimmed(11);
  struct Step {
    std::string keys;
    std::string shown_after_prompt;
  };
  const Step steps[] = {
      {"ab漢字", "ab漢字"},         // typed as UTF-8 (the source literals are cp932)
      {"\x7f", "ab漢"},             // DEL: one double-byte character
      {"\x08", "ab"},               // BS
      {"c", "abc"},
      {" de  ", "abc de"},
      {"\x17", "abc"},              // Ctrl-W: the word and the blanks after it
      {"x", "abc x"},
      {"\x15", ""},                 // Ctrl-U: the whole line
      {"fgal", "fgal"},
  };
  for (const Step& step : steps) {
    std::string keys = step.keys;
    if (keys.find("漢") != std::string::npos) keys = utf8(keys);
    screen.send(keys);
    ASSERT_TRUE(screen.settle());
    EXPECT_EQ(screen.row_text_trimmed(11), prompt + utf8(step.shown_after_prompt)) << screen.screen_dump();
  }
  screen.send("wt\r");
  ASSERT_TRUE(screen.settle());
  EXPECT_EQ(screen.row_text_trimmed(11), "") << "the prompt and the answer are wiped";
  EXPECT_EQ(screen.row_text_trimmed(12), utf8("◆ [ FGALWT ]でok？")) << screen.screen_dump();
}

// An answer longer than what is left of its row wraps onto the next;
// Backspace, Ctrl-W and a double-byte character that does not fit into the
// last column take their characters back across the start of the row, so
// that the screen shows what the answer holds.
TEST(TypedEcho, AWrappedAnswerIsTakenBackAcrossTheStartOfItsRow) {
  PtyScreen screen;
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  screen.send("x2xx1");
  ASSERT_TRUE(screen.wait_for_text("[name] ?"));
  ASSERT_TRUE(screen.settle());
  const std::string prompt = screen.row_text_trimmed(11);
  ASSERT_EQ(screen.last_used_column(11), 17);  // the answer has columns 18 to 80
  const std::string a62(62, 'a');
  struct Step {
    std::string keys;
    std::string row_11_after_prompt, row_12;
  };
  const Step steps[] = {
      {a62 + "a" "bc", a62 + "a", "bc"},  // the row full, two on the next
      {"\x08\x08\x08", a62, ""},           // back over both and the last column
      {"漢", a62, "漢"},                  // too wide for the last column: on the next row whole
      {"\x08\x08", a62.substr(1), ""},      // the double-byte one, then back across the row's start
      {"x0123", a62.substr(1) + "x0", "123"},
      {"\x17", "", ""},                    // Ctrl-W: the word over both rows
      {"fgal", "fgal", ""},
  };
  for (const Step& step : steps) {
    screen.send(utf8(step.keys));
    ASSERT_TRUE(screen.settle());
    EXPECT_EQ(screen.row_text_trimmed(11), prompt + utf8(step.row_11_after_prompt)) << screen.screen_dump();
    EXPECT_EQ(screen.row_text_trimmed(12), utf8(step.row_12)) << screen.screen_dump();
  }
  screen.send("\r");
  ASSERT_TRUE(screen.settle());
  EXPECT_EQ(screen.row_text_trimmed(12), utf8("◆ [ FGAL ]でok？")) << screen.screen_dump();
}

// Ctrl-D on an empty answer is the end of the input, as the terminal's own
// line editing made it: the run ends at the next question.
TEST(TypedEcho, EndOfFileCharacterOnAnEmptyAnswerEndsTheInput) {
  PtyScreen screen;
  screen.start();
  ASSERT_TRUE(screen.settle());
  screen.send("x2xx1");
  ASSERT_TRUE(screen.wait_for_text("[name] ?"));
  ASSERT_TRUE(screen.settle());
  screen.send("\x04");
  ASSERT_TRUE(screen.wait_for_exit());
  EXPECT_EQ(screen.exit_status(), 1);
}

}  // namespace
