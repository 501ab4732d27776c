// Typed answers: words, numbers and whole lines, read a line at a time.
//
// A question that takes a word or a number first throws away what is left of
// the line an earlier question read from, then reads lines until it finds
// what it wants.  What follows the word or number on its line stays, to be
// thrown away by the next typed question.  Single keys are read after the
// last line taken and never see that rest.  That rest belongs to the one
// standard input, as the keyboard's buffer does.
#include <cstdint>
#include <string>

#include "host/keyboard.h"

namespace {

std::string line_buffer;        // the line taken last
std::size_t line_position = 0;  // what of it is not yet used
std::string answer;             // the word or line handed out last

bool is_blank(char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

void discard_rest_of_line() {
  line_buffer.clear();
  line_position = 0;
}

// Skips blanks and line ends, reading further lines as needed; false at the
// end of the input.
bool skip_to_next_text() {
  for (;;) {
    while (line_position < line_buffer.size() && is_blank(line_buffer[line_position])) ++line_position;
    if (line_position < line_buffer.size()) return true;
    if (!keyboard_read_line(line_buffer)) {
      discard_rest_of_line();
      return false;
    }
    line_position = 0;
  }
}

}  // namespace

bool read_word_text(std::string_view& word) {
  discard_rest_of_line();
  if (!skip_to_next_text()) return false;
  std::size_t start = line_position;
  while (line_position < line_buffer.size() && !is_blank(line_buffer[line_position])) ++line_position;
  answer.assign(line_buffer, start, line_position - start);
  word = answer;
  return true;
}

void read_number(std::int16_t& value, int limit) {
  discard_rest_of_line();
  if (!skip_to_next_text()) return;
  std::size_t position = line_position;
  std::size_t available = limit > 0 ? static_cast<std::size_t>(limit) : std::string::npos;
  std::size_t taken = 0;
  bool negative = false;
  if (line_buffer[position] == '+' || line_buffer[position] == '-') {
    negative = line_buffer[position] == '-';
    ++position;
    ++taken;
  }
  // Digits beyond the 16-bit range saturate at its ends.
  long long number = 0;
  std::size_t digits = 0;
  while (position < line_buffer.size() && taken < available && line_buffer[position] >= '0' &&
         line_buffer[position] <= '9') {
    if (number < 100000) number = number * 10 + (line_buffer[position] - '0');
    ++position;
    ++taken;
    ++digits;
  }
  line_position = position;
  if (digits == 0) return;  // not a number: the value stays
  if (negative) number = -number;
  if (number > INT16_MAX) number = INT16_MAX;
  if (number < INT16_MIN) number = INT16_MIN;
  value = static_cast<std::int16_t>(number);
}

bool read_line_text(std::string_view& line) {
  discard_rest_of_line();
  if (!keyboard_read_line(answer)) return false;
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  line = answer;
  return true;
}
