#include "core/decimal_text.h"

#include <string_view>

// Written digit by digit: the page counter of a long index pass is printed
// by the hundred thousand, and format parsing cost more than the rest.
DecimalText decimal(long long number) {
  char digits[DecimalText::capacity];
  std::size_t start = sizeof digits;
  // The magnitude as unsigned, which holds that of the most negative number.
  unsigned long long value =
      number < 0 ? 0ull - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (number < 0) digits[--start] = '-';
  return std::string_view(digits + start, sizeof digits - start);
}
