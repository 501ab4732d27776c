// The pieces the log decoders share: how a step writes its cp932 text, and
// each encoding's step and block loop, which log_decoder.cpp chooses from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/ascii_run.h"
#include "text/log_encoding.h"

// Writes the character of a table entry (log_decoder_tables.h): its one or
// two bytes, or 〓 where cp932 has none.  Returns the bytes written.
inline std::size_t put_cp932(std::uint16_t code, char* output) {
  if (code >= 0x100) [[likely]] {
    output[0] = static_cast<char>(code >> 8);
    output[1] = static_cast<char>(code & 0xFF);
    return 2;
  }
  if (code != 0) {
    output[0] = static_cast<char>(code);
    return 1;
  }
  output[0] = '\x81';
  output[1] = '\xAC';
  return 2;
}

// The ASCII bytes from `position` on copied as they are, as far as the
// output has room; false when it has none.
inline bool copy_ascii_run(const unsigned char* input, std::size_t size, std::size_t& position, char* output,
                           std::size_t& produced, std::size_t capacity) {
  std::size_t limit = std::min(size, position + (capacity - produced));
  if (limit == position) return false;
  std::size_t end = ascii_run_end(input, position + 1, limit);
  std::memcpy(output + produced, input + position, end - position);
  produced += end - position;
  position = end;
  return true;
}

// One byte as it is.
inline LogDecodeStep pass_byte(unsigned char byte, char* output) {
  output[0] = static_cast<char>(byte);
  return {1, 1};
}

// A byte that starts nothing valid: one '?'.
inline LogDecodeStep invalid_byte(char* output) {
  output[0] = '?';
  return {1, 1};
}

// A sequence that the end of the input cuts off: wait for more bytes, or,
// at the very end, its first byte is invalid.
inline LogDecodeStep cut_sequence(bool final, char* output) {
  return final ? invalid_byte(output) : LogDecodeStep{};
}

// Each takes at least one byte of `input` (`size` of them), except for a
// sequence cut off by its end when not `final`.
LogDecodeStep utf8_decode_step(const unsigned char* input, std::size_t size, bool final, char* output);
LogDecodeStep euc_jp_decode_step(const unsigned char* input, std::size_t size, bool final, char* output);
LogDecodeStep iso2022jp_decode_step(LogDecoderState& state, const unsigned char* input, std::size_t size, bool final,
                                    char* output);
LogDecodeStep utf16_decode_step(bool big_endian, const unsigned char* input, std::size_t size, bool final,
                                char* output);

LogDecodeStep utf8_decode_block(const unsigned char* input, std::size_t size, bool final, char* output,
                                std::size_t capacity);
LogDecodeStep euc_jp_decode_block(const unsigned char* input, std::size_t size, bool final, char* output,
                                  std::size_t capacity);
LogDecodeStep iso2022jp_decode_block(LogDecoderState& state, const unsigned char* input, std::size_t size, bool final,
                                     char* output, std::size_t capacity);
LogDecodeStep utf16_decode_block(bool big_endian, const unsigned char* input, std::size_t size, bool final,
                                 char* output, std::size_t capacity);
