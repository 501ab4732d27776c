// The character tables, which ask the platform about all their characters
// in lists, against the same tables built by asking it one character at a
// time through convert_cp932_character and convert_utf8_character: every
// entry must be the same, on POSIX (iconv) and on Windows (its code-page
// conversion).  And the list conversions themselves against the
// one-character ones, on lists made to trip them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/byte_diagnostics.h"
#include "text/character_conversion.h"
#include "text/cp932.h"
#include "text/cp932_characters.h"
#include "text/log_decoder_tables.h"
#include "text/utf8_encoding.h"

namespace {

// --- the tables as built one conversion at a time ---------------------------------

std::string code_bytes(unsigned code) {
  std::string bytes;
  // A code below 100h stands for one byte, a larger one for a lead byte and a trail byte: 82A0h
  // gives 82 A0, B1h gives B1 alone.
  if (code >= 0x100) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  return bytes;
}

std::string utf8_text(unsigned code_point) {
  char bytes[4];
  // The string takes its length from what encode_utf8 returns, so the buffer needs no terminator;
  // four bytes are the longest UTF-8 form.
  return {bytes, encode_utf8(code_point, bytes)};
}

Cp932Entry entry_asked_alone(std::string_view character) {
  std::string utf8;
  if (!convert_cp932_character(character, utf8)) return no_character;
  Utf8Sequence first = utf8_sequence_at(utf8);
  if (first.length <= 0) return no_character;
  // An answer that goes on after its first sequence keeps that first code point, with
  // more_characters set beside it, so that it differs from an answer of one character.
  return static_cast<std::size_t>(first.length) < utf8.size() ? (first.code | more_characters) : first.code;
}

bool converts_alone(unsigned code) {
  std::string ignored;
  return convert_cp932_character(code_bytes(code), ignored);
}

std::uint16_t cp932_code_asked_alone(std::string_view utf8) {
  std::string cp932;
  // Zero stands for no code: a refusal, an empty answer and one longer than a cp932 pair all end
  // here.
  if (!convert_utf8_character(utf8, cp932) || cp932.empty() || cp932.size() > 2) return 0;
  auto first = static_cast<unsigned char>(cp932[0]);
  if (cp932.size() == 1) return first;
  return static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(cp932[1]));
}

// Two rows of 94 cells share one lead byte, the odd row first. Row 4, cell 2 gives lead 81h + 3 /
// 2 = 82h and trail 2 + 9Eh = A0h, so 82A0h. From row 63 on the leads continue at E0h, past the
// single-byte half-width kana.
std::uint16_t shift_jis_pair(unsigned row, unsigned cell) {
  unsigned lead = row <= 62 ? 0x81 + (row - 1) / 2 : 0xE0 + (row - 63) / 2;
  // An odd row takes the trails 40h to 9Eh without 7Fh, which is no trail byte: cell 63 gives 7Eh
  // and cell 64 gives 80h. An even row takes 9Fh to FCh.
  unsigned trail = row % 2 == 1 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
  return static_cast<std::uint16_t>(lead << 8 | trail);
}

constexpr unsigned jis_cells = 94;
constexpr std::size_t jis_table_size = 94 * jis_cells;

std::vector<std::uint16_t> jis_x0208_asked_alone() {
  std::vector<std::uint16_t> table(jis_table_size);
  for (unsigned row = 1; row <= 94; ++row) {
    // These rows read as the cp932 rows ten further on: row 85 becomes row 95, lead F0h, and row
    // 94 becomes row 104, lead F4h. Rows 89 to 92 between them keep their own pairs, leads EDh and
    // EEh.
    bool user_defined = (row >= 85 && row <= 88) || row >= 93;
    for (unsigned cell = 1; cell <= jis_cells; ++cell) {
      std::uint16_t code = shift_jis_pair(user_defined ? row + 10 : row, cell);
      // Rows and cells count from 1 but the table from 0, hence the two subtractions. A pair that
      // the platform refuses leaves 0.
      table[(row - 1) * jis_cells + cell - 1] = converts_alone(code) ? code : 0;
    }
  }
  return table;
}

std::vector<std::uint16_t> jis_x0212_asked_alone() {
  std::vector<std::uint16_t> table(jis_table_size);
  for (unsigned row = 85; row <= 94; ++row) {
    for (unsigned cell = 1; cell <= jis_cells; ++cell) {
      // Twenty rows on from 85 to 94 are rows 105 to 114, whose lead bytes are F5h to F9h, right
      // after those that the JIS X 0208 table uses.
      std::uint16_t code = shift_jis_pair(row + 20, cell);
      table[(row - 1) * jis_cells + cell - 1] = converts_alone(code) ? code : 0;
    }
  }
  for (const JisX0212Character& character : jis_x0212_characters()) {
    // Both bytes of the code are offset by 20h: 2237h is row 2, cell 23, entry 94 + 22 = 116. The
    // cp932 code cannot be computed from these, so it is asked for by way of the Unicode code
    // point.
    unsigned row = (character.code >> 8) - 0x20, cell = (character.code & 0xFF) - 0x20;
    table[(row - 1) * jis_cells + cell - 1] = cp932_code_asked_alone(utf8_text(character.code_point));
  }
  return table;
}

// The look-alikes that the table takes on top of the platform's answers.
struct LookAlike {
  std::uint16_t code_point, cp932;
};
// The yen sign and the overline go to the single bytes 5Ch and 7Eh; the other entries go to pairs.
constexpr LookAlike look_alikes[] = {{0x301C, 0x8160}, {0x2016, 0x8161}, {0x2212, 0x817C}, {0x00A2, 0x8191},
                                     {0x00A3, 0x8192}, {0x00AC, 0x81CA}, {0x2014, 0x815C}, {0x00A5, 0x005C},
                                     {0x203E, 0x007E}, {0x00A6, 0xFA55}};

// Every cp932 character's UTF-8, as the platform gives it, back to cp932;
// the first code of a character kept.
std::vector<std::uint16_t> utf8_cp932_asked_alone() {
  std::vector<std::uint16_t> table(0x10000);
  auto take = [&](unsigned code) {
    std::string utf8;
    if (!convert_cp932_character(code_bytes(code), utf8)) return;
    Utf8Sequence sequence = utf8_sequence_at(utf8);
    bool whole = sequence.length > 0 && static_cast<std::size_t>(sequence.length) == utf8.size();
    // An answer that is not exactly one sequence, or lies beyond the plane, becomes 0, which the
    // next line drops together with ASCII.
    unsigned code_point = whole && sequence.code < 0x10000 ? static_cast<unsigned>(sequence.code) : 0;
    if (code_point < 0x80 || table[code_point] != 0) return;
    // The stored value is the platform's answer on the way back, not `code`: for a character that
    // cp932 holds twice the two can differ.
    table[code_point] = cp932_code_asked_alone(utf8);
  };
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    if (!is_cp932_lead_byte(static_cast<unsigned char>(byte))) {
      take(byte);
      continue;
    }
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (is_cp932_trail_byte(static_cast<unsigned char>(trail))) take(byte << 8 | trail);
    }
  }
  // These come last so that they replace whatever the platform answered for the same code points.
  for (const LookAlike& look_alike : look_alikes) table[look_alike.code_point] = look_alike.cp932;
  return table;
}

// Every entry of two tables alike; the first few that differ named.
template <typename Entry>
void expect_same_entries(const char* table_name, const Entry* built, const std::vector<Entry>& asked_alone) {
  std::size_t differing = 0;
  // The length comes from `asked_alone`, so `built` must have at least as many entries. Counting
  // goes on after the eighth report, which keeps the final total right.
  for (std::size_t index = 0; index < asked_alone.size(); ++index) {
    if (built[index] == asked_alone[index]) continue;
    if (++differing <= 8) {
      ADD_FAILURE() << table_name << " at " << std::hex << index << ": " << built[index] << ", asked alone "
                    << asked_alone[index];
    }
  }
  EXPECT_EQ(differing, 0u) << table_name;
}

TEST(CharacterTables, Cp932CharactersAreThoseAskedOneAtATime) {
  const Cp932Characters& table = cp932_characters();
  std::vector<Cp932Entry> single, pairs;
  std::vector<std::uint8_t> rows(256, no_row);
  std::uint8_t next_row = 0;
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    // Lead bytes get their rows in byte order: 81h is row 0, 9Fh row 30, E0h row 31 and FCh row
    // 59. Other bytes keep no_row.
    if (is_cp932_lead_byte(static_cast<unsigned char>(byte))) rows[byte] = next_row++;
  }
  expect_same_entries("row_of", table.row_of, rows);
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    // Entry 0 belongs to byte 80h. A lead byte has no character of its own and holds 0 here.
    single.push_back(rows[byte] == no_row ? entry_asked_alone(code_bytes(byte)) : 0);
  }
  expect_same_entries("single", table.single, single);
  // Sixty lead bytes with 256 columns each; the columns of bytes that cannot trail stay 0 and are
  // compared too. The pair 82A0h sits at 1 * 256 + 160 = 416.
  pairs.resize(60 * 256);
  std::size_t converted = 0;
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    if (rows[byte] == no_row) continue;
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      if (!is_cp932_trail_byte(static_cast<unsigned char>(trail))) continue;
      std::string pair = code_bytes(byte << 8 | trail);
      pairs[rows[byte] * 256u + trail] = entry_asked_alone(pair);
      std::string ignored;
      bool alone = convert_cp932_character(pair, ignored);
      converted += alone;
      EXPECT_EQ(cp932_converts(pair), alone) << std::hex << (byte << 8 | trail);
    }
  }
  expect_same_entries("pairs", &table.pairs[0][0], pairs);
  // The platform's cp932 with its user-defined and IBM rows; not a table
  // of refusals.
  EXPECT_GT(converted, 9000u);
}

TEST(CharacterTables, LogDecoderTablesAreThoseAskedOneAtATime) {
  expect_same_entries("utf8_cp932_table", utf8_cp932_table(), utf8_cp932_asked_alone());
  expect_same_entries("jis_x0208_table", jis_x0208_table(), jis_x0208_asked_alone());
  expect_same_entries("jis_x0212_table", jis_x0212_table(), jis_x0212_asked_alone());
  // Comparing the two builds would not notice a mistake that both share, so one known character is
  // checked by value as well, in the second table at row 4, cell 2: entry 3 * 94 + 1 = 283.
  EXPECT_EQ(utf8_cp932_table()[0x3042], 0x82A0);  // あ
  EXPECT_EQ(jis_x0208_table()[(4 - 1) * jis_cells + 2 - 1], 0x82A0);
}

// --- the list conversions ---------------------------------------------------------

struct ListCase {
  const char* name;
  // The two functions must convert in the same direction, since the test holds the answers of one
  // against the other.
  bool (*convert_character)(std::string_view, std::string&);
  ConvertedCharacters (*convert_list)(const CharacterList&);
  std::vector<std::string> characters;
};


TEST(ListConversion, GivesEachCharacterWhatItsOneCharacterConversionGives) {
  const ListCase cases[] = {
      {"cp932: kanji, kana, ASCII",
       convert_cp932_character,
       convert_cp932_characters,
       {"\x88\x9F", "\xB1", "A", "\x82\xA0", "\xDF"}},
      {"cp932: refused at the start, together and at the end",
       convert_cp932_character,
       convert_cp932_characters,
       {"\x85\x40", "\x85\x41", "\x88\x9F", "\xA0", "\x82\xA0", "\xEB\x40", "\xFD"}},
      {"cp932: a lead byte alone, an empty character, more characters in one, more than a character's room",
       convert_cp932_character,
       convert_cp932_characters,
       {"\x81", "", "\x82\xA0\x82\xA2", "\x88\x9F\x85\x40", "\xB1", "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0",
        "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0", "\xB1"}},
      {"cp932: the bytes a line feed between characters",
       convert_cp932_character,
       convert_cp932_characters,
       {"\x88\x9F", "\n", "\x82\xA0\n", "\x85\x40"}},
      {"cp932: a lone character refused", convert_cp932_character, convert_cp932_characters, {"\x86\x40"}},
      {"cp932: nothing", convert_cp932_character, convert_cp932_characters, {}},
      {"UTF-8: kanji, kana, the look-alikes the platform may take",
       convert_utf8_character,
       convert_utf8_characters,
       {"\xE4\xBA\x9C", "\xEF\xBD\xB1", "\xE3\x80\x9C", "\xC2\xA5", "\xE2\x80\x94"}},
      {"UTF-8: no cp932 character, cut, not UTF-8, beyond the plane",
       convert_utf8_character,
       convert_utf8_characters,
       {"\xC3\xA9", "\xE3\x81", "\xE3\x81\x82", "\xFF", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xE3\x81\x84"}},
      {"UTF-8: two characters in one, the last one refused",
       convert_utf8_character,
       convert_utf8_characters,
       {"\xE3\x81\x82\xE3\x81\x84", "a", "\xC3\xA9"}},
      {"UTF-8: a line feed inside", convert_utf8_character, convert_utf8_characters, {"\xE3\x81\x82", "a\nb"}},
  };
  std::size_t refused_by[2] = {};  // cp932 to UTF-8, UTF-8 to cp932
  for (const ListCase& c : cases) {
    CharacterList list;
    for (const std::string& character : c.characters) list.add(character);
    ConvertedCharacters converted = c.convert_list(list);
    // Asserted, not expected, because the loop below indexes both vectors by the position of the
    // input character.
    ASSERT_EQ(converted.results.size(), c.characters.size()) << c.name;
    ASSERT_EQ(converted.refused.size(), c.characters.size()) << c.name;
    std::size_t refused = 0;
    for (std::size_t index = 0; index < c.characters.size(); ++index) {
      std::string alone;
      bool taken = c.convert_character(c.characters[index], alone);
      refused += !taken;
      EXPECT_EQ(!converted.refused[index], taken) << c.name << ": " << c_literal(c.characters[index]);
      // Results are compared for refused characters too, so a refusal must leave the same text in
      // a list as it does alone.
      EXPECT_EQ(c_literal(converted.results[index]), c_literal(alone))
          << c.name << ": " << c_literal(c.characters[index]);
    }
    // The list function tells the direction, and the counts add up over all its cases.
    refused_by[c.convert_list == convert_cp932_characters ? 0 : 1] += refused;
  }
  // The lists hold refused characters in each direction, so that the
  // conversion had to go on after them.
  EXPECT_GE(refused_by[0], 5u);
  EXPECT_GE(refused_by[1], 4u);
}

}  // namespace
