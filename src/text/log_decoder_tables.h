// The tables the log decoders look characters up in, each built from the
// platform's character conversion the first time a log needs it.  An entry
// is a cp932 code: from 100h on a double-byte character (lead byte in the
// high half), below it a single byte; 0 where cp932 has no such character
// (the decoders give 〓 for it).
#pragma once

#include <cstdint>
#include <span>

// JIS X 0208 as EUC-JP and ISO-2022-JP hold it, by row and cell (each 1 to
// 94) at (row - 1) * 94 + cell - 1.  Row and cell go to the cp932 code
// arithmetically, as Microsoft's EUC-JP does (NEC row 13 and the
// NEC-selected IBM extensions of rows 89 to 92 included), wherever cp932
// has a character there.  Rows 85 to 88, 93 and 94, where it has none, hold
// the first user-defined characters as eucJP-ms places them: F040h to
// F1FCh, F440h to F4FCh.
const std::uint16_t* jis_x0208_table();

// JIS X 0212 as EUC-JP holds it after 8Fh, indexed as above: the IBM
// extensions and the few symbols of cp932 that glibc's EUC-JP and
// EUC-JP-MS write there, and the other user-defined characters (F540h to
// F9FCh) in rows 85 to 94, as eucJP-ms places them.
const std::uint16_t* jis_x0212_table();

// The cp932 code of every code point of the Basic Multilingual Plane, as
// the platform converts it, and the look-alikes other converters give for
// cp932 characters.
const std::uint16_t* utf8_cp932_table();

// The code points of the Basic Multilingual Plane whose cp932 form is one
// byte in the table above (the half-width kana, and the few look-alikes of
// ASCII), one bit each: eight kilobytes, which stay in the cache.
struct SingleByteCodePoints {
  std::uint64_t bits[65536 / 64] = {};
  bool holds(unsigned code_point) const { return (bits[code_point / 64] >> (code_point % 64)) & 1; }
};
const SingleByteCodePoints& single_byte_code_points();

// Whether every code point from U+3000 to U+9FFF (the CJK signs, kana and
// kanji) is two bytes in cp932, and the full-width forms U+FF00 to U+FFBF
// too, but for the half-width kana U+FF61 to U+FF9F, which are one: what
// the cp932 measures of UTF-8 and UTF-16 text take for granted where they
// take characters a group at a time.
bool common_points_are_double();
// Whether every JIS X 0208 pair gives two cp932 bytes (the same for EUC-JP
// and ISO-2022-JP text).
bool jis_x0208_pairs_are_double();

// The JIS X 0212 characters that cp932 holds: the code (row + 20h, cell +
// 20h) and the code point, as glibc's EUC-JP-MS reads them.
struct JisX0212Character {
  std::uint16_t code;
  std::uint16_t code_point;
};
std::span<const JisX0212Character> jis_x0212_characters();
