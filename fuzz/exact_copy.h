// A copy of a text in a buffer of exactly its size, so that
// AddressSanitizer sees any read past its end.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

// A copy of `text` in a buffer of exactly its size.
struct ExactCopy {
  explicit ExactCopy(std::string_view text) : bytes(new char[text.size()]), size(text.size()) {
    std::memcpy(bytes.get(), text.data(), text.size());
  }
  std::string_view view() const { return {bytes.get(), size}; }
  std::unique_ptr<char[]> bytes;
  std::size_t size;
};
