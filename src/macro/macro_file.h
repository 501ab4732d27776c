// The macro file NIFTY.MAC, a DOS text file that the program flow holds
// open from the start section to the closing box.  Every section is begun
// by begin_macro_section and appended through write_macro_line; a section
// that cannot be written whole is taken back whole, so the file holds whole
// sections after any failure, and a run that ends early leaves the sections
// written so far.
//
// A section is written as a sequence of named pieces, constant tables of
// macro lines, each chosen by the answers; a line may carry placeholders,
// "{name}", each filled with the value of that name as the line is written,
// so that no line is ever found by its number.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "text/cp932.h"
#include "host/dos_text_file.h"

inline constexpr const char macro_file_name[] = "NIFTY.MAC";

// Creates the file afresh; the error screen ends the run when it cannot.
void open_macro_file(DosTextFile& macro);
// From here on a failure cuts the file back to what it holds now.
void begin_macro_section(DosTextFile& macro);
// Appends the text; a file that is not open takes nothing.  A write that
// fails ends the program with the error screen.
void write_macro_line(DosTextFile& macro, std::string_view text);
// Closes the file at the end of a run; a file that could not be written
// whole ends the program with the error screen.
void close_macro_file(DosTextFile& macro);

using MacroTemplate = std::span<const std::string_view>;

// A line as it is written.  Filled lines hold more than the 89 bytes of a
// template line only when a typed value is long; the buffer is large enough
// for the longest value any field can hold.
using MacroLineBuffer = FixedText<256>;

// The value of the placeholder "{name}".  A value goes into the line through
// append_macro_value (macro_value.h): typed text cannot break the line.
struct MacroField {
  std::string_view name;
  std::string_view value;
};
using MacroFields = std::initializer_list<MacroField>;

// Where the next placeholder of `line` opens, from `from` on (npos when
// none): a "{" that is a character of its own, not the second byte of a
// double-byte character (cp932 gives some a 7Bh).
constexpr std::size_t find_placeholder(std::string_view line, std::size_t from) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '{') return i;
    if (is_cp932_lead_byte(static_cast<unsigned char>(line[i]))) ++i;
  }
  return std::string_view::npos;
}

// Appends `lines` to the macro file, each placeholder filled.
void write_macro_lines(DosTextFile& macro, MacroTemplate lines, MacroFields fields = {});

// Whether every line fits the line buffer with `longest_value` bytes in each
// of its placeholders, every byte a double quote that becomes two, so that
// no value is ever cut or runs into the next line.
constexpr bool fits_line_buffer(MacroTemplate lines, std::size_t longest_value) {
  for (std::string_view line : lines) {
    std::size_t fixed = line.size();
    std::size_t placeholders = 0;
    for (std::size_t open = find_placeholder(line, 0); open != std::string_view::npos;
         open = find_placeholder(line, open)) {
      std::size_t close = line.find('}', open);
      if (close == std::string_view::npos) return false;
      fixed -= close + 1 - open;
      ++placeholders;
      open = close + 1;
    }
    if (fixed + placeholders * 2 * longest_value > MacroLineBuffer::max_length) return false;
  }
  return true;
}
