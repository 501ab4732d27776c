#include "text/cp932_characters.h"

#include <string>

#include "text/character_conversion.h"
#include "text/cp932.h"
#include "text/utf8_encoding.h"

namespace {

// What the platform makes of one character: the first code point of its
// UTF-8, marked when more follow.
Cp932Entry converted_entry(std::string_view character) {
  std::string utf8;
  if (!convert_cp932_character(character, utf8)) return no_character;
  Utf8Sequence first = utf8_sequence_at(utf8);
  if (first.length <= 0) return no_character;
  return static_cast<std::size_t>(first.length) < utf8.size() ? (first.code | more_characters) : first.code;
}

}  // namespace

const Cp932Characters& cp932_characters() {
  static const Cp932Characters* table = [] {
    auto* built = new Cp932Characters{};
    for (std::uint8_t& row : built->row_of) row = no_row;
    std::uint8_t rows = 0;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
      if (!is_cp932_lead_byte(static_cast<unsigned char>(byte))) {
        char character = static_cast<char>(byte);
        built->single[byte - 0x80] = converted_entry({&character, 1});
        continue;
      }
      std::uint8_t row = rows++;
      built->row_of[byte] = row;
      for (unsigned trail = 0; trail <= 0xFF; ++trail) {
        if (!is_cp932_trail_byte(static_cast<unsigned char>(trail))) continue;
        char character[2] = {static_cast<char>(byte), static_cast<char>(trail)};
        built->pairs[row][trail] = converted_entry({character, 2});
      }
    }
    return built;
  }();
  return *table;
}

Cp932Entry cp932_character(std::string_view character) {
  if (character.empty()) return no_character;
  auto first = static_cast<unsigned char>(character[0]);
  if (first < 0x80) return first;
  const Cp932Characters& table = cp932_characters();
  std::uint8_t row = table.row_of[first];
  if (row == no_row) return table.single[first - 0x80];
  if (character.size() < 2) return no_character;
  return table.pairs[row][static_cast<unsigned char>(character[1])];
}
