// EUC-JP logs: a JIS X 0208 pair (two bytes A1h-FEh) by its table, 8Eh and
// a byte A1h-DFh as that half-width kana, 8Fh and a JIS X 0212 pair by its
// table.  A byte that starts no such sequence is one '?'.
#include <algorithm>
#include <cstring>

#include "text/ascii_run.h"
#include "text/log_decoder_steps.h"
#include "text/log_decoder_tables.h"

namespace {

constexpr bool is_euc_byte(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

constexpr std::size_t cell_index(unsigned char first, unsigned char second) {
  return static_cast<std::size_t>(first - 0xA1) * 94 + (second - 0xA1);
}

struct Tables {
  const std::uint16_t* x0208;
  const std::uint16_t* x0212;
};

// One character from a byte of 80h on.
inline LogDecodeStep step(const Tables& tables, const unsigned char* input, std::size_t size, bool final,
                          char* output) {
  unsigned char first = input[0];
  if (is_euc_byte(first)) [[likely]] {
    if (size < 2) return cut_sequence(final, output);
    if (!is_euc_byte(input[1])) return invalid_byte(output);
    return {2, put_cp932(tables.x0208[cell_index(first, input[1])], output)};
  }
  if (first == 0x8E) {
    if (size < 2) return cut_sequence(final, output);
    if (input[1] < 0xA1 || input[1] > 0xDF) return invalid_byte(output);
    output[0] = static_cast<char>(input[1]);
    return {2, 1};
  }
  if (first == 0x8F) {
    for (std::size_t i = 1; i < 3; ++i) {
      if (size <= i) return cut_sequence(final, output);
      if (!is_euc_byte(input[i])) return invalid_byte(output);
    }
    return {3, put_cp932(tables.x0212[cell_index(input[1], input[2])], output)};
  }
  return invalid_byte(output);
}

}  // namespace

LogDecodeStep euc_jp_decode_step(const unsigned char* input, std::size_t size, bool final, char* output) {
  if (input[0] < 0x80) return pass_byte(input[0], output);
  return step({jis_x0208_table(), jis_x0212_table()}, input, size, final, output);
}

LogDecodeStep euc_jp_decode_block(const unsigned char* input, std::size_t size, bool final, char* output,
                                  std::size_t capacity) {
  Tables tables{};  // looked up once a character needs them
  std::size_t position = 0, produced = 0;
  while (position < size) {
    if (input[position] < 0x80) {
      if (!copy_ascii_run(input, size, position, output, produced, capacity)) break;
      continue;
    }
    if (capacity - produced < log_decoder_max_output) break;
    if (!tables.x0208) tables = {jis_x0208_table(), jis_x0212_table()};
    // JIS X 0208 pairs, one after another.
    while (position + 1 < size && capacity - produced >= log_decoder_max_output && is_euc_byte(input[position]) &&
           is_euc_byte(input[position + 1])) {
      produced += put_cp932(tables.x0208[cell_index(input[position], input[position + 1])], output + produced);
      position += 2;
    }
    if (position == size || input[position] < 0x80 || capacity - produced < log_decoder_max_output) continue;
    LogDecodeStep taken = step(tables, input + position, size - position, final, output + produced);
    if (taken.consumed == 0) break;
    position += taken.consumed;
    produced += taken.produced;
  }
  return {position, produced};
}
