/*
 * Emulates a terminal on a grid of cells with rows and columns counted from 1. Bytes enter through
 * feed, which splits them into characters for put and control sequences for run_sequence; both
 * work on the same cursor, current colours and pending wrap. A wide character fills two cells, the
 * right one with empty text and width 0, and blank keeps such pairs whole. Reading back, dos_dump
 * sets each character's length in cp932 against its drawn width to find its DOS columns.
 */
#include "support/test_terminal.h"

#include <cstdio>

#include "host/console_encoding.h"

namespace {

struct Range {
  char32_t first, last;
};

// Wide and fullwidth (East Asian Width W and F), after Markus Kuhn's wcwidth.
constexpr Range wide[] = {{0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0xA4CF}, {0xAC00, 0xD7A3},
                          {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}};

bool in(const Range* ranges, std::size_t count, char32_t character) {
  for (std::size_t i = 0; i < count; ++i) {
    if (character >= ranges[i].first && character <= ranges[i].last) return true;
  }
  return false;
}

// "¿" in UTF-8 (the literals of the build are cp932, which has no such
// character).
constexpr const char* misplaced = "\xC2\xBF";

// A negative colour is the default and is written "-"; otherwise 7 with base 30 gives "37".
void append_colour(std::string& out, int colour, int base) {
  if (colour < 0) {
    out.push_back('-');
  } else {
    out.append(std::to_string(base + colour));
  }
}

}  // namespace

TestTerminal::TestTerminal(int rows, int columns, AmbiguousWidth ambiguous)
    : rows_(rows), columns_(columns), ambiguous_(ambiguous), cells_(static_cast<std::size_t>(rows * columns)) {}

// Narrow: ASCII, half-width katakana and other narrow forms.  Everything
// else beyond Latin-1's controls that is not wide is taken as ambiguous: a
// terminal may draw it either way.
int TestTerminal::width_of(char32_t character) const {
  // U+3042 lies in a wide range and takes 2 columns. U+2500 passes both tests, so its width
  // follows the terminal's setting.
  if (in(wide, sizeof wide / sizeof wide[0], character)) return 2;
  if (character < 0xA1 || (character >= 0xFF61 && character <= 0xFFDC)) return 1;
  return ambiguous_ == AmbiguousWidth::wide ? 2 : 1;
}

// Clears a cell together with the other half of a wide character it belongs to, so that no lone
// half stays behind. The cells keep their colours; callers set new ones afterwards.
void TestTerminal::blank(int row, int column) {
  Cell& cell = at(row, column);
  if (cell.width == 2 && column < columns_) at(row, column + 1) = Cell{" ", 1, cell.foreground, cell.background};
  if (cell.text.empty() && column > 1) {
    Cell& left = at(row, column - 1);
    left = Cell{" ", 1, left.foreground, left.background};
  }
  cell = Cell{" ", 1, cell.foreground, cell.background};
}

// The column stays as it is. On the bottom row the top row is dropped and a blank one in default
// colours is appended.
void TestTerminal::line_feed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + columns_);
  cells_.resize(static_cast<std::size_t>(rows_ * columns_));
}

void TestTerminal::put(char32_t character, const std::string& utf8) {
  int width = width_of(character);
  // With 80 columns, a wide character at column 80 would need column 81, so it moves to the next
  // line; at column 79 it just fits.
  if (wrap_pending_ || column_ + width - 1 > columns_) {
    wrap_pending_ = false;
    column_ = 1;
    line_feed();
  }
  // Old contents go first: the new character may cover only half of a wide one, whose other half
  // must not remain.
  for (int part = 0; part < width; ++part) blank(row_, column_ + part);
  at(row_, column_) = Cell{utf8, width, foreground_, background_};
  if (width == 2) at(row_, column_ + 1) = Cell{"", 0, foreground_, background_};
  column_ += width;
  if (column_ > columns_) {
    // The cursor waits in the last column and wraps only when another character comes, so filling
    // the bottom right cell does not scroll the screen.
    column_ = columns_;
    wrap_pending_ = true;
  }
}

void TestTerminal::run_sequence(char private_marker, const std::vector<int>& parameters, char final_byte) {
  auto parameter = [&](std::size_t index) { return index < parameters.size() ? parameters[index] : 0; };
  // Missing parameters read as 0 and are raised to 1 here, so a bare "H" sequence moves to row 1,
  // column 1; values past the edge stop at the edge.
  auto clamp = [](int value, int limit) { return value < 1 ? 1 : value > limit ? limit : value; };
  if (private_marker == '?' && parameter(0) == 25) {
    if (final_byte == 'h') cursor_visible_ = true;
    if (final_byte == 'l') cursor_visible_ = false;
    return;
  }
  if (private_marker != 0) return;
  switch (final_byte) {
    case 'H':
      row_ = clamp(parameter(0), rows_);
      column_ = clamp(parameter(1), columns_);
      wrap_pending_ = false;
      break;
    case 'J':
      if (parameter(0) == 2) {
        // Erasing takes the current background but the default foreground, and the cursor stays
        // where it is.
        for (Cell& cell : cells_) cell = Cell{" ", 1, -1, background_};
      }
      break;
    case 'K':
      for (int column = column_; column <= columns_; ++column) {
        blank(row_, column);
        // blank kept the cell's old colours, so the current background has to be set separately.
        at(row_, column).background = background_;
      }
      break;
    case 'm':
      // A sequence without parameters resets like code 0. Codes apply from left to right:
      // "0;31;44" resets, then sets foreground 1 and background 4.
      if (parameters.empty()) foreground_ = background_ = -1;
      for (int code : parameters) {
        if (code == 0) foreground_ = background_ = -1;
        if (code >= 30 && code <= 37) foreground_ = code - 30;
        if (code == 39) foreground_ = -1;
        if (code >= 40 && code <= 47) background_ = code - 40;
        if (code == 49) background_ = -1;
      }
      break;
    default: break;
  }
}

void TestTerminal::feed(std::string_view utf8) {
  // What the last feed left incomplete goes in front, so input may be split at any byte. Each
  // break below leaves `i` at the start of the unfinished item, which is kept for the next call.
  std::string input = partial_ + std::string(utf8);
  partial_.clear();
  std::size_t i = 0;
  while (i < input.size()) {
    auto byte = static_cast<unsigned char>(input[i]);
    if (byte == 0x1b) {
      if (i + 1 >= input.size()) break;
      if (input[i + 1] != '[') {
        i += 2;
        continue;
      }
      std::size_t end = i + 2;
      char marker = 0;
      std::vector<int> parameters;
      bool started = false;
      while (end < input.size()) {
        char c = input[end];
        if (c >= '0' && c <= '9') {
          if (!started) parameters.push_back(0);
          started = true;
          parameters.back() = parameters.back() * 10 + (c - '0');
        } else if (c == ';') {
          // A semicolon with no digits before it stands for a 0: ";5" gives 0 and 5, while "12;40"
          // gives 12 and 40.
          if (!started) parameters.push_back(0);
          started = false;
        } else if (c >= 0x3C && c <= 0x3F) {
          marker = c;
        } else {
          break;
        }
        ++end;
      }
      if (end >= input.size()) break;
      run_sequence(marker, parameters, input[end]);
      i = end + 1;
      continue;
    }
    if (byte < 0x20) {
      if (byte == '\n') line_feed();
      if (byte == '\r') column_ = 1;
      if (byte == '\b' && column_ > 1) --column_;
      // Moving the cursor by a control character cancels the pending wrap; otherwise the next
      // character would start one line too low.
      if (byte == '\n' || byte == '\r' || byte == '\b') wrap_pending_ = false;
      ++i;
      continue;
    }
    std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (i + length > input.size()) break;
    // The mask keeps the payload bits of the lead byte: for E3 81 82 the length is 3, the mask
    // 0x0F, and the value grows from 3 to 0xC1 to 0x3042.
    char32_t character = length == 1 ? byte : static_cast<char32_t>(byte & (0x3F >> (length - 1)));
    for (std::size_t k = 1; k < length; ++k) {
      character = (character << 6) | static_cast<char32_t>(static_cast<unsigned char>(input[i + k]) & 0x3F);
    }
    put(character, input.substr(i, length));
    i += length;
  }
  partial_ = input.substr(i);
}

std::string TestTerminal::row_as_drawn(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) text += at(row, column).text;
  return text;
}

// Walks the cells of each row, collecting text and one colour pair per DOS column, then writes the
// text rows, the cursor and the colour runs in that order.
std::string TestTerminal::dos_dump(Colours colours_read) const {
  std::string out;
  // Per DOS column: its colours; the text per row.
  std::vector<std::vector<std::pair<int, int>>> colours(static_cast<std::size_t>(rows_));
  char label[64];
  for (int row = 1; row <= rows_; ++row) {
    std::string text;
    auto& row_colours = colours[static_cast<std::size_t>(row - 1)];
    for (int column = 1; column <= columns_;) {
      const Cell& cell = at(row, column);
      std::string cp932;
      utf8_to_cp932(cell.text, cp932, true);
      // A character takes as many DOS columns as it has bytes in cp932: 1 for "A", 2 for a kanji.
      int dos_width = cell.text.empty() ? 1 : static_cast<int>(cp932.size());
      if (cell.text.empty()) {
        text += misplaced;  // a right half without its left
      } else if (dos_width == 2 && cell.width == 1) {
        bool blank_after = column < columns_ && at(row, column + 1).text == " " &&
                           at(row, column + 1).foreground == cell.foreground &&
                           at(row, column + 1).background == cell.background;
        text += blank_after ? cell.text : misplaced;
      } else if (dos_width != cell.width) {
        text += misplaced;
      } else {
        text += cell.text;
      }
      int covered = cell.text.empty() ? 1 : dos_width;
      // If no blank follows, only one column is consumed, so the character in the next cell is
      // still read. A blank in other colours is consumed, although the text shows the mark.
      if (dos_width == 2 && cell.width == 1 && !(column < columns_ && at(row, column + 1).text == " ")) covered = 1;
      int foreground = cell.foreground, background = cell.background;
      if (colours_read == Colours::as_dos_defaults) {
        if (foreground == 7) foreground = -1;
        if (background == 0) background = -1;
      }
      for (int part = 0; part < covered; ++part) row_colours.emplace_back(foreground, background);
      column += covered;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::snprintf(label, sizeof label, "%2d|", row);
    out.append(label).append(text).push_back('\n');
  }
  std::snprintf(label, sizeof label, "%d,%d", row_, column_);
  out.append("cursor ").append(label).append(cursor_visible_ ? " shown\n" : " hidden\n");
  out.append("colours\n");
  for (int row = 1; row <= rows_; ++row) {
    const auto& row_colours = colours[static_cast<std::size_t>(row - 1)];
    std::string runs;
    std::size_t column = 0;
    while (column < row_colours.size()) {
      std::size_t last = column;
      while (last + 1 < row_colours.size() && row_colours[last + 1] == row_colours[column]) ++last;
      auto [foreground, background] = row_colours[column];
      // Runs with both colours at default are left out, and a row with no other runs gets no line.
      if (foreground >= 0 || background >= 0) {
        std::snprintf(label, sizeof label, " %zu-%zu ", column + 1, last + 1);
        runs.append(label);
        append_colour(runs, foreground, 30);
        runs.push_back('/');
        append_colour(runs, background, 40);
      }
      column = last + 1;
    }
    if (runs.empty()) continue;
    std::snprintf(label, sizeof label, "%2d:", row);
    out.append(label).append(runs).push_back('\n');
  }
  return out;
}
