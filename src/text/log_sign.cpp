#include "text/log_sign.h"

#include <string>
#include <utility>

#include "text/cp932.h"
#include "text/cp932_characters.h"
#include "text/utf8_encoding.h"

namespace {

// The JIS X 0208 row and cell of a cp932 pair of rows 1 to 94 (lead byte
// up to EFh), plus 20h each: its ISO-2022-JP bytes.
std::optional<std::pair<unsigned char, unsigned char>> jis_pair(unsigned char lead, unsigned char trail) {
  if (lead > 0xEF) return std::nullopt;
  unsigned row = 2 * (lead <= 0x9F ? lead - 0x81u : lead - 0xC1u) + 1;
  unsigned cell = trail - (trail >= 0x80 ? 0x40u : 0x3Fu);
  if (cell > 94) {
    ++row;
    cell -= 94;
  }
  return std::pair{static_cast<unsigned char>(row + 0x20), static_cast<unsigned char>(cell + 0x20)};
}

// The sign's characters in the encoding, as units; false for one it
// lacks.  In ISO-2022-JP a change of the set between two characters is a
// designation, after which the sign's units begin anew, the last unit
// before it kept in `before`; `of_ascii` tells whether those units are of
// ASCII.
bool encoded_units(LogEncoding encoding, std::string_view sign, std::u16string& units, int& before, bool& of_ascii) {
  enum class Set { none, ascii, kana, kanji } set = Set::none;
  for (std::size_t i = 0; i < sign.size();) {
    auto byte = static_cast<unsigned char>(sign[i]);
    bool pair = is_cp932_lead_byte(byte) && i + 1 < sign.size();
    std::string_view character = sign.substr(i, pair ? 2 : 1);
    i += character.size();
    Set character_set = byte < 0x80 ? Set::ascii : pair ? Set::kanji : Set::kana;
    if (encoding == LogEncoding::iso2022jp && set != Set::none && character_set != set) {
      before = units.back();
      units.clear();
    }
    set = character_set;
    if (byte < 0x80 || encoding == LogEncoding::cp932) {
      for (char part : character) units.push_back(static_cast<unsigned char>(part));
    } else if (encoding == LogEncoding::utf8 || is_utf16(encoding)) {
      char32_t code_point = code_point_of(cp932_character(character));
      if (code_point == 0 || code_point > 0xFFFF) return false;
      if (is_utf16(encoding)) {
        units.push_back(static_cast<char16_t>(code_point));
      } else {
        char bytes[4];
        std::size_t length = encode_utf8(code_point, bytes);
        for (std::size_t k = 0; k < length; ++k) units.push_back(static_cast<unsigned char>(bytes[k]));
      }
    } else if (!pair) {  // half-width kana: 8Eh and the byte, or the byte less 80h
      if (encoding == LogEncoding::euc_jp) units.push_back(0x8E);
      units.push_back(encoding == LogEncoding::euc_jp ? byte : static_cast<char16_t>(byte - 0x80));
    } else {
      auto jis = jis_pair(byte, static_cast<unsigned char>(character[1]));
      if (!jis) return false;
      unsigned offset = encoding == LogEncoding::euc_jp ? 0x80 : 0;
      units.push_back(static_cast<char16_t>(jis->first + offset));
      units.push_back(static_cast<char16_t>(jis->second + offset));
    }
  }
  of_ascii = set == Set::ascii;
  return !units.empty();
}

}  // namespace

std::optional<LogSign> log_sign_in(LogEncoding encoding, std::string_view sign) {
  std::u16string units;
  int before = -1;
  bool ascii = false;
  if (!encoded_units(encoding, sign, units, before, ascii)) return std::nullopt;
  return LogSign{units[0], units.size() > 1 ? static_cast<int>(units[1]) : -1, before,
                 encoding == LogEncoding::iso2022jp && ascii};
}
