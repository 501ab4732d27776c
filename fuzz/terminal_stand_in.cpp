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
void output_flush() {}
