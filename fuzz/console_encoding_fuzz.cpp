// The console encoding converters against any bytes, in both directions.
//
// Properties: nothing is read past the input (every piece is converted from
// a buffer of exactly its size); output is only ever appended; at most the
// bytes of one unfinished character are left unconsumed, and none when the
// input is final; cp932 to UTF-8 always gives valid UTF-8; every byte below
// 40 (controls, ESC and what escape sequences are made of: these are never
// part of a double-byte character) comes out unchanged and in order; and a
// text converted in two pieces, the way the console output and the keyboard
// see it, gives the same as the whole text converted at once; and cp932 to
// UTF-8 gives exactly what iconv gives asked for each character by itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "exact_copy.h"
#include "fuzz_check.h"
#include "host/console_encoding.h"
#include "support/iconv_reference.h"

namespace {

using Converter = std::size_t (*)(std::string_view, std::string&, bool);

// The converters are written to leave no more than this unconsumed.
constexpr std::size_t longest_unfinished_cp932 = 1;
constexpr std::size_t longest_unfinished_utf8 = 3;

constexpr std::string_view earlier_output = "earlier";

bool is_valid_utf8(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    auto first = static_cast<unsigned char>(text[position]);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (first < 0x80) {
      length = 1;
    } else if (first >= 0xC2 && first <= 0xDF) {
      length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
      length = 3;
      if (first == 0xE0) low = 0xA0;
      if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
      length = 4;
      if (first == 0xF0) low = 0x90;
      if (first == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (position + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      auto byte = static_cast<unsigned char>(text[position + i]);
      if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return false;
    }
    position += length;
  }
  return true;
}

std::string low_bytes(std::string_view text) {
  std::string result;
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) < 0x40) result.push_back(byte);
  }
  return result;
}

// Converts `text` after some earlier output; checks the consumption and that
// the earlier output stayed.  Returns the new output.
std::string convert(Converter converter, std::string_view text, bool final, std::size_t longest_unfinished,
                    std::size_t& consumed) {
  ExactCopy copy(text);
  std::string output(earlier_output);
  consumed = converter(copy.view(), output, final);
  FUZZ_CHECK(consumed <= text.size());
  FUZZ_CHECK(final ? consumed == text.size() : text.size() - consumed <= longest_unfinished);
  FUZZ_CHECK(std::string_view(output).substr(0, earlier_output.size()) == earlier_output);
  return output.substr(earlier_output.size());
}

void check_direction(Converter converter, std::string_view text, std::size_t cut, std::size_t longest_unfinished,
                     bool gives_utf8) {
  std::size_t consumed;
  std::string whole = convert(converter, text, true, longest_unfinished, consumed);
  if (gives_utf8) FUZZ_CHECK(is_valid_utf8(whole));
  FUZZ_CHECK(low_bytes(whole) == low_bytes(text));

  std::string unfinished = convert(converter, text, false, longest_unfinished, consumed);
  if (gives_utf8) FUZZ_CHECK(is_valid_utf8(unfinished));
  std::string rest = convert(converter, text.substr(consumed), true, longest_unfinished, consumed);
  FUZZ_CHECK(unfinished + rest == whole);

  std::string first = convert(converter, text.substr(0, cut), false, longest_unfinished, consumed);
  std::string second = convert(converter, text.substr(consumed), true, longest_unfinished, consumed);
  FUZZ_CHECK(first + second == whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says where the text is cut in two (0 to 255 for its start
  // to its end).
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t cut = text.size() * data[0] / 255;
  check_direction(cp932_to_utf8, text, cut, longest_unfinished_cp932, true);
  std::string utf8;
  cp932_to_utf8(ExactCopy(text).view(), utf8, true);
  FUZZ_CHECK(utf8 == iconv_reference_to_utf8(text));
  check_direction(utf8_to_cp932, text, cut, longest_unfinished_utf8, false);
  return 0;
}
