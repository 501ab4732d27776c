// The console's output side.  Written to a file or a pipe, the cp932 text is
// collected in one buffer and written in as few writes as possible,
// converted to the locale's encoding on the way: exactly the bytes the
// screens are drawn with.  Written to a terminal, it fills a model of the
// DOS screen instead, and the terminal is sent what differs from what it
// shows (see screen_painter.h; a console without escape sequences gets it
// through its own calls, see console_cells.h).
#pragma once

#include <string_view>

#include "host/console_encoding.h"
#include "host/screen_painter.h"

// `colours`: how a terminal is painted; a file or a pipe gets the colour
// codes of the byte stream either way.
void console_output_setup(ConsoleCodeset codeset, TerminalColours colours = TerminalColours::dos);
// The codeset chosen at start, for what else shows text to the user (the
// editor gets the reply file in the terminal's encoding).
ConsoleCodeset console_output_codeset();
void output_bytes(std::string_view cp932);
// Writes everything collected so far.  Called before every wait for input,
// before a child process runs and at the end of the program.
// On a terminal, also brings it up to date after a resize or a stop.
void output_flush();
// Whether output written now would be seen as it is written: always in a
// file or a pipe, which get every byte; on a terminal, which is painted at
// most 30 times a second, only when a paint is due (the clock is looked at
// every 64 calls).  Output that later output wholly draws over (the index
// pass's page counter) may be left out while this is false.
bool output_would_be_shown_now();
// On a terminal: the next output is painted at once, whatever the clock
// says; for output written because output_would_be_shown_now said so.
void output_paint_next_output();
// On a terminal: its contents are unknown (a child process had it), so the
// next flush sends the whole screen again.
void output_forget_terminal_contents();
// On a terminal: where the screen's cursor stands (rows and columns from
// 1), and whether the last column was just written, so that the next text
// goes on the next row.
struct OutputCursor {
  int row = 1;
  int column = 1;
  bool at_row_end = false;
};
OutputCursor output_cursor();
// True when standard output is a terminal.
bool output_is_terminal();
// One line of text on standard error, converted like the console output.
void write_error_line(std::string_view cp932);
// Bytes written and write calls made so far, for the benchmarks.
struct OutputCounters {
  unsigned long long bytes = 0;
  unsigned long long write_calls = 0;
};
OutputCounters output_counters();
