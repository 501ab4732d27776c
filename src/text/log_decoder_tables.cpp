#include "text/log_decoder_tables.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/character_conversion.h"
#include "text/cp932_characters.h"
#include "text/cp932.h"
#include "text/utf8_encoding.h"

namespace {

constexpr std::size_t jis_rows = 94, jis_cells = 94;

// The cp932 pair that JIS row and cell give by Shift-JIS arithmetic; rows
// from 95 on are cp932's user-defined and IBM rows.
std::uint16_t shift_jis_pair(unsigned row, unsigned cell) {
  unsigned lead = row <= 62 ? 0x81 + (row - 1) / 2 : 0xE0 + (row - 63) / 2;
  unsigned trail = row % 2 == 1 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
  return static_cast<std::uint16_t>(lead << 8 | trail);
}

// `pair` when the platform's cp932 has a character there, else 0.
std::uint16_t if_cp932_has(std::uint16_t pair) {
  char bytes[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
  return cp932_converts({bytes, 2}) ? pair : 0;
}

// The cp932 code of what the platform gave for a character in UTF-8, or 0.
std::uint16_t cp932_code_in(const ConvertedCharacters& converted, std::size_t index) {
  std::string_view cp932 = converted.results[index];
  if (converted.refused[index] || cp932.empty() || cp932.size() > 2) return 0;
  auto first = static_cast<unsigned char>(cp932[0]);
  if (cp932.size() == 1) return first;
  return static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(cp932[1]));
}

std::string utf8_of(unsigned code_point) {
  char bytes[4];
  return {bytes, encode_utf8(code_point, bytes)};
}

// What converters that follow the JIS tables instead of cp932's mapping give
// for cp932 characters (glibc's EUC-JP, SJIS and ISO-2022-JP, Unicode's JIS
// X 0208 table, readers of JIS X 0212), taken as the character they stand
// for.  The platform's own conversion takes the first nine too, but no cp932
// code leads to them, so the table would not find them by itself.
struct LookAlike {
  std::uint16_t code_point;
  std::uint16_t cp932;
};
constexpr LookAlike look_alikes[] = {
    {0x301C, 0x8160},  // WAVE DASH for ～ (FULLWIDTH TILDE)
    {0x2016, 0x8161},  // DOUBLE VERTICAL LINE for ∥ (PARALLEL TO)
    {0x2212, 0x817C},  // MINUS SIGN for － (FULLWIDTH HYPHEN-MINUS)
    {0x00A2, 0x8191},  // CENT SIGN for ￠
    {0x00A3, 0x8192},  // POUND SIGN for ￡
    {0x00AC, 0x81CA},  // NOT SIGN for ￢
    {0x2014, 0x815C},  // EM DASH for ― (HORIZONTAL BAR)
    {0x00A5, 0x005C},  // YEN SIGN for the backslash, Shift_JIS's 5Ch read as JIS X 0201
    {0x203E, 0x007E},  // OVERLINE for the tilde, its 7Eh read so
    {0x00A6, 0xFA55},  // BROKEN BAR for ￤, JIS X 0212's 2-35 as glibc's EUC-JP reads it
};

std::uint16_t* build_jis_x0208_table() {
  auto* table = new std::uint16_t[jis_rows * jis_cells];
  for (unsigned row = 1; row <= jis_rows; ++row) {
    // Rows 85 to 88, 93 and 94 are empty in cp932 by the arithmetic; the
    // user-defined rows 95 to 98, 103 and 104 are there in eucJP-ms.
    bool user_defined = (row >= 85 && row <= 88) || row >= 93;
    for (unsigned cell = 1; cell <= jis_cells; ++cell) {
      table[(row - 1) * jis_cells + cell - 1] = if_cp932_has(shift_jis_pair(user_defined ? row + 10 : row, cell));
    }
  }
  return table;
}

std::uint16_t* build_jis_x0212_table() {
  auto* table = new std::uint16_t[jis_rows * jis_cells]{};
  for (unsigned row = 85; row <= jis_rows; ++row) {
    for (unsigned cell = 1; cell <= jis_cells; ++cell) {
      table[(row - 1) * jis_cells + cell - 1] = if_cp932_has(shift_jis_pair(row + 20, cell));
    }
  }
  CharacterList characters;
  for (const JisX0212Character& character : jis_x0212_characters()) characters.add(utf8_of(character.code_point));
  ConvertedCharacters converted = convert_utf8_characters(characters);
  std::size_t index = 0;
  for (const JisX0212Character& character : jis_x0212_characters()) {
    unsigned row = (character.code >> 8) - 0x20, cell = (character.code & 0xFF) - 0x20;
    table[(row - 1) * jis_cells + cell - 1] = cp932_code_in(converted, index++);
  }
  return table;
}

// Every cp932 character to its code point, and each such code point to the
// cp932 code the platform gives for it: where two codes hold the same
// character (NEC row 13 and JIS row 2, the NEC-selected and the IBM
// extensions) the platform's choice is kept.  The first direction is
// cp932_characters(): an entry without more characters is the whole of
// what the platform made of the character, as one code point.  The code
// points are asked back in one list, each once.
std::uint16_t* build_utf8_cp932_table() {
  auto* table = new std::uint16_t[0x10000]{};
  const Cp932Characters& cp932 = cp932_characters();
  std::vector<bool> asked(0x10000);
  std::vector<std::uint16_t> code_points;
  code_points.reserve(0x3000);
  auto take = [&](Cp932Entry entry) {
    if (entry & more_characters) return;  // no one character
    char32_t code_point = code_point_of(entry);
    if (code_point < 0x80 || code_point >= 0x10000 || asked[code_point]) return;
    asked[code_point] = true;
    code_points.push_back(static_cast<std::uint16_t>(code_point));
  };
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    std::uint8_t row = cp932.row_of[byte];
    if (row == no_row) {
      take(cp932.single[byte - 0x80]);
      continue;
    }
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (is_cp932_trail_byte(static_cast<unsigned char>(trail))) take(cp932.pairs[row][trail]);
    }
  }
  CharacterList characters;
  characters.bytes.reserve(3 * code_points.size());
  characters.ends.reserve(code_points.size());
  for (std::uint16_t code_point : code_points) {
    char utf8[4];
    characters.add({utf8, encode_utf8(code_point, utf8)});
  }
  ConvertedCharacters converted = convert_utf8_characters(characters);
  for (std::size_t index = 0; index < code_points.size(); ++index) {
    table[code_points[index]] = cp932_code_in(converted, index);
  }
  for (const LookAlike& look_alike : look_alikes) table[look_alike.code_point] = look_alike.cp932;
  return table;
}

}  // namespace

const std::uint16_t* jis_x0208_table() {
  static const std::uint16_t* table = build_jis_x0208_table();
  return table;
}

const std::uint16_t* jis_x0212_table() {
  static const std::uint16_t* table = build_jis_x0212_table();
  return table;
}

const std::uint16_t* utf8_cp932_table() {
  static const std::uint16_t* table = build_utf8_cp932_table();
  return table;
}

const SingleByteCodePoints& single_byte_code_points() {
  static const SingleByteCodePoints* points = [] {
    auto* built = new SingleByteCodePoints;
    const std::uint16_t* table = utf8_cp932_table();
    for (unsigned code_point = 0x80; code_point < 65536; ++code_point) {
      if (table[code_point] != 0 && table[code_point] < 0x100) built->bits[code_point / 64] |= std::uint64_t{1} << (code_point % 64);
    }
    return built;
  }();
  return *points;
}

bool common_points_are_double() {
  static const bool all_double = [] {
    const SingleByteCodePoints& single = single_byte_code_points();
    for (unsigned code_point = 0x3000; code_point < 0xA000; ++code_point) {
      if (single.holds(code_point)) return false;
    }
    for (unsigned code_point = 0xFF00; code_point < 0xFFC0; ++code_point) {
      if (single.holds(code_point) != (code_point >= 0xFF61 && code_point <= 0xFF9F)) return false;
    }
    return true;
  }();
  return all_double;
}

bool jis_x0208_pairs_are_double() {
  static const bool pairs_of_two = [] {
    const std::uint16_t* table = jis_x0208_table();
    for (std::size_t i = 0; i < 94 * 94; ++i) {
      if (table[i] != 0 && table[i] < 0x100) return false;
    }
    return true;
  }();
  return pairs_of_two;
}
