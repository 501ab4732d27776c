#include "host/echoed_line.h"

#include "host/console_output.h"
#include "host/decimal_text.h"
#include "host/dos_screen.h"

void echo_character(EchoedLine& line, std::string_view bytes, std::string_view shown) {
  OutputCursor before = output_cursor();
  output_bytes(shown);
  OutputCursor after = output_cursor();
  line.text.append(bytes);

  // Where it went: on a row of its own when the last one was full or it did
  // not fit into what was left; the same row number then means the screen
  // scrolled up.
  bool next_row = before.at_row_end || after.row != before.row || after.column < before.column;
  if (next_row && after.row == before.row) ++line.scrolls;
  EchoedCharacter character;
  character.bytes = bytes.size();
  character.row = after.row + line.scrolls;
  character.first_column = next_row ? 1 : before.column;
  int last_column = after.at_row_end ? DosScreen::columns : after.column - 1;
  character.width = last_column - character.first_column + 1;
  if (character.width < 1 || character.width > 2) character.width = 0;
  line.characters.push_back(character);
}

void erase_last_character(EchoedLine& line) {
  if (line.characters.empty()) return;
  EchoedCharacter last = line.characters.back();
  line.characters.pop_back();
  line.text.erase(line.text.size() - last.bytes);

  OutputCursor cursor = output_cursor();
  long long row = last.row - line.scrolls;
  int last_column = last.first_column + last.width - 1;
  bool just_before_cursor = last.width == static_cast<int>(last.bytes) && row == cursor.row &&
                            (cursor.at_row_end ? last_column == cursor.column : last_column + 1 == cursor.column);
  if (just_before_cursor) {
    // Within the row: back over it, blank it, back again.
    output_bytes(last.bytes == 2 ? std::string_view("\b\b  \b\b") : std::string_view("\b \b"));
    return;
  }
  // On the row above (the answer wrapped), where Backspace does not go:
  // blanked where it stands, and the cursor left there.  A character that
  // scrolled off the top is gone from the screen already.
  if (last.width == 0 || row < 1) return;
  std::string position = "\x1b[";
  position.append(decimal(row).view()).append(";").append(decimal(last.first_column).view()).append("H");
  output_bytes(position + std::string(static_cast<std::size_t>(last.width), ' ') + position);
}
