#include "core/decimal_text.h"

#include <cstdio>
#include <string_view>

DecimalText decimal(std::int16_t number) {
  char digits[DecimalText::capacity];
  int length = std::snprintf(digits, sizeof digits, "%d", number);
  return std::string_view(digits, length > 0 ? static_cast<std::size_t>(length) : 0);
}
