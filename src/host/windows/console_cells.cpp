#include "host/console_cells.h"

#include <string>
#include <string_view>
#include <windows.h>

#include "host/console_io.h"
#include "text/cp932.h"
#include "text/cp932_characters.h"
#include "host/east_asian_width.h"
#include "host/windows/console_state.h"
#include "host/windows/console_text.h"

namespace {

constexpr WORD foreground_bits = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
constexpr WORD background_bits = BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE;

// ANSI red, green, blue are bits 0, 1, 2 of a palette index; the console's
// are 2, 1, 0.
WORD colour_bits(int palette) {
  WORD bits = 0;
  if (palette & 1) bits |= FOREGROUND_RED;
  if (palette & 2) bits |= FOREGROUND_GREEN;
  if (palette & 4) bits |= FOREGROUND_BLUE;
  return bits;
}

// A cell's colours: the console's own where the cell has the default, its
// intensity kept.
WORD attributes_of(const CellConsole& console, const DosCell& cell) {
  auto attributes = static_cast<WORD>(console.normal_colours);
  if (cell.foreground >= 0) attributes = static_cast<WORD>((attributes & ~foreground_bits) | colour_bits(cell.foreground));
  if (cell.background >= 0) {
    attributes = static_cast<WORD>((attributes & ~background_bits) | (colour_bits(cell.background) << 4));
  }
  return attributes;
}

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

// Text in the colours given, from a place on the screen (rows and columns
// from 1): as it is under code page 932, else as UTF-16.
void write_at(HANDLE handle, int row, int column, WORD attributes, std::string_view cp932, ConsoleCodeset codeset) {
  SetConsoleCursorPosition(handle, COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)});
  SetConsoleTextAttribute(handle, attributes);
  DWORD written;
  if (codeset == ConsoleCodeset::utf8) {
    std::wstring wide = wide_of(cp932);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(handle, cp932.data(), static_cast<DWORD>(cp932.size()), &written, nullptr);
  }
}

// The whole buffer blank in the console's colours, the cursor home.
void clear_console(HANDLE handle, WORD attributes) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done;
  FillConsoleOutputCharacterW(handle, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(handle, attributes, cells, COORD{0, 0}, &done);
  SetConsoleCursorPosition(handle, COORD{0, 0});
}

// A cell's text: a byte that stands alone without being a character of
// one byte is shown as "?".
std::string_view text_of(const DosCell& cell) {
  if (cell.width == 1 && !is_single_byte_character(static_cast<unsigned char>(cell.bytes[0]))) return "?";
  return {cell.bytes, cell.width};
}

// A double-byte character that some consoles draw one column wide.
bool uncertain(const DosCell& cell) {
  if (cell.width != 2) return false;
  Cp932Entry entry = cp932_character({cell.bytes, 2});
  return entry == no_character || (entry & more_characters) || !is_always_wide(code_point_of(entry));
}

// The changed part of a row, from its first changed cell to its last, in
// runs of one colour; an uncertain character is written over two blanks.
void paint_row(CellConsole& console, HANDLE handle, const DosScreen& screen, int row, ConsoleCodeset codeset) {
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
    if (!run.empty()) write_at(handle, row, run_column, run_attributes, run, codeset);
    run.clear();
  };
  for (int column = first; column <= last;) {
    const DosCell& cell = screen.cell(row, column);
    if (cell.width == 0) {  // a right half without its left: cannot be
      ++column;
      continue;
    }
    WORD attributes = attributes_of(console, cell);
    if (run.empty() || attributes != run_attributes || uncertain(cell)) {
      flush_run();
      run_column = column;
      run_attributes = attributes;
    }
    if (uncertain(cell)) {
      write_at(handle, row, column, attributes, "  ", codeset);
      write_at(handle, row, column, attributes, text_of(cell), codeset);
    } else {
      run.append(text_of(cell));
    }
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

void paint_cells(CellConsole& console, const DosScreen& screen, TerminalSize size, ConsoleCodeset codeset) {
  HANDLE handle = handle_of(standard_output);
  if (console.normal_colours < 0) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    console.normal_colours = GetConsoleScreenBufferInfo(handle, &info) ? info.wAttributes : foreground_bits;
  }
  auto normal = static_cast<WORD>(console.normal_colours);
  if (size.columns < DosScreen::columns || size.rows < ScreenPainter::minimum_rows) {
    console.shown_valid = false;
    if (size.rows == console.notice_size.rows && size.columns == console.notice_size.columns) return;
    console.notice_size = size;
    clear_console(handle, normal);
    write_at(handle, 1, 1, normal, size_notice(size), codeset);
    return;
  }
  if (!console.shown_valid) {
    clear_console(handle, normal);
    for (auto& row : console.shown) {
      for (DosCell& cell : row) cell = DosCell{};
    }
    console.shown_valid = true;
    console.notice_size = {0, 0};
  }
  int visible_rows = size.rows < DosScreen::rows ? size.rows : DosScreen::rows;
  for (int row = 1; row <= visible_rows; ++row) paint_row(console, handle, screen, row, codeset);
  int cursor_row = screen.cursor_row() < visible_rows ? screen.cursor_row() : visible_rows;
  SetConsoleCursorPosition(handle, COORD{static_cast<SHORT>(screen.cursor_column() - 1), static_cast<SHORT>(cursor_row - 1)});
  CONSOLE_CURSOR_INFO cursor;
  if (GetConsoleCursorInfo(handle, &cursor)) {
    cursor.bVisible = screen.cursor_visible() ? TRUE : FALSE;
    SetConsoleCursorInfo(handle, &cursor);
  }
  // What a child process or the console's own echo prints comes in its
  // normal colours.
  SetConsoleTextAttribute(handle, normal);
}
