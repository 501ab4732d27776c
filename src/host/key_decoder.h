// Turns what today's terminals send for function, cursor and editing keys
// into what a PC keyboard gave DOS: a 0 byte followed by the scan code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scan_code {
constexpr unsigned char f1 = 0x3B;  // F1 to F10 are 3B to 44
constexpr unsigned char home = 0x47;
constexpr unsigned char up = 0x48;
constexpr unsigned char page_up = 0x49;
constexpr unsigned char left = 0x4B;
constexpr unsigned char right = 0x4D;
constexpr unsigned char end = 0x4F;
constexpr unsigned char down = 0x50;
constexpr unsigned char page_down = 0x51;
constexpr unsigned char insert = 0x52;
constexpr unsigned char del = 0x53;
}  // namespace scan_code

struct EscapeDecoding {
  bool complete = false;     // false: the sequence may go on, wait for more
  std::size_t consumed = 0;  // bytes of the input that the sequence took
  std::string keys;          // what the keyboard delivers for it (may be empty)
};

// What a PC keyboard gave for a key without a character, by its scan code
// (the second byte of the console's 0 or E0h pair): 0 and the scan code for
// the function, cursor and editing keys the program uses, nothing for any
// other key (Shift, F11, ...).
std::string pc_key_from_scan_code(unsigned char code);

// `input` starts with ESC.  A known sequence gives 0 and its scan code; an
// unknown CSI or SS3 sequence is consumed whole and gives nothing; ESC before
// anything else gives 27 alone and leaves the rest.
EscapeDecoding decode_escape_sequence(std::string_view input);
