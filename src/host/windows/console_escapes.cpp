// The escape sequences the program writes, carried out through the console
// API where the console does not take them itself: CSI with numbers and a
// final letter (cursor position and moves, erase, colours) and the cursor's
// visibility; anything else is dropped.
#include <string>
#include <vector>

#include "host/windows/console_text.h"

namespace {

// What has to last from one write to the next: the unfinished sequence, and the colours that 0, 39
// and 49 go back to.
struct EscapeState {
  std::string sequence;  // an unfinished sequence, kept for the next write
  WORD normal_attributes = 0;
  // Stays false until the first colour sequence, when the console's colours of that moment are
  // taken as the normal ones.
  bool normal_known = false;
};
EscapeState escape_state;

// Gives foreground bits only, without intensity; a background needs them shifted left by four. For
// example 3 (red and green) gives 4 | 2 = 6.
WORD colour_bits(int ansi) {
  // ANSI red, green, blue are bits 0, 1, 2; the console's are 2, 1, 0.
  WORD bits = 0;
  if (ansi & 1) bits |= FOREGROUND_RED;
  if (ansi & 2) bits |= FOREGROUND_GREEN;
  if (ansi & 4) bits |= FOREGROUND_BLUE;
  return bits;
}

void set_graphics(HANDLE handle, const std::vector<int>& numbers) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  // Must come before the attributes are changed below, or a colour set by the program would be
  // taken for the normal one.
  if (!escape_state.normal_known) {
    escape_state.normal_attributes = info.wAttributes;
    escape_state.normal_known = true;
  }
  WORD attributes = info.wAttributes;
  constexpr WORD foreground = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY;
  constexpr WORD background = BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE | BACKGROUND_INTENSITY;
  // The numbers work from left to right on the current colours, and a sequence without numbers
  // counts as 0. With 07h current, "1;31" gives 0Fh and then 0Ch: the colour bits are replaced,
  // the intensity stays. Numbers not listed change nothing.
  for (int number : numbers.empty() ? std::vector<int>{0} : numbers) {
    if (number == 0) {
      attributes = escape_state.normal_attributes;
    } else if (number == 1) {
      attributes |= FOREGROUND_INTENSITY;
    } else if (number == 7) {
      // Swaps the two halves, intensity included: 1Eh becomes E1h.
      attributes = static_cast<WORD>((attributes & ~(foreground | background)) | ((attributes & foreground) << 4) |
                                     ((attributes & background) >> 4));
    } else if (number == 39 || number == 49) {
      WORD part = number == 39 ? foreground : background;
      attributes = static_cast<WORD>((attributes & ~part) | (escape_state.normal_attributes & part));
    } else if (number >= 30 && number <= 37) {
      attributes = static_cast<WORD>((attributes & ~(foreground & ~FOREGROUND_INTENSITY)) | colour_bits(number - 30));
    } else if (number >= 40 && number <= 47) {
      attributes = static_cast<WORD>((attributes & ~(background & ~BACKGROUND_INTENSITY)) |
                                     (colour_bits(number - 40) << 4));
    }
  }
  SetConsoleTextAttribute(handle, attributes);
}

// Blanks a range of cells numbered row by row through the buffer, `end` not included. With 80
// columns and the cursor at X 5, Y 2 (cell 165), a line erase covers 165 to 239 for 0, 160 to 165
// for 1 and 160 to 239 for 2.
void erase(HANDLE handle, int how, bool whole_line_only) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  COORD start = info.dwCursorPosition;
  DWORD width = static_cast<DWORD>(info.dwSize.X);
  DWORD cursor = static_cast<DWORD>(start.Y) * width + static_cast<DWORD>(start.X);
  DWORD end = whole_line_only ? (static_cast<DWORD>(start.Y) + 1) * width
                              : static_cast<DWORD>(info.dwSize.Y) * width;
  DWORD first = cursor;
  if (how == 1 || how == 2) first = whole_line_only ? static_cast<DWORD>(start.Y) * width : 0;
  // One past the cursor, since its own cell is erased too.
  if (how == 1) end = cursor + 1;
  COORD from{static_cast<SHORT>(first % width), static_cast<SHORT>(first / width)};
  DWORD done;
  FillConsoleOutputCharacterW(handle, L' ', end - first, from, &done);
  FillConsoleOutputAttribute(handle, info.wAttributes, end - first, from, &done);
  if (how == 2 && !whole_line_only) SetConsoleCursorPosition(handle, COORD{0, 0});
}

void show_cursor(HANDLE handle, bool visible) {
  // Read first, so that setting the visibility leaves the cursor's size as it was.
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(handle, &cursor)) return;
  cursor.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(handle, &cursor);
}

// Needs a complete sequence of at least three bytes, as the caller's size check ensures.
void carry_out(HANDLE handle, std::string_view sequence) {
  // sequence: ESC [ parameters final
  char final = sequence.back();
  std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  char private_mark = 0;
  if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>')) {
    private_mark = parameters[0];
    parameters.remove_prefix(1);
  }
  std::vector<int> numbers;
  // -1 means no digit seen since the last separator, so an empty place becomes 0: ";5" gives 0 and
  // 5, while no parameters at all leave the list empty.
  int number = -1;
  for (char byte : parameters) {
    if (byte >= '0' && byte <= '9') {
      number = (number < 0 ? 0 : number) * 10 + (byte - '0');
      // Keeps a long run of digits from overflowing the int.
      if (number > 9999) number = 9999;
    } else if (byte == ';') {
      numbers.push_back(number < 0 ? 0 : number);
      number = -1;
    }
  }
  if (number >= 0 || !numbers.empty()) numbers.push_back(number < 0 ? 0 : number);
  // A missing number and a 0 both give the fallback, so a move without a number goes one cell.
  auto at = [&](std::size_t k, int fallback) { return k < numbers.size() && numbers[k] > 0 ? numbers[k] : fallback; };

  if (private_mark == '?' && at(0, 0) == 25 && (final == 'h' || final == 'l')) {
    show_cursor(handle, final == 'h');
    return;
  }
  if (private_mark == '>' && at(0, 0) == 5 && (final == 'h' || final == 'l')) {
    show_cursor(handle, final == 'l');  // the DOS console's own: 5h hides
    return;
  }
  // Other marked sequences stop here, or their final letter would be taken for the plain command.
  if (private_mark) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  SHORT x = info.dwCursorPosition.X, y = info.dwCursorPosition.Y;
  switch (final) {
    case 'H': case 'f':
      // The sequence has the row first and counts from 1, COORD has the column first and counts
      // from 0: "5;10" becomes X 9, Y 4.
      SetConsoleCursorPosition(handle, COORD{static_cast<SHORT>(at(1, 1) - 1), static_cast<SHORT>(at(0, 1) - 1)});
      break;
    case 'A': SetConsoleCursorPosition(handle, COORD{x, static_cast<SHORT>(y > at(0, 1) ? y - at(0, 1) : 0)}); break;
    case 'B': SetConsoleCursorPosition(handle, COORD{x, static_cast<SHORT>(y + at(0, 1))}); break;
    case 'C': SetConsoleCursorPosition(handle, COORD{static_cast<SHORT>(x + at(0, 1)), y}); break;
    case 'D': SetConsoleCursorPosition(handle, COORD{static_cast<SHORT>(x > at(0, 1) ? x - at(0, 1) : 0), y}); break;
    case 'J': erase(handle, numbers.empty() ? 0 : numbers[0], false); break;
    case 'K': erase(handle, numbers.empty() ? 0 : numbers[0], true); break;
    case 'm': set_graphics(handle, numbers); break;
    default: break;
  }
}

}  // namespace

// Writes plain text in stretches and gathers each sequence byte by byte, so one split between two
// writes is still carried out whole.
void write_through_console_api(HANDLE handle, std::string_view bytes) {
  std::string& sequence = escape_state.sequence;
  std::size_t text_start = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    char byte = bytes[k];
    if (sequence.empty()) {
      if (byte != '\x1b') continue;
      // The text before the ESC goes out first, while the old colours and cursor position still
      // hold.
      write_text(handle, bytes.substr(text_start, k - text_start));
      sequence.push_back(byte);
      continue;
    }
    sequence.push_back(byte);
    if (sequence.size() == 2 && byte != '[') {
      // The size check keeps the "[" itself, which lies in the same range, from being taken as the
      // final letter.
      sequence.clear();  // not a CSI sequence: ESC and its byte are dropped
    } else if (sequence.size() > 2 && static_cast<unsigned char>(byte) >= 0x40 &&
               static_cast<unsigned char>(byte) <= 0x7E) {
      carry_out(handle, sequence);
      sequence.clear();
    } else if (sequence.size() > 64) {
      sequence.clear();
    }
    // Bytes of a sequence are never text; this also skips the rest of one begun in an earlier
    // write.
    text_start = k + 1;
  }
  // With a sequence still open, the text before it is already written and the remainder waits in
  // `sequence`.
  if (sequence.empty()) write_text(handle, bytes.substr(text_start));
}

