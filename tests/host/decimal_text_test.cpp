// The one way numbers become text: plain signed decimal, as printf's "%d"
// and the standard library write it, to the ends of the widest range.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "host/decimal_text.h"

namespace {

TEST(Decimal, WritesWhatTheStandardLibraryWrites) {
  const long long numbers[] = {0,   1,    -1,     9,      10,     -10,       137,      1682,     -32768,
                               32767, 99999, 100000, INT_MIN, INT_MAX, LLONG_MIN, LLONG_MAX, LLONG_MIN + 1};
  for (long long number : numbers) EXPECT_EQ(decimal(number).view(), std::to_string(number)) << number;
}

}  // namespace
