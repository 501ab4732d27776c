// ISO-2022-JP logs: escape sequences choose what the bytes 21h-7Eh are
// (ASCII, JIS X 0201 Roman, JIS X 0208 pairs, half-width kana), SO and SI
// shift to half-width kana and back.  Control bytes, the blank and DEL
// pass in every mode without changing it, so a line end inside double-byte
// text keeps the mode; a byte from 80h on is one '?'.
#include <algorithm>
#include <cstring>

#include "text/ascii_run.h"
#include "text/log_decoder_steps.h"
#include "text/log_decoder_tables.h"
#include "text/iso2022jp_bytes.h"

namespace {

constexpr bool is_graphic(unsigned char byte) { return byte >= 0x21 && byte <= 0x7E; }

// A designation sets the mode; any other ESC is a byte of its own.
LogDecodeStep escape_step(LogDecoderState& state, const unsigned char* input, std::size_t size, bool final,
                          char* output) {
  if (size < 3) {
    bool may_designate = size == 1 || input[1] == '$' || input[1] == '(';
    return may_designate && !final ? LogDecodeStep{} : pass_byte(jis_escape, output);
  }
  if (!is_jis_designation(input, size)) return pass_byte(jis_escape, output);
  state.jis_mode = designated_mode(input);
  return {3, 0};
}

inline LogDecodeStep step(LogDecoderState& state, const unsigned char* input, std::size_t size, bool final,
                          char* output) {
  unsigned char first = input[0];
  if (first == jis_escape) return escape_step(state, input, size, final, output);
  if (first == jis_shift_out || first == jis_shift_in) {
    state.shifted_out = first == jis_shift_out;
    return {1, 0};
  }
  if (first >= 0x80) return invalid_byte(output);
  if (!is_graphic(first)) return pass_byte(first, output);
  if (state.shifted_out || state.jis_mode == LogDecoderState::JisMode::kana) {
    if (first > 0x5F) return invalid_byte(output);
    output[0] = static_cast<char>(first + 0x80);
    return {1, 1};
  }
  if (state.jis_mode != LogDecoderState::JisMode::kanji) return pass_byte(first, output);
  if (size < 2) return cut_sequence(final, output);
  if (!is_graphic(input[1])) return invalid_byte(output);
  std::size_t index = static_cast<std::size_t>(first - 0x21) * 94 + (input[1] - 0x21);
  return {2, put_cp932(jis_x0208_table()[index], output)};
}

}  // namespace

LogDecodeStep iso2022jp_decode_step(LogDecoderState& state, const unsigned char* input, std::size_t size, bool final,
                                    char* output) {
  return step(state, input, size, final, output);
}

LogDecodeStep iso2022jp_decode_block(LogDecoderState& state, const unsigned char* input, std::size_t size, bool final,
                                     char* output, std::size_t capacity) {
  std::size_t position = 0, produced = 0;
  while (position < size) {
    bool single_byte = !state.shifted_out && (state.jis_mode == LogDecoderState::JisMode::ascii ||
                                              state.jis_mode == LogDecoderState::JisMode::roman);
    if (single_byte) {
      // The bytes pass as they are up to the next escape, shift or 8-bit byte.
      std::size_t limit = std::min(size, position + (capacity - produced));
      std::size_t end = iso2022_plain_run_end(input, position, limit);
      std::memcpy(output + produced, input + position, end - position);
      produced += end - position;
      position = end;
      if (position == size || capacity - produced < log_decoder_max_output) break;
    } else if (state.jis_mode == LogDecoderState::JisMode::kanji && !state.shifted_out) {
      // Double-byte text, pair after pair.
      const std::uint16_t* table = jis_x0208_table();
      while (position + 1 < size && capacity - produced >= log_decoder_max_output && is_graphic(input[position]) &&
             is_graphic(input[position + 1])) {
        std::size_t index = static_cast<std::size_t>(input[position] - 0x21) * 94 + (input[position + 1] - 0x21);
        produced += put_cp932(table[index], output + produced);
        position += 2;
      }
      if (position == size) break;
    }
    if (capacity - produced < log_decoder_max_output) break;
    LogDecodeStep taken = step(state, input + position, size - position, final, output + produced);
    if (taken.consumed == 0) break;
    position += taken.consumed;
    produced += taken.produced;
  }
  return {position, produced};
}
