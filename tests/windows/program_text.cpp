// The test texts' conversions on Windows, through the system's code-page
// conversion (the POSIX build's are in support/cp932_text.cpp, by iconv).
#include <stdexcept>
#include <string>
#include <windows.h>

#include "support/cp932_text.h"

namespace {

std::string convert(const std::string& text, unsigned from, unsigned to) {
  // An empty text has to return here, because MultiByteToWideChar returns 0 for a zero length,
  // which would throw below.
  if (text.empty()) return text;
  // One UTF-16 unit per input byte is enough: a four-byte UTF-8 character becomes two units.
  std::wstring wide(text.size(), L'\0');
  int wide_length = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                        wide.data(), static_cast<int>(wide.size()));
  if (wide_length <= 0) throw std::runtime_error("text does not convert: " + text);
  std::string output(static_cast<std::size_t>(wide_length) * 4, '\0');
  // Unlike the strict decoding above, a character that code page 932 lacks does not throw here;
  // the system substitutes another for it.
  int length = WideCharToMultiByte(to, 0, wide.data(), wide_length, output.data(), static_cast<int>(output.size()),
                                   nullptr, nullptr);
  if (length <= 0) throw std::runtime_error("text does not convert: " + text);
  output.resize(static_cast<std::size_t>(length));
  return output;
}

}  // namespace

std::string cp932(const std::string& utf8_text) { return convert(utf8_text, CP_UTF8, 932); }
std::string utf8(const std::string& cp932_text) { return convert(cp932_text, 932, CP_UTF8); }
