// The DOS screen model: each console rule on a case that shows it.  Narrow
// literals are cp932, as the program's own.
#include <gtest/gtest.h>

#include <string>

#include "host/dos_screen.h"
#include "support/cp932_text.h"

namespace {

// A row's text, trailing blanks cut, cp932.
std::string row_text(const DosScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= DosScreen::columns; ++column) {
    const DosCell& cell = screen.cell(row, column);
    // A double-byte character fills two cells; the one with width 0 adds nothing here, so the
    // pair's bytes come out once. Cells hold raw cp932 bytes, width 1 or 2 giving how many to
    // take.
    if (cell.width != 0) text.append(cell.bytes, cell.width);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Repeats one byte, so it can pad with blanks but not with a double-byte character.
std::string repeat(char byte, int count) { return std::string(static_cast<std::size_t>(count), byte); }

// One input for a fresh screen and what must be there after all of it. Rows and columns count from
// 1, as in the escape sequences.
struct RuleCase {
  const char* name;
  std::string input;
  int row;                // a row to look at
  std::string expected;   // its text
  int cursor_row, cursor_column;
};

TEST(DosScreen, FollowsTheConsoleRules) {
  const RuleCase cases[] = {
      {"text at the cursor", "\x1b[3;10Habc", 3, repeat(' ', 9) + "abc", 3, 13},
      {"column 0 is the first column", "\x1b[2;0Hx", 2, "x", 2, 2},
      {"a line feed goes to column 1 of the next row", "\x1b[5;20Hab\ncd", 6, "cd", 6, 3},
      {"a carriage return to column 1", "\x1b[5;20Hab\rc", 5, "c" + repeat(' ', 18) + "ab", 5, 2},
      {"text past the last column wraps", "\x1b[1;79Habcd", 2, "cd", 2, 3},
      {"the last column written, the cursor waits there", "\x1b[1;79Hab", 1, repeat(' ', 78) + "ab", 1, 80},
      {"a line feed after the last column: one row down", "\x1b[1;79Hab\nc", 2, "c", 2, 2},
      {"a double-byte character in the last column goes whole to the next row", "\x1b[1;80H■", 2, "■", 2, 3},
      {"a double-byte character ending in the last column stays", "\x1b[1;79H■", 1, repeat(' ', 78) + "■", 1, 80},
      {"a line feed on the last row scrolls nothing", "\x1b[25;1Hlast\nnew", 25, "last", 25, 1},
      {"text wrapping past the last row is dropped", "\x1b[25;79Habcd", 25, repeat(' ', 78) + "ab", 25, 1},
      {"a double-byte character past the last row is dropped", "\x1b[25;80H■", 25, "", 25, 1},
      {"placed again, text shows again", "\x1b[25;1Ha\nb\x1b[24;1Hc", 24, "c", 24, 2},
      {"clearing blanks every cell and homes the cursor", "\x1b[10;10Hxyz\x1b[2J", 10, "", 1, 1},
      {"erasing to the end of the row", "\x1b[4;1Habcdef\x1b[4;3H\x1b[K", 4, "ab", 4, 3},
      {"a cut double-byte character: its other half is blank", "\x1b[1;1H■■\x1b[1;2Hx", 1, " x■", 1, 3},
      {"a lead byte without its trail stands alone", "\x1b[1;1H\x81\x1b[1;2Hz", 1, "\x81z", 1, 3},
      {"a tab to the next stop", "a\tb", 1, "a       b", 1, 10},
      {"the private sequences draw nothing", "\x1b[>5h\x1b[>3lq\x1b[>5l", 1, "q", 1, 2},
      // Cursor moves, other erasures, the cursor saved and restored: the
      // program writes none of them.
      {"sequences the program does not write do nothing",
       "\x1b[3;1Habcdef\x1b[3;4H\x1b[A\x1b[2C\x1b[s\x1b[1K\x1b[2K\x1b[J\x1b[1J\x1b[5;5f\x1b[u\x1b[Dx", 3, "abcxef", 3, 5},
  };
  for (const RuleCase& rule : cases) {
    DosScreen screen;
    screen.feed(rule.input);
    EXPECT_EQ(utf8(row_text(screen, rule.row)), utf8(rule.expected)) << rule.name;
    EXPECT_EQ(screen.cursor_row(), rule.cursor_row) << rule.name;
    EXPECT_EQ(screen.cursor_column(), rule.cursor_column) << rule.name;
  }
}

// A log's read in caret form can take three rows: on row 23 it runs to
// row 25, and its line feed would scroll row 1 away.
TEST(DosScreen, NothingScrollsTheScreen) {
  DosScreen screen;
  for (int row = 1; row <= 25; ++row) screen.feed("\x1b[" + std::to_string(row) + ";1Hrow" + std::to_string(row));
  screen.feed("\x1b[23;1H" + repeat('^', 200) + "\n" + "after\rand more\x1b[K");
  EXPECT_EQ(row_text(screen, 1), "row1");
  EXPECT_EQ(row_text(screen, 22), "row22");
  EXPECT_EQ(row_text(screen, 23), repeat('^', 80));
  EXPECT_EQ(row_text(screen, 24), repeat('^', 80));
  EXPECT_EQ(row_text(screen, 25), repeat('^', 40)) << "no erasing below the last row either";
}

TEST(DosScreen, ColoursAndTheCursorsVisibility) {
  DosScreen screen;
  screen.feed("\x1b[36m\x1b[44mA\x1b[37m\x1b[0mB\x1b[31mC\x1b[>5h");
  // The colour kept is the code less 30 or 40: 36 gives foreground 6, 44 gives background 4. -1
  // means that no colour is set.
  EXPECT_EQ(screen.cell(1, 1).foreground, 6);
  EXPECT_EQ(screen.cell(1, 1).background, 4);
  EXPECT_EQ(screen.cell(1, 2).foreground, -1);  // code 0 undoes both
  EXPECT_EQ(screen.cell(1, 2).background, -1);
  EXPECT_EQ(screen.cell(1, 3).foreground, 1);
  EXPECT_FALSE(screen.cursor_visible());
  screen.feed("\x1b[>5l");
  EXPECT_TRUE(screen.cursor_visible());
  // Colours and visibility in sequences the program does not write.
  screen.feed("\x1b[39m\x1b[49m\x1b[m\x1b[?25lD");
  // D is the fourth character, after A, B and C. It still has C's foreground 1, so codes 39, 49
  // and an empty "m" changed nothing.
  EXPECT_EQ(screen.cell(1, 4).foreground, 1);
  EXPECT_TRUE(screen.cursor_visible());
  // Clearing takes the background in force.
  screen.feed("\x1b[46m\x1b[2J");
  EXPECT_EQ(screen.cell(25, 80).background, 6);
}

// Output comes in pieces of any size: a sequence or a double-byte character
// cut between two pieces is the same as whole.
TEST(DosScreen, PiecesCutAnywhereGiveTheSameScreen) {
  const std::string stream = "\x1b[2J\x1b[36m\x1b[44m\x1b[1;0H   ■ mizuku の　Nifty\x1b[37m\x1b[0m\x1b[12;30H(..)\n次";
  DosScreen whole;
  whole.feed(stream);
  // Cuts run from 1 to size - 1, so both pieces hold something.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    DosScreen pieces;
    pieces.feed(stream.substr(0, cut));
    pieces.feed(stream.substr(cut));
    // The dump carries text, cursor and colours, so one comparison covers all three.
    ASSERT_EQ(pieces.dump(), whole.dump()) << "cut at " << cut;
  }
}

TEST(DosScreen, DumpGivesTextCursorAndColourRuns) {
  DosScreen screen;
  // Text starts in column 3: "ab" takes 3-4, ■ takes 5-6, the blank and "c" 7-8, which leaves the
  // cursor at 9.
  screen.feed("\x1b[2;3H\x1b[31mab\x1b[44m■\x1b[0m c\x1b[>5h");
  std::string dump = utf8(screen.dump());
  EXPECT_NE(dump.find(utf8(" 2|  ab■ c\n")), std::string::npos) << dump;
  EXPECT_NE(dump.find("cursor 2,9 hidden\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" 2: 3-4 31/- 5-6 31/44\n"), std::string::npos) << dump;
  // A colour line starts with the row and ":", a text line with the row and "|". Row 3 has no
  // colour, so it must have no colour line.
  EXPECT_EQ(dump.find(" 3:"), std::string::npos) << dump;
}

}  // namespace
