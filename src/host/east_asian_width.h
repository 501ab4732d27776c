// Which characters every terminal draws two columns wide.  A terminal draws
// a character of East Asian Width "wide" or "fullwidth" in two columns; an
// "ambiguous" one (■ ◆ ★ → ○ Greek, Cyrillic, box drawing, the user-defined
// area ...) in one or two, as it is set up; the rest in one.  The table
// holds the wide and fullwidth ranges that characters of cp932 fall into.
//
// Portable code: no system calls.
#pragma once

bool is_always_wide(char32_t character);
