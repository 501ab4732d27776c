// A number as the program writes it, on the screen, in the macro and in the
// screen model's dumps: plain signed decimal, a minus sign before a negative
// number.  The one way numbers become text, so that nothing the program
// writes ever disagrees with another.
#pragma once

#include <cstddef>
#include <string_view>

class DecimalText {
 public:
  static constexpr std::size_t capacity = 21;  // "-9223372036854775808" and the terminator

  explicit DecimalText(long long number);
  std::string_view view() const { return {digits_ + start_, capacity - 1 - start_}; }
  const char* c_str() const { return digits_ + start_; }
  std::size_t size() const { return capacity - 1 - start_; }

 private:
  char digits_[capacity];
  std::size_t start_;
};

inline DecimalText decimal(long long number) { return DecimalText(number); }
