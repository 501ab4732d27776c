#include "core/decimal_text.h"

#include <string_view>

// Written digit by digit: the page counter of a long index pass is printed
// by the hundred thousand, and format parsing cost more than the rest.
DecimalText decimal(std::int16_t number) {
  char digits[DecimalText::capacity];
  std::size_t start = sizeof digits;
  int value = number < 0 ? -static_cast<int>(number) : number;
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (number < 0) digits[--start] = '-';
  return std::string_view(digits + start, sizeof digits - start);
}
