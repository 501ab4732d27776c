#include "host/screen_painter.h"

#include <cstdio>

#include "text/cp932_characters.h"
#include "host/east_asian_width.h"
#include "text/utf8_encoding.h"

namespace {

// Unchanged cells between two changed ones are sent again when that is
// shorter than placing the cursor anew.
constexpr int longest_resent_gap = 4;

void append_number(std::string& out, int value) { out.append(std::to_string(value)); }

}  // namespace

void ScreenPainter::start_afresh(std::string& out) {
  out.append("\x1b[0m\x1b[2J");
  for (auto& row : shown_) {
    for (DosCell& cell : row) cell = DosCell{};
  }
  shown_valid_ = true;
  cursor_row_ = cursor_column_ = 0;
  foreground_ = background_ = -1;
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

void ScreenPainter::set_colours(const DosCell& cell, std::string& out) {
  bool new_foreground = cell.foreground != foreground_;
  bool new_background = cell.background != background_;
  if (!new_foreground && !new_background) return;
  out.append("\x1b[");
  if (cell.background < 0 && cell.foreground < 0) {
    out.push_back('0');
    foreground_ = background_ = -1;
  } else {
    if (new_foreground) append_number(out, cell.foreground < 0 ? 39 : 30 + cell.foreground);
    if (new_foreground && new_background) out.push_back(';');
    if (new_background) append_number(out, cell.background < 0 ? 49 : 40 + cell.background);
    if (new_foreground) foreground_ = cell.foreground;
    background_ = cell.background;
  }
  out.push_back('m');
}

bool ScreenPainter::changed(const DosScreen& screen, int row, int column) const {
  return !screen.cell(row, column).looks_like(shown_[row - 1][column - 1]);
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
  set_colours(cell, out);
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
  shown_[row - 1][column - 1] = cell;
  if (cell.width == 2) shown_[row - 1][column] = DosCell{{0, 0}, 0, cell.foreground, cell.background};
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
  // "端末を %dx%d 以上にしてください（いまは %dx%d）" in cp932, written out
  // byte by byte so that this file's literals are ASCII for every compiler.
  static constexpr char format[] =
      "\x92\x5b\x96\x96\x82\xf0 %dx%d \x88\xc8\x8f\xe3\x82\xc9\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2"
      "\x81\x69\x82\xa2\x82\xdc\x82\xcd %dx%d\x81\x6a";
  char notice[128];
  int length = std::snprintf(notice, sizeof notice, format, DosScreen::columns, ScreenPainter::minimum_rows,
                             size.columns, size.rows);
  return {notice, static_cast<std::size_t>(length)};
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
  // What a child process or the user's typing prints comes in normal colours.
  if (foreground_ >= 0 || background_ >= 0) {
    out.append("\x1b[0m");
    foreground_ = background_ = -1;
  }
}
