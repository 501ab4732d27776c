// The facts about cp932 byte texts that every layer needs: which bytes
// start a double-byte character and which can follow, and where a text can
// be cut without splitting one.
#pragma once

#include <cstddef>
#include <string_view>

// cp932 lead bytes of double-byte characters: 81-9F and E0-FC.
constexpr bool is_cp932_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Second bytes of double-byte characters: 40-7E and 80-FC.
constexpr bool is_cp932_trail_byte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The longest prefix of `text`, at most `limit` bytes, that does not end in
// the middle of a double-byte character.
constexpr std::size_t cp932_clean_cut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t position = 0;
  while (position < limit) {
    std::size_t width = is_cp932_lead_byte(static_cast<unsigned char>(text[position])) ? 2 : 1;
    if (position + width > limit) break;
    position += width;
  }
  return position;
}
