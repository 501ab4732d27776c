// The console encoding on Windows: the console's code page decides, and the
// conversion is the system's own.
#include "host/character_conversion.h"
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

}  // namespace

bool convert_cp932_character(std::string_view character, std::string& output) {
  return convert(cp932, CP_UTF8, character, output);
}

bool convert_utf8_character(std::string_view character, std::string& output) {
  return convert(CP_UTF8, cp932, character, output);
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
