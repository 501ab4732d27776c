// The key decoder against any bytes after an ESC.
//
// Properties: it reads nothing past its input (each prefix is decoded from a
// buffer of exactly its size, so AddressSanitizer sees any over-read); a
// complete decoding takes at least one byte and no more than there are; an
// unfinished one takes nothing, gives nothing and is never longer than a
// sequence may be, so the keyboard never waits for ever; a control byte
// after the ESC is never swallowed, since it is a key of its own or starts
// the next sequence; the keys given are ESC alone or 0 and a known scan
// code; and once a prefix decodes completely, longer inputs decode the same,
// so a complete sequence is consumed whole however the bytes arrive.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "fuzz_check.h"
#include "host/key_decoder.h"

namespace {

// Longer inputs add nothing new to look at.
constexpr std::size_t longest_input = 96;

bool is_known_scan_code(unsigned char code) {
  if (code >= scan_code::f1 && code < scan_code::f1 + 10) return true;
  switch (code) {
    case scan_code::home: case scan_code::up: case scan_code::page_up: case scan_code::left:
    case scan_code::right: case scan_code::end: case scan_code::down: case scan_code::page_down:
    case scan_code::insert: case scan_code::del:
      return true;
    default:
      return false;
  }
}

void check_one(std::string_view input, const EscapeDecoding& decoding) {
  if (!decoding.complete) {
    FUZZ_CHECK(decoding.consumed == 0);
    FUZZ_CHECK(decoding.keys.empty());
    // Only a sequence that can still go on waits: after ESC [ or ESC O come
    // parameter and intermediate bytes only, none that would end it (and
    // the second "[" of the Linux console's function keys).
    for (std::size_t i = 2; i < input.size(); ++i) {
      auto byte = static_cast<unsigned char>(input[i]);
      if (i == 2 && input[1] == '[' && byte == '[') continue;
      FUZZ_CHECK(byte >= 0x20 && byte <= 0x3F);
    }
    return;
  }
  FUZZ_CHECK(decoding.consumed >= 1);
  FUZZ_CHECK(decoding.consumed <= input.size());
  for (std::size_t i = 1; i < decoding.consumed; ++i) {
    FUZZ_CHECK(static_cast<unsigned char>(input[i]) >= 0x20);
  }
  const std::string& keys = decoding.keys;
  if (keys.size() == 1) {
    FUZZ_CHECK(keys[0] == '\x1b');
    FUZZ_CHECK(decoding.consumed == 1);
  } else if (keys.size() == 2) {
    FUZZ_CHECK(keys[0] == '\0');
    FUZZ_CHECK(is_known_scan_code(static_cast<unsigned char>(keys[1])));
  } else {
    FUZZ_CHECK(keys.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t length = size + 1 > longest_input ? longest_input : size + 1;
  std::optional<EscapeDecoding> settled;
  for (std::size_t prefix = 1; prefix <= length; ++prefix) {
    std::unique_ptr<char[]> bytes(new char[prefix]);
    bytes[0] = '\x1b';
    std::memcpy(bytes.get() + 1, data, prefix - 1);
    std::string_view input(bytes.get(), prefix);
    EscapeDecoding decoding = decode_escape_sequence(input);
    check_one(input, decoding);
    if (settled) {
      FUZZ_CHECK(decoding.complete);
      FUZZ_CHECK(decoding.consumed == settled->consumed);
      FUZZ_CHECK(decoding.keys == settled->keys);
    } else if (decoding.complete) {
      settled = decoding;
    }
  }
  return 0;
}
