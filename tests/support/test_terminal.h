// A small terminal emulator of the sequences the screen painter sends (text
// in UTF-8, cursor position, colours, erasing, the cursor's visibility), in
// which the characters of East Asian Width "ambiguous" are drawn one column
// wide or two, as a terminal may be set up either way.  It reads the screen
// back in DOS columns, in the format of DosScreen::dump (UTF-8), so that a
// test can compare what a terminal shows with what the DOS screen holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class AmbiguousWidth { narrow, wide };

class TestTerminal {
 public:
  TestTerminal(int rows, int columns, AmbiguousWidth ambiguous);
  void feed(std::string_view utf8);

  // How dos_dump gives the colours: as the terminal was sent them, or with
  // the DOS console's normal ones (37 on 40) read back as the defaults of
  // the DOS screen's dump that they stand for.
  enum class Colours { as_sent, as_dos_defaults };

  // Each character at the DOS column it stands at: a character that is
  // double-byte in cp932 takes two columns, drawn wide or drawn narrow with
  // a blank cell after it.  A cell that breaks this (a narrow double-byte
  // character followed by anything but a blank in its colours) shows as "¿".
  std::string dos_dump(Colours colours = Colours::as_sent) const;
  // The text of a row as drawn, one cell after another, for messages.
  std::string row_as_drawn(int row) const;

 private:
  struct Cell {
    std::string text = " ";  // empty: the right half of a wide character
    int width = 1;
    int foreground = -1;
    int background = -1;
  };
  int width_of(char32_t character) const;
  void put(char32_t character, const std::string& utf8);
  void run_sequence(char private_marker, const std::vector<int>& parameters, char final_byte);
  void line_feed();
  Cell& at(int row, int column) { return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)]; }
  const Cell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  void blank(int row, int column);

  int rows_;
  int columns_;
  AmbiguousWidth ambiguous_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  bool cursor_visible_ = true;
  int foreground_ = -1;
  int background_ = -1;
  std::string partial_;  // a sequence or character cut at the end of a feed
};
