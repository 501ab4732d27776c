// The painter against a terminal that draws ambiguous-width characters
// narrow and one that draws them wide: after every paint, each character
// stands at its DOS column, in its colours, with no leftover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dos_screen.h"
#include "host/screen_painter.h"
#include "support/cp932_text.h"
#include "support/screen_golden.h"
#include "support/test_terminal.h"

namespace {

// Screens of the kinds the program draws: banners and bars with ■ ★ ◆ and
// arrows, boxes, full-width text, half-width katakana, a double-byte
// character at the end of a row, a lone lead byte.
const std::vector<std::string> states = {
    "\x1b[2J\x1b[36m\x1b[44m\x1b[1;0H      ■ mizuku の　Niftyぽろ (..) ■                    msdos  [QZX48105]     "
    "\x1b[37m\x1b[0m\x1b[30m\x1b[46m\x1b[24;0H      [tobi482] mizuku.(..)                       ver.no.137      "
    "1995.12.26.  \x1b[37m\x1b[0m\x1b[1;0H",
    "\x1b[5;3H◆ﾌｫｰﾗﾑ ◇ ★ ↑↓→← ○● △ ※ 〒 §×÷ ①Ⅱ ΑΩ абв ─│┌┐ 〓\x1b[6;79H■\x1b[7;80H★x",
    "\x1b[31m\x1b[44m\x1b[24;0H■ tobi482 ■ [ LOG - P1/3 ] [Next]次頁 ★遅かったね。 \x1b[0m",
    "\x1b[31m\x1b[44m\x1b[24;0H■ tobi482 ■ [ LOG - P1/3 ] [Next]次頁 ★[RES1.res] \x1b[0m\x1b[K",
    "\x1b[5;3Hplain text over the marks\x1b[6;1H\x81\x1b[6;2Hz\x1b[>5h",
    "\x1b[2J\x1b[10;30H(..)\x1b[25;1H■ row 25 ■\x1b[>5l",
};

// The painter comes in by reference because it remembers between calls what the terminal already
// shows, while `out` is new each time: the result is what this one paint sent, and an empty string
// means that nothing was sent.
std::string paint_once(ScreenPainter& painter, const DosScreen& screen, TerminalSize size = {25, 80}) {
  std::string out;
  painter.paint(screen, size, ConsoleCodeset::utf8, out);
  return out;
}

TEST(ScreenPainter, EveryStateStandsAtItsDosColumnsDrawnNarrowOrWide) {
  for (AmbiguousWidth width : {AmbiguousWidth::narrow, AmbiguousWidth::wide}) {
    SCOPED_TRACE(width == AmbiguousWidth::narrow ? "ambiguous drawn narrow" : "ambiguous drawn wide");
    DosScreen screen;
    ScreenPainter painter;
    TestTerminal terminal(25, 80, width);
    for (std::size_t step = 0; step < states.size(); ++step) {
      screen.feed(states[step]);
      terminal.feed(paint_once(painter, screen));
      ASSERT_EQ(terminal.dos_dump(), in_dos_colours(utf8(screen.dump()))) << "after state " << step;
    }
  }
}

TEST(ScreenPainter, SendsOnlyWhatChanged) {
  DosScreen screen;
  ScreenPainter painter;
  screen.feed(states[0]);
  std::string first = paint_once(painter, screen);
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u) << "the first paint starts from a cleared terminal";
  EXPECT_EQ(paint_once(painter, screen), "") << "nothing changed, nothing sent";
  screen.feed("\x1b[12;40Hx\x1b[1;1H");
  std::string one_cell = paint_once(painter, screen);
  // In the normal DOS colours, then the terminal's own for whatever comes
  // from elsewhere.
  EXPECT_EQ(one_cell, "\x1b[12;40H\x1b[37;40mx\x1b[1;1H\x1b[0m");
  // After the terminal was taken by someone else, all again.
  painter.invalidate();
  std::string again = paint_once(painter, screen);
  EXPECT_EQ(again.rfind("\x1b[0m\x1b[2J", 0), 0u);
  TestTerminal fresh(25, 80, AmbiguousWidth::narrow);
  fresh.feed(again);
  EXPECT_EQ(fresh.dos_dump(), in_dos_colours(utf8(screen.dump()))) << "every cell, blanks in black too";
}

TEST(ScreenPainter, RowTwentyFiveOnlyWhereTheTerminalHasIt) {
  DosScreen screen;
  screen.feed("\x1b[24;1Hrow 24\x1b[25;1Hrow 25");
  ScreenPainter painter;
  std::string out = paint_once(painter, screen, {24, 80});
  EXPECT_NE(out.find("row 24"), std::string::npos);
  EXPECT_EQ(out.find("row 25"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[25;"), std::string::npos);
  TestTerminal terminal(24, 80, AmbiguousWidth::narrow);
  terminal.feed(out);
  // The text leaves the DOS cursor at row 25, column 7; on 24 rows the row is cut to 24 and the
  // column stays.
  EXPECT_NE(terminal.dos_dump().find("cursor 24,7"), std::string::npos) << "the cursor on the last row there is";
}

TEST(ScreenPainter, AnUndersizedTerminalGetsANoticeUntilItIsLargeEnough) {
  DosScreen screen;
  screen.feed(states[0]);
  ScreenPainter painter;
  for (TerminalSize size : {TerminalSize{20, 60}, TerminalSize{30, 79}, TerminalSize{23, 120}}) {
    std::string out = paint_once(painter, screen, size);
    std::string expected = utf8("端末を 80x24 以上にしてください（いまは ") + std::to_string(size.columns) + "x" +
                           std::to_string(size.rows) + utf8("）");
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_EQ(out.find("mizuku"), std::string::npos);
    EXPECT_EQ(paint_once(painter, screen, size), "") << "the notice is sent once per size";
  }
  TestTerminal terminal(24, 80, AmbiguousWidth::narrow);
  terminal.feed(paint_once(painter, screen, {24, 80}));
  std::string dump = utf8(screen.dump());
  EXPECT_EQ(terminal.dos_dump(), in_dos_colours(dump.substr(0, dump.find("25|")) + dump.substr(dump.find("cursor"))));
}

}  // namespace
