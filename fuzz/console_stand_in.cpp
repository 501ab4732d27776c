// Stand-ins for the console primitives the viewer's location tracking
// draws with.  The real ones live beside the title texts, which are not
// plain ASCII; these write the same sequences into a string.
#include "console_stand_in.h"

#include <cstdio>

#include "core/console.h"

std::string console_stand_in_output;

namespace {

void append_format_number(const char* format, int first, int second = 0) {
  char bytes[32];
  int length = std::snprintf(bytes, sizeof bytes, format, 27, first, second);
  console_stand_in_output.append(bytes, static_cast<std::size_t>(length));
}

}  // namespace

void print_text(std::string_view text) { console_stand_in_output.append(text); }
void print_blanks(int count) {
  if (count > 0) console_stand_in_output.append(static_cast<std::size_t>(count), ' ');
}
void move_cursor(std::int16_t row, std::int16_t column) { append_format_number("%c[%d;%dH", row, column); }
void set_color(std::int16_t code) { append_format_number("%c[%dm", code); }
