// Brings a terminal of today to show a DosScreen: it keeps what it last sent
// and sends only the cells that differ, each run of text placed at its DOS
// column.  A character that some terminals draw one column wide and others
// two (an "ambiguous" one, or any not known to be wide) is drawn over two
// blanked cells and the text after it is placed again, so the layout is the
// DOS one either way.  The cursor
// ends where the DOS cursor is, shown or hidden as there.
//
// The colours are DOS's, whatever the terminal's theme: every cell is sent
// with its foreground and background, a cell in the DOS console's normal
// colours (code 0) light grey on black, so a light theme shows the screens
// as DOS did.  Without colours (NO_COLOR) the coloured bars stand out in
// reverse video and coloured text in bold, and no colour code is sent.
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

// How the painter gives the terminal the DOS screen's colours.
enum class TerminalColours {
  dos,   // every cell in its DOS colours
  none,  // no colour codes: a background as reverse video, a coloured text bold
};

// NO_COLOR set and not empty (the no-color.org convention) asks for none.
TerminalColours terminal_colours_from_environment();

class ScreenPainter {
 public:
  // The screens use rows 1 to 24: a terminal this large shows all of them.
  static constexpr int minimum_rows = 24;

  // The terminal's contents are unknown (at start, after a child process, a
  // resize, a stop): the next paint clears it and sends every cell.
  void invalidate() { shown_valid_ = false; }
  // Paints in `colours` from the next paint on, which sends every cell again.
  void use_colours(TerminalColours colours);
  // Appends to `out` what makes the terminal show `screen`.  A terminal
  // smaller than 80 columns by 24 rows gets a one-line notice instead.
  void paint(const DosScreen& screen, TerminalSize size, ConsoleCodeset codeset, std::string& out);

 private:
  // What the terminal is told about a cell's looks: palette indexes 0 to 7
  // or -1 for its own default colour, and two attributes.
  struct Pen {
    signed char foreground = -1;
    signed char background = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
  };
  // A cell as the terminal was last made to show it.
  struct ShownCell {
    char bytes[2] = {' ', 0};
    unsigned char width = 1;
    Pen pen;  // a cleared terminal's cells are in its default colours
  };

  Pen pen_of(const DosCell& cell) const;
  void start_afresh(std::string& out);
  void paint_row(const DosScreen& screen, int row, ConsoleCodeset codeset, std::string& out);
  void paint_cell(const DosCell& cell, int row, int column, ConsoleCodeset codeset, std::string& out);
  bool changed(const DosScreen& screen, int row, int column) const;
  void move_to(int row, int column, std::string& out);
  void set_pen(const Pen& pen, std::string& out);
  void show_notice(TerminalSize size, ConsoleCodeset codeset, std::string& out);

  TerminalColours colours_ = TerminalColours::dos;
  ShownCell shown_[DosScreen::rows][DosScreen::columns];
  bool shown_valid_ = false;
  // The terminal's cursor (row 0: not known) and the pen it writes with.
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  Pen pen_;
  int cursor_visible_ = -1;  // -1: not known
  TerminalSize notice_size_{0, 0};  // the size the notice was shown for
  char text_[4];  // one cell's character in UTF-8
};
