#include "host/east_asian_width.h"

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// East Asian Width W and F, as far as cp932 reaches.
constexpr Range wide_ranges[] = {
    {0x2E80, 0x303E},  // CJK radicals, ideographic description, CJK symbols and punctuation
    {0x3041, 0x33FF},  // hiragana, katakana, bopomofo, enclosed CJK, CJK compatibility
    {0x3400, 0x4DBF},  // CJK extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFE30, 0xFE4F},  // CJK compatibility forms
    {0xFF01, 0xFF60},  // fullwidth forms
    {0xFFE0, 0xFFE6},  // fullwidth signs
};

}  // namespace

bool is_always_wide(char32_t character) {
  for (const Range& range : wide_ranges) {
    if (character >= range.first && character <= range.last) return true;
  }
  return false;
}
