// The UTF-8 form of a code point of the Basic Multilingual Plane from 80h
// on, for the tests that go through every character of a code page.
#pragma once

#include <string>

inline std::string utf8_of(unsigned code) {
  std::string text;
  if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
  } else {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
  }
  text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  return text;
}
