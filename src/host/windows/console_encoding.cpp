// The console encoding on Windows: the console's code page decides, and the
// conversion is the system's own.
#include "text/character_conversion.h"
#include "host/console_encoding.h"

#include <windows.h>

#include "host/windows/console_state.h"

namespace {

constexpr unsigned cp932 = 932;
unsigned code_page = 0;

// Through UTF-16; false when a byte is not valid in `from` or a character
// has no counterpart in `to`.
bool convert(unsigned from, unsigned to, std::string_view character, std::string& output) {
  wchar_t wide[4];
  int wide_length = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, character.data(),
                                        static_cast<int>(character.size()), wide, 4);
  if (wide_length <= 0) return false;
  char converted[16];
  BOOL used_default = FALSE;
  BOOL* used_default_pointer = to == CP_UTF8 ? nullptr : &used_default;
  DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int length = WideCharToMultiByte(to, flags, wide, wide_length, converted, sizeof converted, nullptr,
                                   used_default_pointer);
  if (length <= 0 || used_default) return false;
  output.append(converted, static_cast<std::size_t>(length));
  return true;
}

// Where Windows' code page 932 and the POSIX build's cp932 (iconv's) part
// ways, the POSIX build's answer, so that both builds write the same files:
// Windows has 80h and A0h, FDh to FFh stand for U+0080 and U+F8F0 to U+F8F3,
// which iconv refuses; iconv takes nine characters of the JIS tables to
// their cp932 look-alikes, which Windows refuses.
struct Cp932Difference {
  std::string_view utf8;
  std::string_view cp932;  // empty: no such character
};
constexpr Cp932Difference posix_cp932[] = {
    {"\xC2\x80", ""},          {"\xEF\xA3\xB0", ""},     {"\xEF\xA3\xB1", ""},
    {"\xEF\xA3\xB2", ""},     {"\xEF\xA3\xB3", ""},     {"\xC2\xA2", "\x81\x91"},
    {"\xC2\xA3", "\x81\x92"}, {"\xC2\xA5", "\x5C"},     {"\xC2\xAC", "\x81\xCA"},
    {"\xE2\x80\x94", "\x81\x5C"}, {"\xE2\x80\x96", "\x81\x61"}, {"\xE2\x80\xBE", "\x7E"},
    {"\xE2\x88\x92", "\x81\x7C"}, {"\xE3\x80\x9C", "\x81\x60"},
};

}  // namespace

bool convert_cp932_character(std::string_view character, std::string& output) {
  if (character == "\x80") return false;  // U+0080 on Windows, nothing for iconv
  return convert(cp932, CP_UTF8, character, output);
}

bool convert_utf8_character(std::string_view character, std::string& output) {
  for (const Cp932Difference& difference : posix_cp932) {
    if (character != difference.utf8) continue;
    output.append(difference.cp932);
    return !difference.cp932.empty();
  }
  return convert(CP_UTF8, cp932, character, output);
}

// A character at a time: the system's conversion of a run of text would
// refuse the whole run for one character it has no counterpart for.
ConvertedCharacters convert_cp932_characters(const CharacterList& characters) {
  return convert_one_by_one(characters, convert_cp932_character);
}

ConvertedCharacters convert_utf8_characters(const CharacterList& characters) {
  return convert_one_by_one(characters, convert_utf8_character);
}

unsigned console_code_page() {
  if (code_page == 0) {
    code_page = GetConsoleOutputCP();
    if (code_page == 0) code_page = GetOEMCP();  // no console: the system's
  }
  return code_page;
}

ConsoleCodeset codeset_from_locale() {
  return console_code_page() == cp932 ? ConsoleCodeset::passthrough : ConsoleCodeset::utf8;
}
