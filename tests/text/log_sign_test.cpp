// The signs of the location markers as a log in each encoding holds them:
// what the reader looks for in the log's own bytes.  The narrow literals
// here are cp932.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "text/log_sign.h"

namespace {

struct SignCase {
  std::string_view sign;
  LogEncoding encoding;
  std::optional<LogSign> expected;
};

TEST(LogSign, IsTheSignsFirstUnitsInTheLogsEncoding) {
  using enum LogEncoding;
  const SignCase cases[] = {
      {"->", cp932, LogSign{'-', '>'}},
      {"->", utf16be, LogSign{'-', '>'}},
      {":受", cp932, LogSign{':', 0x8E}},
      {":受", utf8, LogSign{':', 0xE5}},
      {":受", euc_jp, LogSign{':', 0xBC}},
      // A designation stands between ':' and 受: the kanji's pair, which
      // only escape sequences may part from the ':' before it.
      {":受", iso2022jp, LogSign{'<', 'u', ':'}},
      {":受", utf16le, LogSign{':', 0x53D7}},
      {"番", cp932, LogSign{0x94, 0xD4}},
      {"番", utf8, LogSign{0xE7, 0x95}},
      {"番", euc_jp, LogSign{0xC8, 0xD6}},
      {"番", iso2022jp, LogSign{'H', 'V'}},
      {"番", utf16be, LogSign{0x756A}},
      // After a kanji, ISO-2022-JP's designation of ASCII.
      {"番)", iso2022jp, LogSign{')', -1, 'V'}},
      {"ｱ)", euc_jp, LogSign{0x8E, 0xB1}},
      {"ｱ", iso2022jp, LogSign{0x31}},
      {"ｱ", utf16le, LogSign{0xFF71}},
      // An IBM extension has no JIS X 0208 pair.
      {"\xFA\x40", euc_jp, std::nullopt},
      {"\xFA\x40", iso2022jp, std::nullopt},
      {"", utf8, std::nullopt},
  };
  for (const SignCase& c : cases) {
    std::optional<LogSign> sign = log_sign_in(c.encoding, c.sign);
    ASSERT_EQ(sign.has_value(), c.expected.has_value()) << c.sign << " in " << log_encoding_name(c.encoding);
    if (!sign) continue;
    EXPECT_EQ(sign->first, c.expected->first) << c.sign << " in " << log_encoding_name(c.encoding);
    EXPECT_EQ(sign->second, c.expected->second) << c.sign << " in " << log_encoding_name(c.encoding);
    EXPECT_EQ(sign->before, c.expected->before) << c.sign << " in " << log_encoding_name(c.encoding);
  }
}

}  // namespace
