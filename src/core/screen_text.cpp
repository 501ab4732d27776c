/*
 * Gives log text its screen form, printed directly, measured or built as a bounded string. All
 * three functions rest on the same test for control bytes, so the measured length matches what is
 * printed.
 */
#include "core/screen_text.h"

#include "core/console.h"
#include "text/cp932.h"

namespace {

// Testing single bytes is enough even in double-byte text, since a valid cp932 trail byte is at
// least 0x40 and never 0x7F.
constexpr bool shown_as_caret(unsigned char byte) {
  return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
}

}  // namespace

void print_log_text(std::string_view text) {
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (!shown_as_caret(byte)) continue;
    print_text(text.substr(run_start, i - run_start));
    // Adding 0x40 gives the caret letter: 0x1B becomes 0x5B, '['.
    const char caret[2] = {'^', static_cast<char>(byte == 0x7F ? '?' : byte + 0x40)};
    print_text({caret, 2});
    run_start = i + 1;
  }
  print_text(text.substr(run_start));
}

std::size_t shown_log_text_length(std::string_view text) {
  std::size_t length = text.size();
  for (char byte : text) {
    if (shown_as_caret(static_cast<unsigned char>(byte))) ++length;
  }
  return length;
}

std::string shown_log_text(std::string_view text, std::size_t limit) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t width = 1;
    if (shown_as_caret(byte)) {
      // A pair that does not fit ends the text: with a limit of 5 and 4 bytes shown, the result
      // stays at 4.
      if (shown.size() + 2 > limit) break;
      shown.push_back('^');
      shown.push_back(static_cast<char>(byte == 0x7F ? '?' : byte + 0x40));
    } else {
      // A lead byte and the byte after it stay together, unless that byte
      // is a control byte, which has its caret form of its own.
      if (is_cp932_lead_byte(byte) && i + 1 < text.size() &&
          !shown_as_caret(static_cast<unsigned char>(text[i + 1]))) {
        width = 2;
      }
      if (shown.size() + width > limit) break;
      shown.append(text.substr(i, width));
    }
    i += width;
  }
  return shown;
}
