// Seconds on the monotonic clock for the benchmarks' figures (<chrono>
// cannot be compiled for the cp932 execution character set).
#pragma once

#include <time.h>

inline double now_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
