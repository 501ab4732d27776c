// cp932 to UTF-8 as iconv gives it, asked for each character by itself:
// what the console's conversion must reproduce, for its tests and its fuzz
// target.  A lead byte without a trail byte after it, or a character iconv
// refuses, is one U+FFFD for its first byte; the rest goes on after it.
#pragma once

#include <cstddef>
#include <cstring>
#include <iconv.h>
#include <string>
#include <string_view>

inline std::string iconv_reference_to_utf8(std::string_view input) {
  static iconv_t descriptor = iconv_open("UTF-8", "CP932");
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string output;
  std::size_t position = 0;
  while (position < input.size()) {
    auto byte = static_cast<unsigned char>(input[position]);
    if (byte < 0x80) {
      output.push_back(static_cast<char>(byte));
      ++position;
      continue;
    }
    std::size_t width = 1;
    if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
      auto trail = position + 1 < input.size() ? static_cast<unsigned char>(input[position + 1]) : 0;
      width = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC) ? 2 : 0;
    }
    bool refused = true;
    char converted[16];
    std::size_t converted_length = 0;
    if (width != 0) {
      char in_copy[2];
      std::memcpy(in_copy, input.data() + position, width);
      char* in = in_copy;
      char* out = converted;
      std::size_t in_left = width, out_left = sizeof converted;
      iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
      refused = iconv(descriptor, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0;
      converted_length = sizeof converted - out_left;
    }
    if (refused) {
      output += replacement;
      position += 1;
    } else {
      output.append(converted, converted_length);
      position += width;
    }
  }
  return output;
}
