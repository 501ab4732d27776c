// A code point as UTF-8, and the length of a well-formed UTF-8 sequence.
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

// Length of the well-formed UTF-8 sequence at the start of `input`: 0 when
// the first byte does not start one, -1 when it is cut off by the end.
inline int utf8_sequence_length(std::string_view input) {
  auto first = static_cast<unsigned char>(input[0]);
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
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= input.size()) return -1;
    auto byte = static_cast<unsigned char>(input[i]);
    unsigned char min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
    if (byte < min || byte > max) return 0;
  }
  return length;
}

// The code point that the well-formed UTF-8 at the start of `utf8` begins
// with, and in `length` its bytes; length 0 when `utf8` is empty or ends
// inside it.
inline char32_t decode_utf8(std::string_view utf8, std::size_t& length) {
  length = 0;
  if (utf8.empty()) return 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  std::size_t bytes = byte(0) < 0x80 ? 1 : byte(0) < 0xE0 ? 2 : byte(0) < 0xF0 ? 3 : 4;
  if (bytes > utf8.size()) return 0;
  char32_t code = bytes == 1 ? byte(0) : static_cast<char32_t>(byte(0) & (0x3F >> (bytes - 1)));
  for (std::size_t k = 1; k < bytes; ++k) code = (code << 6) | (byte(k) & 0x3Fu);
  length = bytes;
  return code;
}
