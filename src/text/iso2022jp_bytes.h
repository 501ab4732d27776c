// ISO-2022-JP's control bytes and designations, as the decoder, the
// detection, the cp932 measures and the map of shrinks read them: ESC $ B
// and ESC $ @ (JIS X 0208), ESC ( B (ASCII), ESC ( J (JIS X 0201 Roman)
// and ESC ( I (half-width kana) set the mode; any other ESC is a byte of
// its own.  SO and SI shift to half-width kana and back.
#pragma once

#include <cstddef>

#include "text/log_encoding.h"

constexpr unsigned char jis_escape = 0x1B, jis_shift_out = 0x0E, jis_shift_in = 0x0F;

// Whether the `left` bytes at `at` begin with a designation.
constexpr bool is_jis_designation(const unsigned char* at, std::size_t left) {
  if (left < 3 || at[0] != jis_escape) return false;
  return (at[1] == '$' && (at[2] == 'B' || at[2] == '@')) ||
         (at[1] == '(' && (at[2] == 'B' || at[2] == 'J' || at[2] == 'I'));
}

// The mode that the designation at `at` sets.
constexpr LogDecoderState::JisMode designated_mode(const unsigned char* at) {
  return at[1] == '$'   ? LogDecoderState::JisMode::kanji
         : at[2] == 'B' ? LogDecoderState::JisMode::ascii
         : at[2] == 'J' ? LogDecoderState::JisMode::roman
                        : LogDecoderState::JisMode::kana;
}
