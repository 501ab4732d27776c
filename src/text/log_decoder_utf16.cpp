// UTF-16 logs, little- or big-endian: each unit to its cp932 code by the
// table of every code point that UTF-8 logs use; a surrogate pair is a
// character beyond U+FFFF (〓), an unpaired surrogate one '?' for each of
// its two bytes, and a last byte without its partner one '?'.
#include "text/log_decoder_steps.h"
#include "text/log_decoder_tables.h"

namespace {

constexpr bool is_high_surrogate(unsigned unit) { return (unit & 0xFC00) == 0xD800; }
constexpr bool is_low_surrogate(unsigned unit) { return (unit & 0xFC00) == 0xDC00; }

inline unsigned unit_at(bool big_endian, const unsigned char* bytes) {
  return big_endian ? bytes[0] << 8 | bytes[1] : bytes[1] << 8 | bytes[0];
}

inline LogDecodeStep unpaired(char* output) {
  output[0] = output[1] = '?';
  return {2, 2};
}

// One character at `input`, of at least two bytes.
inline LogDecodeStep step(const std::uint16_t*& table, bool big_endian, const unsigned char* input,
                          std::size_t size, bool final, char* output) {
  unsigned unit = unit_at(big_endian, input);
  if (unit < 0x80) {
    output[0] = static_cast<char>(unit);
    return {2, 1};
  }
  if (is_low_surrogate(unit)) return unpaired(output);
  if (is_high_surrogate(unit)) {
    if (size < 4) return final ? unpaired(output) : LogDecodeStep{};
    if (!is_low_surrogate(unit_at(big_endian, input + 2))) return unpaired(output);
    return {4, put_cp932(0, output)};
  }
  if (!table) table = utf8_cp932_table();
  return {2, put_cp932(table[unit], output)};
}

}  // namespace

LogDecodeStep utf16_decode_step(bool big_endian, const unsigned char* input, std::size_t size, bool final,
                                char* output) {
  if (size < 2) return cut_sequence(final, output);
  const std::uint16_t* table = nullptr;
  return step(table, big_endian, input, size, final, output);
}

LogDecodeStep utf16_decode_block(bool big_endian, const unsigned char* input, std::size_t size, bool final,
                                 char* output, std::size_t capacity) {
  const std::uint16_t* table = nullptr;  // only looked up once a character needs it
  std::size_t position = 0, produced = 0;
  // ASCII units one byte each, as long as the output has room for it.
  const std::size_t high = big_endian ? 0 : 1, low = 1 - high;
  while (position + 1 < size) {
    if (input[position + high] == 0 && input[position + low] < 0x80 && produced < capacity) {
      output[produced++] = static_cast<char>(input[position + low]);
      position += 2;
      continue;
    }
    if (capacity - produced < log_decoder_max_output) break;
    LogDecodeStep taken = step(table, big_endian, input + position, size - position, final, output + produced);
    if (taken.consumed == 0) break;
    position += taken.consumed;
    produced += taken.produced;
  }
  if (position + 1 == size && final && produced < capacity) {
    output[produced++] = '?';
    ++position;
  }
  return {position, produced};
}
