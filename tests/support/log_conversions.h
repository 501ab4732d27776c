// A cp932 log converted to EUC-JP or to ISO-2022-JP by the arithmetic of
// the codes, as a converter of the Microsoft variant writes it: what the
// log reader must read back as the cp932 log, for its tests and the
// benchmarks.
#pragma once

#include <string>
#include <utility>

#include "text/cp932.h"

// cp932 to EUC-JP and to ISO-2022-JP by the arithmetic of the two codes
// (characters of rows 1 to 94, lead bytes up to EFh),
// half-width kana included (8E xx; ESC ( I), as a converter of the
// Microsoft variant writes them.
inline std::pair<unsigned, unsigned> jis_row_cell(unsigned char lead, unsigned char trail) {
  unsigned row = lead <= 0x9F ? (lead - 0x81) * 2 + 1 : (lead - 0xC1) * 2 + 1;
  unsigned cell;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x9E;
  } else {
    cell = trail - (trail >= 0x80 ? 0x40 : 0x3F);
  }
  return {row, cell};
}

inline std::string cp932_to_euc(const std::string& cp932) {
  std::string out;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    auto byte = static_cast<unsigned char>(cp932[i]);
    if (is_cp932_lead_byte(byte) && i + 1 < cp932.size()) {
      auto [row, cell] = jis_row_cell(byte, static_cast<unsigned char>(cp932[++i]));
      out += static_cast<char>(0xA0 + row);
      out += static_cast<char>(0xA0 + cell);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      out += '\x8E';
      out += static_cast<char>(byte);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

// Half-width kana in ISO-2022-JP: designated (ESC ( I), or shifted out
// (SO, then SI before the next other character) in whatever mode stands.
enum class JisKana { designated, shifted };

inline std::string cp932_to_jis(const std::string& cp932, JisKana kana_form = JisKana::designated) {
  enum { ascii, kanji, kana } mode = ascii;
  bool shifted_out = false;
  std::string out;
  auto switch_to = [&](decltype(mode) wanted) {
    if (shifted_out) out += '\x0F';
    shifted_out = false;
    if (mode == wanted) return;
    out += wanted == kanji ? "\x1B$B" : wanted == kana ? "\x1B(I" : "\x1B(B";
    mode = wanted;
  };
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    auto byte = static_cast<unsigned char>(cp932[i]);
    if (is_cp932_lead_byte(byte) && i + 1 < cp932.size()) {
      switch_to(kanji);
      auto [row, cell] = jis_row_cell(byte, static_cast<unsigned char>(cp932[++i]));
      out += static_cast<char>(0x20 + row);
      out += static_cast<char>(0x20 + cell);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      if (kana_form == JisKana::designated) switch_to(kana);
      if (kana_form == JisKana::shifted && !shifted_out) out += '\x0E';
      shifted_out = kana_form == JisKana::shifted;
      out += static_cast<char>(byte - 0x80);
    } else {
      // Line ends stay in the mode they meet, as some converters leave them.
      if (byte != '\n' && byte != '\r') switch_to(ascii);
      out += static_cast<char>(byte);
    }
  }
  switch_to(ascii);
  return out;
}

