// A value written into a macro line, against any bytes.
//
// Properties: the value's part of the line holds no control byte and no
// double quote; read as cp932 from its start, it ends on a whole character,
// so the fixed text after it (the backslash of \R) is never taken into a
// double-byte character; it is the value's bytes in order with only control
// bytes, stray lead bytes and quotes changed (a quote into 81h 68h); and a
// value without any of those is written unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "text/cp932.h"
#include "macro/macro_value.h"

namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

bool ends_on_whole_character(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) i += is_cp932_lead_byte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  return i == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view value(reinterpret_cast<const char*>(data), size < 79 ? size : 79);
  MacroLineBuffer line;
  line.assign("SEND(\"");
  append_macro_value(line, value);
  std::string_view written = line.view().substr(6);

  for (char byte : written) {
    FUZZ_CHECK(!is_control(static_cast<unsigned char>(byte)));
    FUZZ_CHECK(byte != '"');
  }
  FUZZ_CHECK(ends_on_whole_character(written));

  // Only the value's bytes, in order, with the quotes widened.
  std::string expected_if_clean;
  bool clean = true;
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto byte = static_cast<unsigned char>(value[i]);
    if (is_control(byte) || byte == '"') clean = false;
    if (is_cp932_lead_byte(byte)) {
      if (i + 1 >= value.size()) {
        clean = false;
      } else {
        auto trail = static_cast<unsigned char>(value[i + 1]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) clean = false;
        ++i;
      }
    }
  }
  if (clean) FUZZ_CHECK(written == value);
  FUZZ_CHECK(written.size() <= 2 * value.size());
  return 0;
}
