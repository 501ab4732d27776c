// A code point as UTF-8, and the one rule of a well-formed UTF-8 sequence.
//
// Portable code: no system calls.
#pragma once

#include <cstddef>
#include <string_view>

// Writes the UTF-8 of `code` (at most U+10FFFF) to `out`, which has room
// for four bytes; returns how many it wrote.
inline std::size_t encode_utf8(char32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

// The rule of a well-formed UTF-8 sequence, for every reader of UTF-8: the
// sequence at the start of `input`, its length (1 to 4; 0 when the first
// byte starts none, -1 when the end of `input` cuts it off, an empty
// `input` too) and its code point.  The second byte's range keeps out
// overlong forms, surrogates and code points beyond U+10FFFF.
struct Utf8Sequence {
  int length = 0;
  char32_t code = 0;  // when length > 0
};

inline Utf8Sequence utf8_sequence_at(std::string_view input) {
  if (input.empty()) return {-1};
  auto first = static_cast<unsigned char>(input[0]);
  if (first < 0x80) return {1, first};
  int length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return {0};
  }
  char32_t code = first & (0x7Fu >> length);
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= input.size()) return {-1};
    auto byte = static_cast<unsigned char>(input[i]);
    unsigned char min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
    if (byte < min || byte > max) return {0};
    code = code << 6 | (byte & 0x3Fu);
  }
  return {length, code};
}

// A byte that continues a sequence (80h-BFh).
constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Whether the bytes at `at` (three of them may be read) are a half-width
// kana U+FF61 to U+FF9F, one cp932 byte: EFh BDh A1h-BFh, EFh BEh 80h-9Fh.
constexpr bool is_utf8_half_width_kana(const unsigned char* at) {
  return at[0] == 0xEF &&
         ((at[1] == 0xBD && at[2] >= 0xA1 && at[2] <= 0xBF) || (at[1] == 0xBE && at[2] >= 0x80 && at[2] <= 0x9F));
}

// The length alone, as utf8_sequence_at tells it.
inline int utf8_sequence_length(std::string_view input) { return utf8_sequence_at(input).length; }
