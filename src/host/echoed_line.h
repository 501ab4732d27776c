// A typed line that the program echoes into the DOS screen itself: its
// cp932 bytes and, for every character, the cells it was drawn in.  With
// those, Backspace, Ctrl-W and Ctrl-U take characters back from the screen
// as from the line, each in constant time, and across the start of a row
// when a long answer wrapped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct EchoedCharacter {
  std::size_t bytes = 1;  // in the line: 1, or 2 for a double-byte character
  // The row it was drawn in, with the screen's scrolls since the line began
  // added, so that it stays right when the answer scrolled the screen.
  long long row = 1;
  int first_column = 1;
  int width = 1;  // cells; 0 when where it went is not known
};

struct EchoedLine {
  std::string text;
  std::vector<EchoedCharacter> characters;
  long long scrolls = 0;
};

// Adds a character to the line (`bytes`) and shows it (`shown`: a tab is
// kept in the line and shown as a blank).
void echo_character(EchoedLine& line, std::string_view bytes, std::string_view shown);
// Takes the last character back from the line and from the screen; nothing
// when the line is empty.
void erase_last_character(EchoedLine& line);
