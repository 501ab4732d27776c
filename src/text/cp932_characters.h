// The Unicode character of every cp932 character, as the platform's own
// conversion makes it of that character by itself (iconv on POSIX, the
// code-page conversion on Windows), in one table built the first time it is
// needed, all its characters asked of the platform in one list.  The
// console's conversion to UTF-8, the screen's painters and the log
// decoders' tables take their characters from it.
//
// Portable code: the platform is asked through character_conversion.h.
#pragma once

#include <cstdint>
#include <string_view>

// A character's entry: its code point, 0 when the conversion refuses it,
// with `more_characters` set when the conversion gives more after the
// first (none such is known; whoever needs them all asks the platform, so
// that the table never changes a result).
using Cp932Entry = std::uint32_t;
constexpr Cp932Entry no_character = 0;
constexpr Cp932Entry more_characters = 0x80000000u;
constexpr char32_t code_point_of(Cp932Entry entry) { return entry & ~more_characters; }

constexpr std::uint8_t no_row = 0xFF;

struct Cp932Characters {
  Cp932Entry single[128];    // bytes 80-FF that are no lead byte
  std::uint8_t row_of[256];  // the row of a lead byte in `pairs`, or no_row
  // For a lead byte and the byte after it; a byte that cannot be a trail
  // byte has no character, as one that the conversion refuses.
  Cp932Entry pairs[60][256];
};

const Cp932Characters& cp932_characters();

// One character of one byte (ASCII is itself) or a lead and a trail byte.
Cp932Entry cp932_character(std::string_view character);

// Whether the platform's conversion takes `character` alone, as
// convert_cp932_character answers: known from building the table for its
// characters (also those it converts to nothing an entry could keep), asked
// of the platform for any other text.
bool cp932_converts(std::string_view character);
