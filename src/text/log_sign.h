// The signs of location markers in a log's own bytes: the index pass has
// the log reader look for them, in whatever encoding the log is held, and
// knows them only in cp932.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/log_encoding.h"

// One unit of the log's encoding (a byte, in UTF-16 a unit), or one
// directly followed by another (`second` -1: none).
struct LogSign {
  std::uint16_t first;
  int second = -1;
  // In ISO-2022-JP, where a designation stands inside the sign, its byte
  // before that designation, which only escape sequences and shifts may
  // stand between and `first` (-1: none).
  int before = -1;
  // In ISO-2022-JP, whether the sign's units are ASCII, which text in a
  // double-byte set never gives: there they are a pair's bytes.
  bool single_byte = false;
};

// What cp932 text `sign` (one character or two, of ASCII, kana or JIS X
// 0208) begins with in a log held in `encoding`, as converters write it:
// its first two bytes, in UTF-16 its first two units (one for a single
// character); in ISO-2022-JP the two bytes after its last designation where
// one stands inside it (after ":" the kanji pair of 受 in ":受", with ":"
// as the byte before).  Nothing
// for a character the encoding does not hold.
std::optional<LogSign> log_sign_in(LogEncoding encoding, std::string_view sign);
