#include "text/cp932_characters.h"

#include <string>

#include "text/character_conversion.h"
#include "text/cp932.h"
#include "text/utf8_encoding.h"

namespace {

// The table and, beside it, which of its characters the platform converts
// at all: an entry of no_character stands alike for a refused character and
// for one converted to nothing an entry can hold.
struct Cp932Conversions {
  Cp932Characters table;
  bool single_converts[128];
  bool pair_converts[60][256];
};

// What the platform made of one character: the first code point of its
// UTF-8, marked when more follow.
Cp932Entry entry_of(std::string_view utf8) {
  Utf8Sequence first = utf8_sequence_at(utf8);
  if (first.length <= 0) return no_character;
  return static_cast<std::size_t>(first.length) < utf8.size() ? (first.code | more_characters) : first.code;
}

// Calls visit(character, entry, converts) for every character of the table
// in the order of their codes, each lead byte given its row on the way.
template <typename Visit>
void visit_characters(Cp932Conversions& conversions, Visit visit) {
  Cp932Characters& table = conversions.table;
  std::uint8_t rows = 0;
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    if (!is_cp932_lead_byte(static_cast<unsigned char>(byte))) {
      char character = static_cast<char>(byte);
      visit(std::string_view(&character, 1), table.single[byte - 0x80], conversions.single_converts[byte - 0x80]);
      continue;
    }
    std::uint8_t row = rows++;
    table.row_of[byte] = row;
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      if (!is_cp932_trail_byte(static_cast<unsigned char>(trail))) continue;
      char character[2] = {static_cast<char>(byte), static_cast<char>(trail)};
      visit(std::string_view(character, 2), table.pairs[row][trail], conversions.pair_converts[row][trail]);
    }
  }
}

// Every character asked of the platform in one list.
const Cp932Conversions& cp932_conversions() {
  static const Cp932Conversions* conversions = [] {
    auto* built = new Cp932Conversions{};
    for (std::uint8_t& row : built->table.row_of) row = no_row;
    CharacterList characters;
    characters.bytes.reserve(2 * 60 * 188 + 128);
    characters.ends.reserve(60 * 188 + 128);
    visit_characters(*built, [&](std::string_view character, Cp932Entry&, bool&) { characters.add(character); });
    ConvertedCharacters converted = convert_cp932_characters(characters);
    std::size_t index = 0;
    visit_characters(*built, [&](std::string_view, Cp932Entry& entry, bool& converts) {
      converts = !converted.refused[index];
      entry = converts ? entry_of(converted.results[index]) : no_character;
      ++index;
    });
    return built;
  }();
  return *conversions;
}

}  // namespace

const Cp932Characters& cp932_characters() { return cp932_conversions().table; }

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

bool cp932_converts(std::string_view character) {
  if (!character.empty() && static_cast<unsigned char>(character[0]) >= 0x80) {
    const Cp932Conversions& conversions = cp932_conversions();
    auto first = static_cast<unsigned char>(character[0]);
    std::uint8_t row = conversions.table.row_of[first];
    if (row == no_row && character.size() == 1) return conversions.single_converts[first - 0x80];
    if (row != no_row && character.size() == 2 && is_cp932_trail_byte(static_cast<unsigned char>(character[1]))) {
      return conversions.pair_converts[row][static_cast<unsigned char>(character[1])];
    }
  }
  std::string converted;  // no character of the table: the platform answers
  return convert_cp932_character(character, converted);
}
