// Brings a terminal of today to show a DosScreen: it keeps what it last sent
// and sends only the cells that differ, each run of text placed at its DOS
// column.  A character that some terminals draw one column wide and others
// two (an "ambiguous" one, or any not known to be wide) is drawn over two
// blanked cells and the text after it is placed again, so the layout is the
// DOS one either way.  The cursor
// ends where the DOS cursor is, shown or hidden as there.
//
// Portable code: the bytes are handed back, never written here.
#pragma once

#include <string>

#include "host/console_encoding.h"
#include "host/dos_screen.h"

struct TerminalSize {
  int rows = 24;
  int columns = 80;
};

// What a terminal too small for the screens shows instead (cp932): the
// size it must have and the size it has.
std::string size_notice(TerminalSize size);

class ScreenPainter {
 public:
  // The screens use rows 1 to 24: a terminal this large shows all of them.
  static constexpr int minimum_rows = 24;

  // The terminal's contents are unknown (at start, after a child process, a
  // resize, a stop): the next paint clears it and sends every cell.
  void invalidate() { shown_valid_ = false; }
  // Appends to `out` what makes the terminal show `screen`.  A terminal
  // smaller than 80 columns by 24 rows gets a one-line notice instead.
  void paint(const DosScreen& screen, TerminalSize size, ConsoleCodeset codeset, std::string& out);

 private:
  void start_afresh(std::string& out);
  void paint_row(const DosScreen& screen, int row, ConsoleCodeset codeset, std::string& out);
  void paint_cell(const DosCell& cell, int row, int column, ConsoleCodeset codeset, std::string& out);
  bool changed(const DosScreen& screen, int row, int column) const;
  void move_to(int row, int column, std::string& out);
  void set_colours(const DosCell& cell, std::string& out);
  void show_notice(TerminalSize size, ConsoleCodeset codeset, std::string& out);

  DosCell shown_[DosScreen::rows][DosScreen::columns];
  bool shown_valid_ = false;
  // The terminal's cursor (row 0: not known) and colours.
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  signed char foreground_ = -1;
  signed char background_ = -1;
  int cursor_visible_ = -1;  // -1: not known
  TerminalSize notice_size_{0, 0};  // the size the notice was shown for
  char text_[4];  // one cell's character in UTF-8
};
