// The DOS console's screen as the program draws it: 80 columns by 25 rows of
// cells, the cursor and its visibility, filled by interpreting the cp932 byte
// stream the console primitives write (text, line feeds and the escape
// sequences they use: cursor position, clearing the screen, erasing the
// rest of the row, colours, and the cursor's visibility in the DOS
// console's private sequence); other sequences draw nothing.  It follows the DOS console's rules, whatever a terminal of
// today would do: a double-byte character takes two cells, text past the
// last column wraps (a double-byte character that would start in the last
// column goes whole to the next row), and clearing the screen homes the
// cursor.  One rule is not DOS's: the screen never scrolls.  A line feed on
// the last row leaves the cursor below it, and text there is dropped until
// the cursor is placed again, so that a log's read, whose caret form can
// take three rows, never moves the page (the location on row 1 stays).
//
// Portable code: no system calls.
#pragma once

#include <string>
#include <string_view>

// ASCII and half-width katakana: the characters of one byte.  Any other
// byte standing alone in a cell (a lead byte without its trail, a byte cp932
// leaves unused) is shown as "?", on a terminal and in the dump alike.
bool is_single_byte_character(unsigned char byte);

struct DosCell {
  // The character's cp932 bytes: one, or two for a double-byte character
  // (in its left cell; the right cell holds none).
  char bytes[2] = {' ', 0};
  // 1: a single-byte character; 2: the left half of a double-byte one;
  // 0: its right half.
  unsigned char width = 1;
  // Palette index 0 to 7, or -1 for the terminal's default colour.
  signed char foreground = -1;
  signed char background = -1;

  bool is_blank() const { return width == 1 && bytes[0] == ' '; }
  bool looks_like(const DosCell& other) const;
};

class DosScreen {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;

  DosScreen() { reset(); }
  // Blank screen, default colours, cursor home and shown.
  void reset();
  // Interprets console output; a sequence or a double-byte character cut at
  // the end goes on with the next call.
  void feed(std::string_view cp932);

  // Rows and columns count from 1.
  const DosCell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  // The last column was just written: the next text goes on the next row.
  bool wrap_pending() const { return wrap_pending_; }

  // The screen as plain text (cp932): each row's text without its trailing
  // blanks, then the cursor, then the runs of cells in other than the
  // default colours.
  std::string dump() const;

 private:
  enum class State { text, lead_byte, escape, sequence };

  bool whole_sequence(const unsigned char*& at, const unsigned char* end);
  void feed_byte(unsigned char byte);
  void text_byte(unsigned char byte);
  void start_sequence();
  bool parameter_byte(unsigned char byte);
  void sequence_byte(unsigned char byte);
  void run_sequence(unsigned char final_byte);
  void put(char lead, char trail, unsigned char width);
  void put_anywhere(char lead, char trail, unsigned char width);
  const unsigned char* put_ascii_run(const unsigned char* at, const unsigned char* end);
  void line_feed();
  void erase(int row, int first_column, int last_column);
  void select_graphic_rendition();
  void break_double_byte_at(int row, int column);

  DosCell cells_[rows][columns];
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;  // the last column was written; the next text goes on the next row
  bool below_last_row_ = false;  // a line feed on the last row: text is dropped
  bool cursor_visible_ = true;
  signed char foreground_ = -1;
  signed char background_ = -1;

  State state_ = State::text;
  char lead_ = 0;
  static constexpr int max_parameters = 16;
  int parameters_[max_parameters] = {};
  int parameter_count_ = 0;
  bool parameter_started_ = false;
  char private_marker_ = 0;
};
