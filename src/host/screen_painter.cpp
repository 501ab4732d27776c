#include "host/screen_painter.h"

#include <cstdlib>

#include "text/cp932_characters.h"
#include "host/decimal_text.h"
#include "host/east_asian_width.h"
#include "text/utf8_encoding.h"

namespace {

// Unchanged cells between two changed ones are sent again when that is
// shorter than placing the cursor anew.
constexpr int longest_resent_gap = 4;

void append_number(std::string& out, int value) { out.append(decimal(value).view()); }

// The DOS console's normal colours, which code 0 sets: light grey on black.
constexpr signed char normal_foreground = 7;
constexpr signed char normal_background = 0;

}  // namespace

TerminalColours terminal_colours_from_environment() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && no_color[0] != '\0' ? TerminalColours::none : TerminalColours::dos;
}

void ScreenPainter::use_colours(TerminalColours colours) {
  colours_ = colours;
  shown_valid_ = false;
}

// With DOS colours a cell is never left in the terminal's own default
// colours.  Without colours, the bars (a background other than black) are
// reversed and coloured text (red, yellow, cyan ...) is bold; light grey,
// and the black of a blanked row, are plain.
ScreenPainter::Pen ScreenPainter::pen_of(const DosCell& cell) const {
  Pen pen;
  if (colours_ == TerminalColours::dos) {
    pen.foreground = cell.foreground < 0 ? normal_foreground : cell.foreground;
    pen.background = cell.background < 0 ? normal_background : cell.background;
  } else {
    pen.reverse = cell.background > normal_background;
    pen.bold = !pen.reverse && cell.foreground > 0 && cell.foreground < normal_foreground;
  }
  return pen;
}

// The terminal is cleared in its own colours; with DOS colours no cell is
// then as the screen wants it, and every one is sent, blanks included, so
// that a terminal that clears in its default background (most do) is black
// all the same.
void ScreenPainter::start_afresh(std::string& out) {
  out.append("\x1b[0m\x1b[2J");
  for (auto& row : shown_) {
    for (ShownCell& cell : row) cell = ShownCell{};
  }
  shown_valid_ = true;
  cursor_row_ = cursor_column_ = 0;
  pen_ = Pen{};
  cursor_visible_ = -1;
  notice_size_ = {0, 0};
}

void ScreenPainter::move_to(int row, int column, std::string& out) {
  out.append("\x1b[");
  append_number(out, row);
  out.push_back(';');
  append_number(out, column);
  out.push_back('H');
  cursor_row_ = row;
  cursor_column_ = column;
}

// Sends only what differs from the pen in use; an attribute or a colour
// that has to go back to the terminal's default takes a reset first.
void ScreenPainter::set_pen(const Pen& pen, std::string& out) {
  if (pen == pen_) return;
  bool reset = (pen_.bold && !pen.bold) || (pen_.reverse && !pen.reverse) ||
               (pen_.foreground >= 0 && pen.foreground < 0) || (pen_.background >= 0 && pen.background < 0);
  const Pen from = reset ? Pen{} : pen_;
  out.append("\x1b[");
  bool first = true;
  auto code = [&](int value) {
    if (!first) out.push_back(';');
    append_number(out, value);
    first = false;
  };
  if (reset) code(0);
  if (pen.bold && !from.bold) code(1);
  if (pen.reverse && !from.reverse) code(7);
  if (pen.foreground >= 0 && pen.foreground != from.foreground) code(30 + pen.foreground);
  if (pen.background >= 0 && pen.background != from.background) code(40 + pen.background);
  out.push_back('m');
  pen_ = pen;
}

bool ScreenPainter::changed(const DosScreen& screen, int row, int column) const {
  const DosCell& cell = screen.cell(row, column);
  const ShownCell& shown = shown_[row - 1][column - 1];
  if (cell.width != shown.width || cell.bytes[0] != shown.bytes[0]) return true;
  if (cell.width == 2 && cell.bytes[1] != shown.bytes[1]) return true;
  return !(pen_of(cell) == shown.pen);
}

// One cell (both halves of a double-byte character).  A double-byte
// character not known to be wide on every terminal is uncertain; so is one
// the conversion refuses (shown as U+FFFD) or makes more than one character
// of (shown as its first).
void ScreenPainter::paint_cell(const DosCell& cell, int row, int column, ConsoleCodeset codeset, std::string& out) {
  std::string_view bytes(cell.bytes, cell.width);
  bool uncertain = false;
  bool single = cell.width == 1;
  if (single && !is_single_byte_character(static_cast<unsigned char>(cell.bytes[0]))) {
    bytes = "?";
  } else if (!single || (codeset == ConsoleCodeset::utf8 && static_cast<unsigned char>(cell.bytes[0]) >= 0x80)) {
    Cp932Entry entry = cp932_character(bytes);
    char32_t character = entry == no_character ? U'\uFFFD' : code_point_of(entry);
    if (!single) uncertain = entry == no_character || (entry & more_characters) || !is_always_wide(character);
    if (codeset == ConsoleCodeset::utf8) bytes = {text_, encode_utf8(character, text_)};
  }
  if (cursor_row_ != row || cursor_column_ != column) move_to(row, column, out);
  const Pen pen = pen_of(cell);
  set_pen(pen, out);
  if (uncertain) {
    // Blank cells under it, so that drawn narrow it leaves a blank and drawn
    // wide it covers exactly its own cells; then the cursor is placed anew.
    out.append("  ");
    move_to(row, column, out);
    out.append(bytes);
    cursor_row_ = 0;
  } else {
    out.append(bytes);
    cursor_column_ += cell.width;
  }
  shown_[row - 1][column - 1] = ShownCell{{cell.bytes[0], cell.bytes[1]}, cell.width, pen};
  if (cell.width == 2) shown_[row - 1][column] = ShownCell{{0, 0}, 0, pen};
}

void ScreenPainter::paint_row(const DosScreen& screen, int row, ConsoleCodeset codeset, std::string& out) {
  int column = 1;
  while (column <= DosScreen::columns) {
    if (!changed(screen, row, column)) {
      ++column;
      continue;
    }
    int at = column;
    if (screen.cell(row, at).width == 0 && at > 1) --at;
    int end = column;
    for (int next = column + 1; next <= DosScreen::columns && next - end <= longest_resent_gap + 1; ++next) {
      if (changed(screen, row, next)) end = next;
    }
    while (at <= end) {
      const DosCell& cell = screen.cell(row, at);
      if (cell.width == 0) {  // a right half without its left: cannot be
        ++at;
        continue;
      }
      paint_cell(cell, row, at, codeset, out);
      at += cell.width;
    }
    column = at;
  }
}

std::string size_notice(TerminalSize size) {
  // cp932 written out byte by byte: this file is built by clang for the
  // fuzz targets too, which keeps literals UTF-8.
  static constexpr std::string_view before_minimum = "\x92\x5b\x96\x96\x82\xf0 ";
  static constexpr std::string_view before_current =
      " \x88\xc8\x8f\xe3\x82\xc9\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x69\x82\xa2\x82\xdc\x82\xcd ";
  static constexpr std::string_view after_current = "\x81\x6a";
#if !defined(__clang__)
  static_assert(before_minimum == "端末を ");
  static_assert(before_current == " 以上にしてください（いまは ");
  static_assert(after_current == "）");
#endif
  std::string notice(before_minimum);
  notice.append(decimal(DosScreen::columns).view()).append("x").append(decimal(ScreenPainter::minimum_rows).view());
  notice.append(before_current);
  notice.append(decimal(size.columns).view()).append("x").append(decimal(size.rows).view());
  notice.append(after_current);
  return notice;
}

void ScreenPainter::show_notice(TerminalSize size, ConsoleCodeset codeset, std::string& out) {
  shown_valid_ = false;
  if (size.rows == notice_size_.rows && size.columns == notice_size_.columns) return;
  notice_size_ = size;
  out.append("\x1b[0m\x1b[2J\x1b[H");
  std::string text = size_notice(size);
  if (codeset == ConsoleCodeset::utf8) {
    cp932_to_utf8(text, out, true);
  } else {
    out.append(text);
  }
}

void ScreenPainter::paint(const DosScreen& screen, TerminalSize size, ConsoleCodeset codeset, std::string& out) {
  if (size.columns < DosScreen::columns || size.rows < minimum_rows) {
    show_notice(size, codeset, out);
    return;
  }
  if (!shown_valid_) start_afresh(out);
  int visible_rows = size.rows < DosScreen::rows ? size.rows : DosScreen::rows;
  for (int row = 1; row <= visible_rows; ++row) paint_row(screen, row, codeset, out);
  int cursor_row = screen.cursor_row() < visible_rows ? screen.cursor_row() : visible_rows;
  if (cursor_row_ != cursor_row || cursor_column_ != screen.cursor_column()) {
    move_to(cursor_row, screen.cursor_column(), out);
  }
  if (cursor_visible_ != static_cast<int>(screen.cursor_visible())) {
    out.append(screen.cursor_visible() ? "\x1b[?25h" : "\x1b[?25l");
    cursor_visible_ = screen.cursor_visible();
  }
  // What a child process or the user's typing prints comes in the
  // terminal's own colours.
  if (!(pen_ == Pen{})) {
    out.append("\x1b[0m");
    pen_ = Pen{};
  }
}
