// UTF-8 logs: each character to its cp932 code by the table of every code
// point; an ill-formed sequence is one '?' for each of its bytes.
#include <algorithm>
#include <cstring>

#include "text/ascii_run.h"
#include "text/log_decoder_steps.h"
#include "text/log_decoder_tables.h"
#include "text/utf8_encoding.h"

namespace {

// One character from a byte of 80h on, by the one rule of a UTF-8
// sequence: beyond the Basic Multilingual Plane nothing cp932 holds.
inline LogDecodeStep step(const std::uint16_t* table, const unsigned char* input, std::size_t size, bool final,
                          char* output) {
  Utf8Sequence sequence = utf8_sequence_at({reinterpret_cast<const char*>(input), size});
  if (sequence.length < 0) return cut_sequence(final, output);
  if (sequence.length == 0) return invalid_byte(output);
  std::uint16_t code = sequence.code < 0x10000 ? table[sequence.code] : 0;
  return {static_cast<std::size_t>(sequence.length), put_cp932(code, output)};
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
