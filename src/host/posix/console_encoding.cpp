#include "text/character_conversion.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

#include "host/console_encoding.h"

namespace {

// Runs one character through an iconv descriptor; false when it is refused.
bool convert_one(iconv_t descriptor, std::string_view character, std::string& output) {
  char input_copy[8];
  char converted[16];
  std::memcpy(input_copy, character.data(), character.size());
  char* in = input_copy;
  std::size_t in_left = character.size();
  char* out = converted;
  std::size_t out_left = sizeof converted;
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  if (iconv(descriptor, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
    return false;
  }
  output.append(converted, sizeof converted - out_left);
  return true;
}

iconv_t cp932_to_utf8_descriptor() {
  static iconv_t descriptor = iconv_open("UTF-8", "CP932");
  return descriptor;
}

iconv_t utf8_to_cp932_descriptor() {
  static iconv_t descriptor = iconv_open("CP932", "UTF-8");
  return descriptor;
}

}  // namespace

bool convert_cp932_character(std::string_view character, std::string& output) {
  return convert_one(cp932_to_utf8_descriptor(), character, output);
}

bool convert_utf8_character(std::string_view character, std::string& output) {
  return convert_one(utf8_to_cp932_descriptor(), character, output);
}

namespace {

bool names_utf8(std::string_view name) {
  for (std::string_view form : {"UTF-8", "utf-8", "UTF8", "utf8"}) {
    if (name.find(form) != std::string_view::npos) return true;
  }
  return false;
}

// The locale variable that decides the character type, as setlocale reads it.
std::string_view locale_variable() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "";
}

}  // namespace

ConsoleCodeset codeset_from_locale() {
  ConsoleCodeset result;
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    result = names_utf8(codeset ? codeset : "") ? ConsoleCodeset::utf8 : ConsoleCodeset::passthrough;
  } else {
    // A locale that is named but not installed on this machine still tells
    // what the terminal speaks.
    result = names_utf8(locale_variable()) ? ConsoleCodeset::utf8 : ConsoleCodeset::passthrough;
  }
  // The program's own text handling stays byte-wise whatever the locale.
  std::setlocale(LC_CTYPE, "C");
  return result;
}

