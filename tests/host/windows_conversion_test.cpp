// The Windows build's cp932 conversion, which is the system's own, against
// iconv for every code, both ways: the Windows program prints what it makes of each
// (tests/windows/conversion_dump.cpp), run through the emulator, when
// TOBI482_TEST_CONVERSION_DUMP names it (scripts/test_windows.sh does).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/console_encoding.h"
#include "support/utf8_code.h"
#include "support/iconv_reference.h"

namespace {

std::string hex_of(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex;
}

TEST(WindowsConversion, AgreesWithIconvForEveryCode) {
  const char* dump = std::getenv("TOBI482_TEST_CONVERSION_DUMP");
  if (!dump || !*dump) GTEST_SKIP() << "no Windows build named in TOBI482_TEST_CONVERSION_DUMP";
  const char* emulator = std::getenv("TOBI482_TEST_EMULATOR");
  std::string command = std::string(emulator && *emulator ? emulator : "") + " '" + dump + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> lines;
  char line[64];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  ASSERT_EQ(pclose(pipe), 0);
  ASSERT_EQ(lines.size(), 256u + 65536u + (0x10000u - 0x80u));
  std::size_t index = 0;
  for (unsigned first = 0; first <= 0xFF; ++first) {
    EXPECT_EQ(lines[index++], hex_of(iconv_reference_to_utf8(std::string(1, static_cast<char>(first)))))
        << std::hex << first;
  }
  for (unsigned first = 0; first <= 0xFF; ++first) {
    for (unsigned second = 0; second <= 0xFF; ++second) {
      std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      EXPECT_EQ(lines[index++], hex_of(iconv_reference_to_utf8(pair))) << std::hex << first << " " << second;
    }
  }
  // Back to cp932, as this build gives it from its table built on iconv;
  // surrogates, which are no characters, included.
  for (unsigned code = 0x80; code <= 0xFFFF; ++code) {
    std::string expected;
    utf8_to_cp932(utf8_of(code), expected, true);
    EXPECT_EQ(lines[index++], hex_of(expected)) << "U+" << std::hex << code;
  }
}

}  // namespace
