// A fixed-capacity byte text: the fields of the user's answers, the line
// buffers and every other text whose size the program fixes in advance.
//
// The capacity counts the terminating zero, so a FixedText<20> holds at most
// 19 bytes.  Writing more never stores past the capacity: the text is cut at
// the last whole cp932 character that fits, so a double-byte character is
// never split into a stray lead byte.  The length is kept explicitly, so a
// text may carry NUL bytes (a capture log can hold them).
#pragma once

#include <cstddef>
#include <string_view>

#include "text/cp932.h"

template <std::size_t Capacity>
class FixedText {
  static_assert(Capacity >= 1);

 public:
  static constexpr std::size_t capacity = Capacity;
  static constexpr std::size_t max_length = Capacity - 1;

  constexpr FixedText() = default;
  constexpr FixedText(std::string_view text) { assign(text); }  // NOLINT: texts convert freely

  constexpr void assign(std::string_view text) {
    length_ = cp932_clean_cut(text, max_length);
    for (std::size_t i = 0; i < length_; ++i) bytes_[i] = text[i];
    bytes_[length_] = '\0';
  }

  constexpr void append(std::string_view text) {
    std::size_t room = max_length - length_;
    std::size_t kept = cp932_clean_cut(text, room);
    for (std::size_t i = 0; i < kept; ++i) bytes_[length_ + i] = text[i];
    length_ += kept;
    bytes_[length_] = '\0';
  }

  // Every byte of the text set to `byte`, up to the full length.
  constexpr void fill(char byte) {
    for (std::size_t i = 0; i < max_length; ++i) bytes_[i] = byte;
    length_ = max_length;
    bytes_[length_] = '\0';
  }

  constexpr void clear() { assign({}); }

  // Shortens the text to at most `limit` bytes, cutting cleanly.
  constexpr void cut(std::size_t limit) {
    length_ = cp932_clean_cut(view(), limit);
    bytes_[length_] = '\0';
  }

  constexpr std::string_view view() const { return {bytes_, length_}; }
  constexpr const char* c_str() const { return bytes_; }
  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr char operator[](std::size_t index) const { return index < length_ ? bytes_[index] : '\0'; }
  constexpr bool operator==(std::string_view text) const { return view() == text; }

  // Direct byte access for helpers that change letters in place.
  constexpr char* data() { return bytes_; }

 private:
  char bytes_[Capacity] = {};
  std::size_t length_ = 0;
};

// Upper-casing of typed answers.  Only the single-byte ASCII letters a to z
// change; both bytes of a cp932 double-byte character are left alone, since
// its second byte can fall in the range of a lower-case letter.
template <std::size_t Capacity>
constexpr void ascii_upper(FixedText<Capacity>& text) {
  char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (is_cp932_lead_byte(byte)) {
      ++i;  // the trail byte belongs to the same character
      continue;
    }
    if (byte >= 'a' && byte <= 'z') bytes[i] = static_cast<char>(byte - 'a' + 'A');
  }
}
