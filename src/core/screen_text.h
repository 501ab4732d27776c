// Log text on the screen.  A capture log comes from outside, and its bytes
// may hold escape sequences that would recolour, move, retitle or query the
// terminal.  On screen every C0 control byte other than LF and TAB, and DEL,
// is shown in caret notation (ESC as ^[, NUL as ^@, DEL as ^?); everything
// else is printed as it is.  Files keep the bytes unchanged: this is only
// for the screen.
#pragma once

#include <string_view>

void print_log_text(std::string_view text);
