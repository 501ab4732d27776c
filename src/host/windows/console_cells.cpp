#include "host/console_cells.h"

#include <string>
#include <string_view>
#include <windows.h>

#include "host/console_io.h"
#include "text/cp932.h"
#include "text/cp932_characters.h"
#include "host/windows/console_state.h"
#include "host/windows/console_text.h"

namespace {

// ANSI red, green, blue are bits 0, 1, 2 of a palette index; the console's
// are 2, 1, 0.
WORD colour_bits(int palette) {
  WORD bits = 0;
  if (palette & 1) bits |= FOREGROUND_RED;
  if (palette & 2) bits |= FOREGROUND_GREEN;
  if (palette & 4) bits |= FOREGROUND_BLUE;
  return bits;
}

// A cell's colours from the DOS palette, never the console's own: the
// normal colours are light grey on black, as DOS showed them, and no
// colour carries the intensity bit.
WORD attributes_of(const DosCell& cell) {
  WORD foreground = colour_bits(cell.foreground < 0 ? 7 : cell.foreground);
  WORD background = colour_bits(cell.background < 0 ? 0 : cell.background);
  return static_cast<WORD>(foreground | (background << 4));
}

constexpr WORD dos_normal_colours = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

void append_utf16(char32_t code, std::wstring& wide) {
  if (code < 0x10000) {
    wide.push_back(static_cast<wchar_t>(code));
  } else {
    code -= 0x10000;
    wide.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
    wide.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
  }
}

// cp932 text as the console's UTF-16, each character from the table (one
// that the conversion refuses as U+FFFD).
std::wstring wide_of(std::string_view cp932) {
  std::wstring wide;
  for (std::size_t at = 0; at < cp932.size();) {
    bool pair = is_cp932_lead_byte(static_cast<unsigned char>(cp932[at])) && at + 1 < cp932.size();
    std::size_t width = pair ? 2 : 1;
    Cp932Entry entry = cp932_character(cp932.substr(at, width));
    append_utf16(entry == no_character ? U'\uFFFD' : code_point_of(entry), wide);
    at += width;
  }
  return wide;
}

COORD place(int row, int column) { return COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)}; }

// cp932 text in one colour from a place on the screen (rows and columns
// from 1), every character in its DOS column whatever the console's own
// advance: its cells are first made blank in the colours, then each run of
// single-byte characters is written at its start and each double-byte
// character at its own column.  A console that keeps a full-width
// character in one cell (wine's, a legacy console under a code page other
// than 932) leaves the second blank; an ambiguous character drawn narrow
// does the same.  Nothing here moves the console's cursor or scrolls it.
void write_at(HANDLE handle, int row, int column, WORD attributes, std::string_view cp932) {
  DWORD done;
  auto cells = static_cast<DWORD>(cp932.size());  // a character's bytes are its columns
  FillConsoleOutputAttribute(handle, attributes, cells, place(row, column), &done);
  FillConsoleOutputCharacterW(handle, L' ', cells, place(row, column), &done);
  std::size_t piece_start = 0;
  auto write_piece = [&](std::size_t end) {
    if (end == piece_start) return;
    std::wstring wide = wide_of(cp932.substr(piece_start, end - piece_start));
    WriteConsoleOutputCharacterW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                                 place(row, column + static_cast<int>(piece_start)), &done);
    piece_start = end;
  };
  for (std::size_t at = 0; at < cp932.size();) {
    if (is_cp932_lead_byte(static_cast<unsigned char>(cp932[at])) && at + 1 < cp932.size()) {
      write_piece(at);
      write_piece(at + 2);
      at += 2;
    } else {
      ++at;
    }
  }
  write_piece(cp932.size());
}

// The whole buffer blank in the DOS screen's normal colours, black.
void clear_console(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done;
  FillConsoleOutputCharacterW(handle, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(handle, dos_normal_colours, cells, COORD{0, 0}, &done);
  SetConsoleCursorPosition(handle, COORD{0, 0});
}

// A cell's text: a byte that stands alone without being a character of
// one byte is shown as "?".
std::string_view text_of(const DosCell& cell) {
  if (cell.width == 1 && !is_single_byte_character(static_cast<unsigned char>(cell.bytes[0]))) return "?";
  return {cell.bytes, cell.width};
}

// The changed part of a row, from its first changed cell to its last, in
// runs of one colour.
void paint_row(CellConsole& console, HANDLE handle, const DosScreen& screen, int row) {
  DosCell* shown = console.shown[row - 1];
  int first = 0, last = 0;
  for (int column = 1; column <= DosScreen::columns; ++column) {
    if (screen.cell(row, column).looks_like(shown[column - 1])) continue;
    if (first == 0) first = column;
    last = column;
  }
  if (first == 0) return;
  if (screen.cell(row, first).width == 0 && first > 1) --first;
  if (screen.cell(row, last).width == 2 && last < DosScreen::columns) ++last;
  std::string run;
  int run_column = first;
  WORD run_attributes = 0;
  auto flush_run = [&] {
    if (!run.empty()) write_at(handle, row, run_column, run_attributes, run);
    run.clear();
  };
  for (int column = first; column <= last;) {
    const DosCell& cell = screen.cell(row, column);
    if (cell.width == 0) {  // a right half without its left: cannot be
      ++column;
      continue;
    }
    WORD attributes = attributes_of(cell);
    if (run.empty() || attributes != run_attributes) {
      flush_run();
      run_column = column;
      run_attributes = attributes;
    }
    run.append(text_of(cell));
    shown[column - 1] = cell;
    if (cell.width == 2) shown[column] = DosCell{{0, 0}, 0, cell.foreground, cell.background};
    column += cell.width;
  }
  flush_run();
}

}  // namespace

bool output_painted_from_cells() {
  return !console_takes_escape_sequences() && is_console(handle_of(standard_output));
}

void paint_cells(CellConsole& console, const DosScreen& screen, TerminalSize size) {
  HANDLE handle = handle_of(standard_output);
  if (console.own_colours < 0) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    console.own_colours = GetConsoleScreenBufferInfo(handle, &info) ? info.wAttributes : dos_normal_colours;
  }
  if (size.columns < DosScreen::columns || size.rows < ScreenPainter::minimum_rows) {
    console.shown_valid = false;
    if (size.rows == console.notice_size.rows && size.columns == console.notice_size.columns) return;
    console.notice_size = size;
    clear_console(handle);
    write_at(handle, 1, 1, dos_normal_colours, size_notice(size));
    return;
  }
  if (!console.shown_valid) {
    clear_console(handle);
    for (auto& row : console.shown) {
      for (DosCell& cell : row) cell = DosCell{};
    }
    console.shown_valid = true;
    console.notice_size = {0, 0};
  }
  int visible_rows = size.rows < DosScreen::rows ? size.rows : DosScreen::rows;
  for (int row = 1; row <= visible_rows; ++row) paint_row(console, handle, screen, row);
  int cursor_row = screen.cursor_row() < visible_rows ? screen.cursor_row() : visible_rows;
  SetConsoleCursorPosition(handle, place(cursor_row, screen.cursor_column()));
  CONSOLE_CURSOR_INFO cursor;
  if (GetConsoleCursorInfo(handle, &cursor)) {
    cursor.bVisible = screen.cursor_visible() ? TRUE : FALSE;
    SetConsoleCursorInfo(handle, &cursor);
  }
  // What a child process or the console's own echo prints comes in the
  // console's own colours.
  SetConsoleTextAttribute(handle, static_cast<WORD>(console.own_colours));
}
