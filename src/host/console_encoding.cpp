#include "host/console_encoding.h"

#include "host/character_conversion.h"
#include "host/cp932.h"

namespace {

constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";
constexpr std::string_view geta_cp932 = "\x81\xAC";  // 〓

std::size_t unmappable_count = 0;

bool is_trail_byte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Length of the well-formed UTF-8 sequence at the start of `input`: 0 when
// the first byte does not start one, -1 when it is cut off by the end.
int utf8_sequence_length(std::string_view input) {
  auto first = static_cast<unsigned char>(input[0]);
  int length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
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
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= input.size()) return -1;
    auto byte = static_cast<unsigned char>(input[i]);
    unsigned char min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
    if (byte < min || byte > max) return 0;
  }
  return length;
}

}  // namespace

std::size_t cp932_to_utf8(std::string_view input, std::string& output, bool final) {
  std::size_t position = 0;
  while (position < input.size()) {
    // Plain ASCII, control bytes and escape sequences included, runs through.
    std::size_t run = position;
    while (run < input.size() && static_cast<unsigned char>(input[run]) < 0x80) ++run;
    output.append(input.data() + position, run - position);
    position = run;
    if (position == input.size()) break;

    auto byte = static_cast<unsigned char>(input[position]);
    std::size_t width = 1;
    if (is_cp932_lead_byte(byte)) {
      if (position + 1 == input.size()) {
        if (!final) break;
        width = 0;  // cut double-byte character at the very end
      } else if (is_trail_byte(static_cast<unsigned char>(input[position + 1]))) {
        width = 2;
      } else {
        width = 0;
      }
    }
    if (width == 0 || !convert_cp932_character(input.substr(position, width), output)) {
      output.append(replacement_utf8);
      position += 1;
    } else {
      position += width;
    }
  }
  return position;
}

std::size_t utf8_to_cp932(std::string_view input, std::string& output, bool final) {
  std::size_t position = 0;
  while (position < input.size()) {
    auto byte = static_cast<unsigned char>(input[position]);
    if (byte < 0x80) {
      output.push_back(static_cast<char>(byte));
      ++position;
      continue;
    }
    int length = utf8_sequence_length(input.substr(position));
    if (length < 0) {
      if (!final) break;
      length = 0;
    }
    if (length == 0) {
      output.push_back(static_cast<char>(byte));  // not UTF-8: passes unchanged
      ++position;
      continue;
    }
    if (!convert_utf8_character(input.substr(position, static_cast<std::size_t>(length)), output)) {
      output.append(geta_cp932);
      ++unmappable_count;
    }
    position += static_cast<std::size_t>(length);
  }
  return position;
}

std::size_t unmappable_character_count() { return unmappable_count; }
void reset_unmappable_character_count() { unmappable_count = 0; }
