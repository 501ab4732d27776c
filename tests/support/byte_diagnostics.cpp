/*
 * Finds the first break of the CR LF line form in a macro text, and spells bytes as a C literal.
 * The check uses the literal to quote an unfinished last line.
 */
#include "support/byte_diagnostics.h"

#include <cstdio>

std::string macro_line_fault(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
      return "CR without LF at byte " + std::to_string(i);
    }
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return "LF without CR at byte " + std::to_string(i);
    auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 || byte == 0x7F) && byte != '\r' && byte != '\n') {
      return "control byte " + std::to_string(byte) + " at byte " + std::to_string(i);
    }
  }
  // Without any LF, `rfind` gives npos and the added 1 wraps to 0, so the whole text is quoted.
  if (!text.empty() && !text.ends_with("\r\n")) {
    return "ends in half a line: " + c_literal(text.substr(text.rfind('\n') + 1));
  }
  return {};
}

std::string c_literal(std::string_view bytes) {
  std::string literal = "\"";
  bool after_escape = false;
  for (char byte : bytes) {
    auto value = static_cast<unsigned char>(byte);
    bool hex_digit = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
    // A C hex escape swallows the hex digits after it, so byte 01h before "A" must become "\x01"
    // "A", two adjoining literals.
    if (after_escape && hex_digit) literal += "\" \"";
    after_escape = false;
    switch (byte) {
      // `continue` goes on with the byte loop, past the numeric escape below.
      case '\\': literal += "\\\\"; continue;
      case '"': literal += "\\\""; continue;
      case '\n': literal += "\\n"; continue;
      case '\r': literal += "\\r"; continue;
      case '\t': literal += "\\t"; continue;
      default: break;
    }
    if (value < 0x20 || value >= 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", value);
      literal += escape;
      after_escape = true;
    } else {
      literal.push_back(byte);
    }
  }
  return literal + "\"";
}
