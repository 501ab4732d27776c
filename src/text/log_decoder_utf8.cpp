// UTF-8 logs: each character to its cp932 code by the table of every code
// point; an ill-formed sequence is one '?' for each of its bytes.
#include <algorithm>
#include <cstring>

#include "text/ascii_run.h"
#include "text/log_decoder_steps.h"
#include "text/log_decoder_tables.h"

namespace {

constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// One character from a byte of 80h on.
inline LogDecodeStep step(const std::uint16_t* table, const unsigned char* input, std::size_t size, bool final,
                          char* output) {
  unsigned char first = input[0];
  if (first >= 0xE0 && first <= 0xEF) [[likely]] {
    // Three bytes: the second's range keeps out overlong forms and
    // surrogates.
    unsigned char low = first == 0xE0 ? 0xA0 : 0x80, high = first == 0xED ? 0x9F : 0xBF;
    if (size < 2) return cut_sequence(final, output);
    if (input[1] < low || input[1] > high) return invalid_byte(output);
    if (size < 3) return cut_sequence(final, output);
    if (!is_continuation(input[2])) return invalid_byte(output);
    unsigned code_point = (first & 0x0Fu) << 12 | (input[1] & 0x3Fu) << 6 | (input[2] & 0x3Fu);
    return {3, put_cp932(table[code_point], output)};
  }
  if (first >= 0xC2 && first <= 0xDF) {
    if (size < 2) return cut_sequence(final, output);
    if (!is_continuation(input[1])) return invalid_byte(output);
    return {2, put_cp932(table[(first & 0x1Fu) << 6 | (input[1] & 0x3Fu)], output)};
  }
  if (first >= 0xF0 && first <= 0xF4) {
    // Beyond the Basic Multilingual Plane: nothing cp932 holds.
    unsigned char low = first == 0xF0 ? 0x90 : 0x80, high = first == 0xF4 ? 0x8F : 0xBF;
    if (size < 2) return cut_sequence(final, output);
    if (input[1] < low || input[1] > high) return invalid_byte(output);
    for (std::size_t i = 2; i < 4; ++i) {
      if (size <= i) return cut_sequence(final, output);
      if (!is_continuation(input[i])) return invalid_byte(output);
    }
    return {4, put_cp932(0, output)};
  }
  return invalid_byte(output);
}

}  // namespace

LogDecodeStep utf8_decode_step(const unsigned char* input, std::size_t size, bool final, char* output) {
  if (input[0] < 0x80) return pass_byte(input[0], output);
  return step(utf8_cp932_table(), input, size, final, output);
}

LogDecodeStep utf8_decode_block(const unsigned char* input, std::size_t size, bool final, char* output,
                                std::size_t capacity) {
  const std::uint16_t* table = nullptr;  // only looked up once a character needs it
  std::size_t position = 0, produced = 0;
  while (position < size) {
    if (input[position] < 0x80) {
      if (!copy_ascii_run(input, size, position, output, produced, capacity)) break;
      continue;
    }
    if (capacity - produced < log_decoder_max_output) break;
    if (!table) table = utf8_cp932_table();
    // Three-byte characters with a lead byte whose every continuation is
    // well-formed (all but E0h and EDh), one after another: kana, kanji and
    // full-width forms.
    while (position + 2 < size && capacity - produced >= log_decoder_max_output) {
      unsigned first = input[position], second = input[position + 1], third = input[position + 2];
      if ((first & 0xF0) != 0xE0 || first == 0xE0 || first == 0xED || ((second | third << 8) & 0xC0C0) != 0x8080) {
        break;
      }
      produced += put_cp932(table[(first & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F)], output + produced);
      position += 3;
    }
    if (position == size || input[position] < 0x80 || capacity - produced < log_decoder_max_output) continue;
    LogDecodeStep taken = step(table, input + position, size - position, final, output + produced);
    if (taken.consumed == 0) break;
    position += taken.consumed;
    produced += taken.produced;
  }
  return {position, produced};
}
