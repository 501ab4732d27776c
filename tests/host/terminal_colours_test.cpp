// The colours a person sees, read through a terminal emulator (libvterm):
// every cell of every screen in its DOS colours, none left to the
// terminal's theme, so that a light theme shows what a dark one does; with
// NO_COLOR no colour code at all, the bars, the marks and the headers kept
// apart by reverse video and bold; and the byte stream to a pipe as it was.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/cp932_text.h"
#include "support/program_run.h"
#include "support/pty_screen.h"
#include "support/run_scripts.h"

namespace {

// A page with a location, a message header, a read holding the search word
// and a plain read.
const std::string colour_log =
    "- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\r\n"
    "00123/00456 QZX48105  山田　太郎   RE:質問です        (95/09/04 12:34)\r\n"
    "mizukuさん、こんにちは。\r\n"
    "plain line\r\n";

const std::vector<std::string> log_and_word = {"NIF0904.LOG", "mizuku"};

ScreenOptions colour_options(const std::string& added_environment = "") {
  ScreenOptions options;
  options.arguments = log_and_word;
  if (!added_environment.empty()) options.environment.push_back(added_environment);
  return options;
}

// The cells of rows 1 to 24 that the terminal shows in a colour of its own
// theme, as "row,column" (the first few).
std::string cells_in_theme_colours(const PtyScreen& screen) {
  std::string cells;
  int count = 0;
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      CellColours colours = screen.colours_at(row, column);
      if (colours.foreground >= 0 && colours.background >= 0) continue;
      if (++count <= 5) cells += " " + std::to_string(row) + "," + std::to_string(column);
    }
  }
  return count == 0 ? "" : std::to_string(count) + " cells:" + cells;
}

// The parameters of the SGR sequences in `sent` that select a colour.
std::vector<int> colour_codes_in(const std::string& sent) {
  std::vector<int> codes;
  for (std::size_t at = sent.find("\x1b["); at != std::string::npos; at = sent.find("\x1b[", at + 1)) {
    std::size_t end = sent.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || sent[end] != 'm') continue;
    std::string parameters = sent.substr(at + 2, end - at - 2) + ";";
    for (std::size_t start = 0, stop; (stop = parameters.find(';', start)) != std::string::npos; start = stop + 1) {
      if (stop == start) continue;
      int code = std::stoi(parameters.substr(start, stop - start));
      if ((code >= 30 && code <= 49) || (code >= 90 && code <= 107)) codes.push_back(code);
    }
  }
  return codes;
}

struct ColourStep {
  const char* screen;
  std::string keys;
  std::string shown;  // UTF-8 text the screen shows once drawn
};

// From the intro to the closing box, through a page, the key help and the
// reply panel.
const std::vector<ColourStep> colour_steps = {
    {"intro", "", "【おわび】"},
    {"viewer page", "x2x6", "RES1.res"},
    {"key help", "\x1bOP", "このへるぷ"},
    {"reply panel", "x\x1b[21~0\r", "[1]res"},
    {"closing box", "0\x1b" "1x" + no_forums_script + "1", "でけちゃった"},
};

// Both a run without NO_COLOR and one with it empty: the colours are the
// program's own.
TEST(TerminalColours, NoCellIsLeftInTheThemesColours) {
  for (const char* environment : {"", "NO_COLOR="}) {
    SCOPED_TRACE(environment);
    PtyScreen screen(colour_options(environment));
    screen.write_file("NIF0904.LOG", colour_log);
    screen.start();
    for (const ColourStep& step : colour_steps) {
      SCOPED_TRACE(step.screen);
      screen.send(step.keys);
      ASSERT_TRUE(screen.wait_for_text(utf8(step.shown)));
      ASSERT_TRUE(screen.settle());
      EXPECT_EQ(cells_in_theme_colours(screen), "") << screen.screen_dump();
    }
    ASSERT_TRUE(screen.wait_for_exit());
    // The closing box in code 37 and the blank screen around it in the
    // normal colours: light grey on black alike.
    for (auto [row, column] : {std::pair{4, 5}, std::pair{20, 60}}) {
      EXPECT_EQ(screen.colours_at(row, column).foreground, 7) << row << "," << column;
      EXPECT_EQ(screen.colours_at(row, column).background, 0) << row << "," << column;
    }
  }
}

struct AttributeCell {
  int row;
  int column;
  const char* what;
  bool bold;
  bool reverse;
};

void expect_attributes(const PtyScreen& screen, const std::vector<AttributeCell>& cells) {
  for (const AttributeCell& cell : cells) {
    CellColours shown = screen.colours_at(cell.row, cell.column);
    EXPECT_EQ(shown.bold, cell.bold) << cell.what;
    EXPECT_EQ(shown.reverse, cell.reverse) << cell.what;
    EXPECT_EQ(shown.foreground, -1) << cell.what;
    EXPECT_EQ(shown.background, -1) << cell.what;
  }
}

TEST(TerminalColours, NoColorSendsNoColourCodeAndKeepsBarsMarksAndHeadersApart) {
  PtyScreen screen(colour_options("NO_COLOR=1"));
  screen.write_file("NIF0904.LOG", colour_log);
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  ASSERT_TRUE(screen.settle());
  {
    SCOPED_TRACE(screen.screen_dump());
    expect_attributes(screen, {{1, 4, "title bar", false, true},
                               {24, 5, "version bar", false, true},
                               {3, 10, "normal text", false, false},
                               {8, 3, "yellow heading", true, false},
                               {19, 3, "red heading", true, false}});
  }
  screen.send("x2x6");
  ASSERT_TRUE(screen.wait_for_text("RES1.res"));
  ASSERT_TRUE(screen.settle());
  {
    SCOPED_TRACE(screen.screen_dump());
    ASSERT_EQ(screen.column_of(3, "[mizuku]"), 72);
    expect_attributes(screen, {{1, 1, "location bar", false, true},
                               {3, 1, "a read in normal colours", false, false},
                               {3, 72, "search mark", true, false},
                               {4, 1, "message header", true, false},
                               {5, 1, "read holding the word", true, false},
                               {6, 1, "plain read", false, false},
                               {24, 1, "status bar", false, true}});
  }
  screen.send("\x1b" "1x" + no_forums_script + "1");
  ASSERT_TRUE(screen.wait_for_exit());
  EXPECT_EQ(colour_codes_in(screen.output_transcript()), std::vector<int>{});
}

// NO_COLOR is the terminal's painter's: the byte stream to a pipe, which
// scripts check, keeps every colour code.
TEST(TerminalColours, NoColorLeavesThePipesStreamAsItIs) {
  ProgramRun run;
  run.write_file("NIF0904.LOG", colour_log);
  const std::string keys = "x2x6\x1b" "1x" + no_forums_script + "1";
  RunOptions options;
  options.arguments = log_and_word;
  ChildResult coloured = run.run(keys, options);
  options.environment.push_back("NO_COLOR=1");
  ChildResult uncoloured = run.run(keys, options);
  EXPECT_EQ(coloured.exit_status, 0);
  EXPECT_NE(coloured.output.find("\x1b[36m"), std::string::npos);
  EXPECT_EQ(uncoloured.output, coloured.output);
}

}  // namespace
