#include "core/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/program_end.h"
#include "host/console_output.h"
#include "host/keyboard.h"

void print_text(std::string_view text) { output_bytes(text); }

void print_format(const char* format, ...) {
  char small[512];
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  va_copy(copy, arguments);
  int length = std::vsnprintf(small, sizeof small, format, arguments);
  va_end(arguments);
  if (length < 0) {
    va_end(copy);
    return;
  }
  if (static_cast<std::size_t>(length) < sizeof small) {
    output_bytes({small, static_cast<std::size_t>(length)});
  } else {
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, copy);
    large.resize(static_cast<std::size_t>(length));
    output_bytes(large);
  }
  va_end(copy);
}

void print_blanks(int count) {
  static constexpr std::string_view blanks =
      "                                                                                ";
  while (count > 0) {
    int piece = count < static_cast<int>(blanks.size()) ? count : static_cast<int>(blanks.size());
    output_bytes(blanks.substr(0, static_cast<std::size_t>(piece)));
    count -= piece;
  }
}

ConsoleBatch& ConsoleBatch::move_cursor(std::int16_t row, std::int16_t column) {
  return text("\x1b[").number(row).text(";").number(column).text("H");
}

ConsoleBatch& ConsoleBatch::set_color(std::int16_t code) { return text("\x1b[").number(code).text("m"); }

void ConsoleBatch::print() {
  output_bytes(bytes_);
  bytes_.clear();
}

void move_cursor(std::int16_t row, std::int16_t column) { ConsoleBatch().move_cursor(row, column).print(); }

void set_color(std::int16_t code) { ConsoleBatch().set_color(code).print(); }

// What these sequences mean on a terminal of today (the cursor home after a
// clear, as on the DOS console; the private sequences for the cursor's
// visibility) is the console output's business: it keeps the DOS screen.
void clear_screen() { print_text("\x1b[2J"); }

void cursor_hide() { print_text("\x1b[>5h"); }

void cursor_show() { print_text("\x1b[>5l"); }

void clear_to_end_of_row() { print_text("\x1b[K"); }

void console_mode_reset() { print_text("\x1b[>3l"); }

void print_right_aligned(std::string_view text, int width) {
  print_blanks(width - static_cast<int>(text.size()));
  print_text(text);
}

namespace {

// The reason given at the end of the input, as cp932 bytes: this file keeps
// to ASCII literals, so that the fuzz targets, which clang builds without
// a cp932 execution character set, can link it.
constexpr std::string_view end_of_input_reason =
    "tobi482: \x83\x4c\x81\x5b\x93\xfc\x97\xcd\x82\xaa\x8f\x49\x82\xed\x82\xc1\x82\xbd\x82\xcc\x82\xc5\x81\x41"
    "\x82\xb1\x82\xb1\x82\xc5\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x81\x42";
#if !defined(__clang__)
static_assert(end_of_input_reason == "tobi482: キー入力が終わったので、ここで終了します。");
#endif

// Nobody is left to answer: the program ends on a clean line and says why.
[[noreturn]] void end_at_end_of_input() {
  set_color(0);
  cursor_show();
  print_text("\n");
  end_program(1, end_of_input_reason);
}

}  // namespace

int read_key() {
  int key = keyboard_read_key();
  if (key < 0) end_at_end_of_input();
  return key;
}

int convert_kana_key(int key, std::string_view kana_keys) {
  for (char listed : kana_keys) {
    auto kana_byte = static_cast<unsigned char>(listed);
    if (key != kana_byte) continue;
    switch (kana_byte) {
      case kana::one: return '1';
      case kana::two: return '2';
      case kana::three: return '3';
      case kana::e: return 'E';
      default: break;
    }
  }
  return key;
}
