// Stand-ins for the terminal modes and the console output, which the
// keyboard calls around every read.  The fuzz input chooses the terminal's
// part; modes and output have nothing to do here.
#include "terminal_stand_in.h"

#include "host/console_output.h"
#include "host/terminal.h"

TerminalStandIn terminal_stand_in;

bool input_is_terminal() { return terminal_stand_in.is_terminal; }
void terminal_key_mode() {}
void terminal_line_mode() {}
int terminal_erase_character() { return terminal_stand_in.erase_character; }
int terminal_kill_character() { return -1; }
int terminal_end_of_file_character() { return -1; }
bool terminal_sends_escape_sequences() { return true; }
void output_flush() {}
// The keyboard echoes typed lines only to a terminal's screen.
bool output_is_terminal() { return false; }
void output_bytes(std::string_view) {}
OutputCursor output_cursor() { return {}; }
