// Prints what the Windows build's console conversion makes of every cp932
// code, each byte alone and then each byte pair as the whole input, and then
// of every character from U+0080 to U+FFFF back to cp932, one line each:
// the result in hexadecimal.  The POSIX suite holds it against iconv
// (host/windows_conversion_test.cpp).
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

#include "host/console_encoding.h"
#include "support/utf8_code.h"

namespace {

void print_hex(const std::string& bytes) {
  for (char byte : bytes) std::printf("%02x", static_cast<unsigned char>(byte));
  std::putchar('\n');
}

void print_conversion(const std::string& input) {
  std::string output;
  cp932_to_utf8(input, output, true);
  print_hex(output);
}

}  // namespace

int main() {
  _setmode(1, _O_BINARY);
  for (unsigned first = 0; first <= 0xFF; ++first) print_conversion(std::string(1, static_cast<char>(first)));
  for (unsigned first = 0; first <= 0xFF; ++first) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      print_conversion({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  for (unsigned code = 0x80; code <= 0xFFFF; ++code) {
    std::string output;
    utf8_to_cp932(utf8_of(code), output, true);
    print_hex(output);
  }
  return 0;
}
