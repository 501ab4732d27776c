// Macro templates: constant, ordered tables of macro lines.  A section is
// written by one walk from the first line to the last, in which the section
// may replace a line whole, leave it out, or write lines of its own first.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/fixed_text.h"

using MacroTemplate = std::span<const std::string_view>;

// The line about to be written.  Generated lines hold more than the 89 bytes
// of a template line only when a typed value is long; the buffer is large
// enough for the longest value any field can hold.
using MacroLineBuffer = FixedText<256>;

enum class LineAction { write, skip };

// Walks `lines`; for each index, `edit(index, buffer)` sees the template line
// in the buffer and may change it, and decides whether it is written.
template <class Edit>
void walk_template(MacroTemplate lines, Edit&& edit);

void write_macro_line(std::string_view text);  // macro_file.h

template <class Edit>
void walk_template(MacroTemplate lines, Edit&& edit) {
  MacroLineBuffer buffer;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    buffer.assign(lines[index]);
    if (edit(static_cast<int>(index), buffer) == LineAction::write) write_macro_line(buffer.view());
  }
}

// A walk without changes.
inline void write_template(MacroTemplate lines) {
  walk_template(lines, [](int, MacroLineBuffer&) { return LineAction::write; });
}
