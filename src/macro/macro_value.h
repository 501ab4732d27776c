// A typed value (a title, a recipient or a forum name) or a number
// inside a macro line.  WTERM reads the line as cp932 text up to its line
// end, and a string argument up to its closing double quote, so a value
// must not end either early or take the fixed text after it along:
//
// - control bytes (00h-1Fh, 7Fh) are left out: 1Ah would end the file for a
//   DOS reader, CR and LF the line;
// - a lead byte that no trail byte follows is left out, or it would take
//   the next byte of the line (the backslash of \R) as its second half;
// - a double quote becomes the full-width ” (81h 68h), so that it neither
//   closes the string nor loses its meaning.
//
// Everything else stays as typed, backslashes too: a user may write a macro
// escape on purpose.
#pragma once

#include <string_view>

#include "macro/macro_file.h"

void append_macro_value(MacroLineBuffer& line, std::string_view value);
