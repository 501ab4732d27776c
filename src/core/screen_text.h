// Log text on the screen.  A capture log comes from outside, and its bytes
// may hold escape sequences that would recolour, move, retitle or query the
// terminal.  On screen every C0 control byte other than LF and TAB, and DEL,
// is shown in caret notation (ESC as ^[, NUL as ^@, DEL as ^?); everything
// else is printed as it is.  Files keep the bytes unchanged: this is only
// for the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

void print_log_text(std::string_view text);
// The width that print_log_text gives the text: a caret pair for every
// control byte.
std::size_t shown_log_text_length(std::string_view text);
// The text as print_log_text shows it, as bytes, cut to at most `limit`
// bytes without splitting a double-byte character or a caret pair; for a
// text from outside that is kept in a field of fixed size.
std::string shown_log_text(std::string_view text, std::size_t limit);
