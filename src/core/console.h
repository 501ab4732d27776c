// The console primitives every screen is drawn with, and the answers read
// from the keyboard.  Output is collected and brought to the terminal when
// the program next waits for input, runs a child or ends; on a terminal,
// long work in between is also painted at most 30 times a second (see
// host/console_output.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "host/decimal_text.h"
#include "host/keyboard.h"

// The C library's printf formats (%zu included), also where the compiler's
// default would be those of the Windows runtime.
#ifdef __MINGW32__
#define TOBI482_PRINTF_FORMAT gnu_printf
#else
#define TOBI482_PRINTF_FORMAT printf
#endif

// Raw text, cp932, exactly as given.
void print_text(std::string_view text);
// printf-style text; the format and its arguments are cp932.
void print_format(const char* format, ...) __attribute__((format(TOBI482_PRINTF_FORMAT, 1, 2)));
// `count` ASCII blanks.
void print_blanks(int count);
// `text` right-aligned in a field of `width` bytes, as printf's "%*s" does.
void print_right_aligned(std::string_view text, int width);

void move_cursor(std::int16_t row, std::int16_t column);
void set_color(std::int16_t code);
void clear_screen();
// Blanks the rest of the cursor's row in the colours in force (ESC "[K").
void clear_to_end_of_row();
void cursor_hide();
void cursor_show();
void console_mode_reset();

// Console output put together first and written in one piece: the same bytes
// as the calls of the same names one after another, for output written by
// the thousand (the index pass writes a counter for every page of the log).
// It holds whatever is put in it; printing empties it and keeps its room
// for the next piece.
class ConsoleBatch {
 public:
  ConsoleBatch& text(std::string_view text) {
    bytes_.append(text);
    return *this;
  }
  // As decimal() writes it.
  ConsoleBatch& number(int value) { return text(decimal(value).view()); }
  ConsoleBatch& move_cursor(std::int16_t row, std::int16_t column);
  ConsoleBatch& set_color(std::int16_t code);
  // Writes what was put together and empties the batch.
  void print();
  std::string_view view() const { return bytes_; }

 private:
  std::string bytes_;
};

// One key, without echo and without Enter: a byte 0 to 255.  A key that
// sends two bytes on a PC keyboard (0, then a scan code) gives them on two
// calls.  At the end of the input the program ends: normal colours, the
// cursor shown, a line end, then status 1 and a line on standard error.
int read_key();

// Typed answers into fields (see host/typed_answers.cpp for the exact
// rules; read_number is declared with them in host/keyboard.h).
template <std::size_t Capacity>
void read_word(FixedText<Capacity>& field);
template <std::size_t Capacity>
void read_line(FixedText<Capacity>& field);

// The kana equivalents: with kana lock on, the keys 1, 2, 3 and E give these
// half-width katakana bytes.  `kana_keys` lists the ones a prompt accepts;
// the key is turned into its plain character when it is one of them.
namespace kana {
constexpr unsigned char one = 0xC7;    // ﾇ
constexpr unsigned char two = 0xCC;    // ﾌ
constexpr unsigned char three = 0xB1;  // ｱ
constexpr unsigned char e = 0xB2;      // ｲ
}  // namespace kana
int convert_kana_key(int key, std::string_view kana_keys);

template <std::size_t Capacity>
void read_word(FixedText<Capacity>& field) {
  std::string_view word;
  if (read_word_text(word)) field.assign(word);
}

template <std::size_t Capacity>
void read_line(FixedText<Capacity>& field) {
  std::string_view line;
  if (read_line_text(line)) field.assign(line);
}
