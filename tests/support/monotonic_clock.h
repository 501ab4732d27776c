// Seconds on the monotonic clock, for time limits and for figures in
// failure messages (<chrono> cannot be built with the cp932 execution
// character set).
#pragma once

#include <time.h>

inline double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
