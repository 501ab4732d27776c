#include "host/decimal_text.h"

// Written digit by digit, from the end: the page counter of a long index
// pass is printed by the hundred thousand, and format parsing cost more
// than the rest.
DecimalText::DecimalText(long long number) {
  start_ = capacity - 1;
  digits_[start_] = '\0';
  // The magnitude as unsigned, which holds that of the most negative number.
  unsigned long long value =
      number < 0 ? 0ull - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
  do {
    digits_[--start_] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (number < 0) digits_[--start_] = '-';
}
