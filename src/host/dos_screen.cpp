#include "host/dos_screen.h"

#include "text/cp932.h"
#include "host/decimal_text.h"

namespace {

constexpr unsigned char escape = 0x1b;

// A row's number in the dump's margin, two columns wide.
void append_row_label(std::string& out, int row, char after) {
  if (row < 10) out.push_back(' ');
  out.append(decimal(row).view()).push_back(after);
}

// A colour as the dump shows it: the SGR code, or "-" for the default.
void append_colour(std::string& out, int colour, int base) {
  if (colour < 0) {
    out.push_back('-');
  } else {
    out.append(decimal(base + colour).view());
  }
}

}  // namespace

bool is_single_byte_character(unsigned char byte) { return byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF); }

bool DosCell::looks_like(const DosCell& other) const {
  if (background != other.background || width != other.width) return false;
  if (bytes[0] != other.bytes[0] || (width == 2 && bytes[1] != other.bytes[1])) return false;
  return foreground == other.foreground;
}

void DosScreen::reset() {
  for (auto& row : cells_) {
    for (DosCell& cell : row) cell = DosCell{};
  }
  row_ = column_ = 1;
  wrap_pending_ = false;
  below_last_row_ = false;
  cursor_visible_ = true;
  foreground_ = background_ = -1;
  state_ = State::text;
}

// The usual case first: the cursor inside its row, over cells that are no
// halves of another double-byte character.
inline void DosScreen::put(char lead, char trail, unsigned char width) {
  if (!wrap_pending_ && !below_last_row_ && column_ + width - 1 <= columns) {
    DosCell* cell = &cells_[row_ - 1][column_ - 1];
    bool whole = width == 1 ? cell->width == 1
                            : cell->width == 2 || (cell->width == 1 && cell[1].width == 1);
    if (whole) {
      *cell = DosCell{{lead, trail}, width, foreground_, background_};
      if (width == 2) cell[1] = DosCell{{0, 0}, 0, foreground_, background_};
      column_ += width;
      if (column_ > columns) {
        column_ = columns;
        wrap_pending_ = true;
      }
      return;
    }
  }
  put_anywhere(lead, trail, width);
}

// A run of ASCII text within the cursor's row, over single-byte cells,
// with the screen's state in locals; returns where it stopped.
const unsigned char* DosScreen::put_ascii_run(const unsigned char* at, const unsigned char* end) {
  if (wrap_pending_ || below_last_row_) {
    put(static_cast<char>(*at), 0, 1);
    return at + 1;
  }
  DosCell* row = cells_[row_ - 1];
  int column = column_;
  const signed char foreground = foreground_;
  const signed char background = background_;
  while (at < end && column <= columns) {
    unsigned char byte = *at;
    if (byte < 0x20 || byte >= 0x7F || row[column - 1].width != 1) break;
    DosCell& cell = row[column - 1];
    cell.bytes[0] = static_cast<char>(byte);
    cell.bytes[1] = 0;
    cell.foreground = foreground;
    cell.background = background;
    ++column;
    ++at;
  }
  if (column > columns) {
    column_ = columns;
    wrap_pending_ = true;
  } else {
    column_ = column;
    // Stopped at a half of a double-byte character: the general way.
    if (at < end && *at >= 0x20 && *at < 0x7F) {
      put(static_cast<char>(*at), 0, 1);
      ++at;
    }
  }
  return at;
}

void DosScreen::feed(std::string_view cp932) {
  // A long index pass writes tens of megabytes: text and whole sequences
  // take a direct way, and only what is cut between two calls goes byte by
  // byte through the states.
  const auto* at = reinterpret_cast<const unsigned char*>(cp932.data());
  const unsigned char* end = at + cp932.size();
  while (at < end) {
    unsigned char byte = *at;
    if (state_ == State::text) {
      if (byte >= 0x20 && byte < 0x7F) {
        at = put_ascii_run(at, end);
        continue;
      }
      if (byte == escape && end - at >= 3 && at[1] == '[' && whole_sequence(at, end)) continue;
      if (is_cp932_lead_byte(byte) && end - at >= 2 && is_cp932_trail_byte(at[1])) {
        put(static_cast<char>(byte), static_cast<char>(at[1]), 2);
        at += 2;
        continue;
      }
    }
    feed_byte(byte);
    ++at;
  }
}

// A sequence that is whole in the input, run at once; `at` moves past it.
// False (and `at` unchanged) when it goes on beyond the end.
bool DosScreen::whole_sequence(const unsigned char*& at, const unsigned char* end) {
  const unsigned char* scan = at + 2;
  start_sequence();
  while (scan < end) {
    unsigned char byte = *scan;
    if (byte >= 0x40 && byte <= 0x7E) {
      run_sequence(byte);
      at = scan + 1;
      return true;
    }
    if (!parameter_byte(byte) && (byte < 0x20 || byte > 0x7E || byte == escape)) {
      return false;  // not a plain sequence: the states decide
    }
    ++scan;
  }
  return false;
}

void DosScreen::start_sequence() {
  parameter_count_ = 0;
  parameter_started_ = false;
  private_marker_ = 0;
}

// The digits, separators and private marker of a sequence's parameters;
// false for any other byte.
bool DosScreen::parameter_byte(unsigned char byte) {
  if (byte >= '0' && byte <= '9') {
    if (!parameter_started_) {
      parameter_started_ = true;
      if (parameter_count_ < max_parameters) parameters_[parameter_count_++] = 0;
    }
    int& parameter = parameters_[parameter_count_ - 1];
    if (parameter < 10000) parameter = parameter * 10 + (byte - '0');
  } else if (byte == ';') {
    if (!parameter_started_ && parameter_count_ < max_parameters) parameters_[parameter_count_++] = 0;
    parameter_started_ = false;
  } else if (byte >= 0x3C && byte <= 0x3F) {
    private_marker_ = static_cast<char>(byte);
  } else {
    return false;
  }
  return true;
}

void DosScreen::feed_byte(unsigned char byte) {
  switch (state_) {
    case State::text: text_byte(byte); break;
    case State::lead_byte:
      state_ = State::text;
      if (is_cp932_trail_byte(byte)) {
        put(lead_, static_cast<char>(byte), 2);
      } else {
        // Not a double-byte character: the lead byte stands alone.
        put(lead_, 0, 1);
        text_byte(byte);
      }
      break;
    case State::escape:
      if (byte == '[') {
        state_ = State::sequence;
        start_sequence();
      } else {
        state_ = byte == escape ? State::escape : State::text;  // a two-byte sequence: nothing to do
      }
      break;
    case State::sequence: sequence_byte(byte); break;
  }
}

void DosScreen::text_byte(unsigned char byte) {
  switch (byte) {
    case escape: state_ = State::escape; return;
    case '\n': line_feed(); return;
    case '\r':
      column_ = 1;
      wrap_pending_ = false;
      return;
    case '\b':
      if (wrap_pending_) {
        wrap_pending_ = false;
      } else if (column_ > 1) {
        --column_;
      }
      return;
    case '\t':
      wrap_pending_ = false;
      column_ = (column_ - 1) / 8 * 8 + 9;
      if (column_ > columns) column_ = columns;
      return;
    default: break;
  }
  if (byte < 0x20 || byte == 0x7F) return;  // other control bytes show nothing
  if (is_cp932_lead_byte(byte)) {
    lead_ = static_cast<char>(byte);
    state_ = State::lead_byte;
    return;
  }
  put(static_cast<char>(byte), 0, 1);
}

void DosScreen::sequence_byte(unsigned char byte) {
  if (parameter_byte(byte)) {
    // taken into the parameters
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::text;
    run_sequence(byte);
  } else if (byte == escape) {
    state_ = State::escape;  // a sequence cut off by another
  } else if (byte < 0x20 || byte > 0x7E) {
    state_ = State::text;  // not a sequence after all
    text_byte(byte);
  }
  // intermediate bytes (20h to 2Fh) are passed over
}

// Only what the console primitives write is carried out: the cursor's
// place, clearing the screen, erasing the rest of the row, colours and the
// DOS console's own private sequence for the cursor's visibility.  Any other
// sequence (the log's text reaches the screen with its control bytes made
// harmless, so none comes from there) draws nothing.
void DosScreen::run_sequence(unsigned char final_byte) {
  int first = parameter_count_ > 0 ? parameters_[0] : 0;
  int second = parameter_count_ > 1 ? parameters_[1] : 0;
  auto clamp = [](int value, int limit) { return value < 1 ? 1 : value > limit ? limit : value; };
  if (private_marker_ != 0) {
    if (private_marker_ == '>' && first == 5 && (final_byte == 'h' || final_byte == 'l')) {
      cursor_visible_ = final_byte == 'l';  // 5h hides it
    }
    return;
  }
  switch (final_byte) {
    case 'H':
      row_ = clamp(first, rows);
      column_ = clamp(second, columns);
      wrap_pending_ = false;
      below_last_row_ = false;
      break;
    case 'J':
      if (first != 2) break;
      for (int row = 1; row <= rows; ++row) erase(row, 1, columns);
      row_ = column_ = 1;  // as the DOS console did
      wrap_pending_ = false;
      below_last_row_ = false;
      break;
    case 'K':
      if (first != 0 || below_last_row_) break;
      if (wrap_pending_) {
        // The DOS cursor already stood on the next row.
        if (row_ < rows) erase(row_ + 1, 1, columns);
      } else {
        erase(row_, column_, columns);
      }
      break;
    case 'm': select_graphic_rendition(); break;
    default: break;  // not written by this program
  }
}

void DosScreen::select_graphic_rendition() {
  for (int i = 0; i < parameter_count_; ++i) {
    int code = parameters_[i];
    if (code == 0) {
      foreground_ = background_ = -1;
    } else if (code >= 30 && code <= 37) {
      foreground_ = static_cast<signed char>(code - 30);
    } else if (code >= 40 && code <= 47) {
      background_ = static_cast<signed char>(code - 40);
    }
  }
}

// A cell about to be written may be half of a double-byte character: the
// other half is left blank.
void DosScreen::break_double_byte_at(int row, int column) {
  DosCell& target = cells_[row - 1][column - 1];
  if (target.width == 0 && column > 1) {
    DosCell& left = cells_[row - 1][column - 2];
    left.bytes[0] = ' ';
    left.width = 1;
  } else if (target.width == 2 && column < columns) {
    DosCell& right = cells_[row - 1][column];
    right.bytes[0] = ' ';
    right.width = 1;
  }
  target.bytes[0] = ' ';
  target.width = 1;
}

void DosScreen::put_anywhere(char lead, char trail, unsigned char width) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    line_feed();
  }
  if (width == 2 && column_ == columns && !below_last_row_) line_feed();  // goes whole to the next row
  if (below_last_row_) return;  // the screen does not scroll: the text is dropped
  for (int part = 0; part < width; ++part) {
    if (cells_[row_ - 1][column_ - 1 + part].width != 1) break_double_byte_at(row_, column_ + part);
  }
  DosCell& cell = cells_[row_ - 1][column_ - 1];
  cell.bytes[0] = lead;
  cell.bytes[1] = trail;
  cell.width = width;
  cell.foreground = foreground_;
  cell.background = background_;
  if (width == 2) {
    DosCell& right = cells_[row_ - 1][column_];
    right.bytes[0] = 0;
    right.width = 0;
    right.foreground = foreground_;
    right.background = background_;
  }
  column_ += width;
  if (column_ > columns) {
    column_ = columns;
    wrap_pending_ = true;
  }
}

void DosScreen::line_feed() {
  column_ = 1;
  wrap_pending_ = false;
  if (row_ < rows) {
    ++row_;
  } else {
    below_last_row_ = true;
  }
}

void DosScreen::erase(int row, int first_column, int last_column) {
  if (first_column > 1) break_double_byte_at(row, first_column);
  if (last_column < columns) break_double_byte_at(row, last_column);
  for (int column = first_column; column <= last_column; ++column) {
    DosCell& cell = cells_[row - 1][column - 1];
    cell = DosCell{};
    cell.background = background_;  // erased in the background colour in force
  }
}

std::string DosScreen::dump() const {
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    append_row_label(out, row, '|');
    int end = columns;
    while (end > 0 && cell(row, end).is_blank()) --end;
    for (int column = 1; column <= end; ++column) {
      const DosCell& here = cell(row, column);
      if (here.width == 0) continue;
      if (here.width == 1 && !is_single_byte_character(static_cast<unsigned char>(here.bytes[0]))) {
        out.push_back('?');
      } else {
        out.append(here.bytes, here.width);
      }
    }
    out.push_back('\n');
  }
  out.append("cursor ").append(decimal(row_).view()).append(",").append(decimal(column_).view());
  out.append(cursor_visible_ ? " shown\n" : " hidden\n");
  out.append("colours\n");
  for (int row = 1; row <= rows; ++row) {
    std::string runs;
    int column = 1;
    while (column <= columns) {
      const DosCell& first = cell(row, column);
      int foreground = first.foreground;
      int last = column;
      while (last < columns) {
        const DosCell& next = cell(row, last + 1);
        if (next.background != first.background || next.foreground != foreground) break;
        ++last;
      }
      if (foreground >= 0 || first.background >= 0) {
        runs.append(" ").append(decimal(column).view()).append("-").append(decimal(last).view()).append(" ");
        append_colour(runs, foreground, 30);
        runs.push_back('/');
        append_colour(runs, first.background, 40);
      }
      column = last + 1;
    }
    if (runs.empty()) continue;
    append_row_label(out, row, ':');
    out.append(runs).push_back('\n');
  }
  return out;
}
