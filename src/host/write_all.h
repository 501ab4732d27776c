// Writing a whole byte text to a descriptor: a write may take only part of
// it, or be interrupted by a signal, so the rest goes in further writes.
#pragma once

#include <cstddef>
#include <string_view>

struct WriteOutcome {
  bool complete = true;    // false: a write failed (full disk, closed pipe, ...)
  std::size_t bytes = 0;   // bytes that reached the descriptor
  std::size_t calls = 0;   // write calls that took bytes
};

WriteOutcome write_all(int descriptor, std::string_view bytes);
