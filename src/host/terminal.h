// Terminal modes and signals.  When standard input is a terminal, keys are
// read in raw mode (no echo, no line buffering, Ctrl-C still a signal);
// typed answers too when the output goes to the same kind of screen (the
// program echoes them), otherwise in the terminal's own mode, with its echo
// and line editing.
// The modes found at start are restored on every way out: normal end, error
// screens, end of input and the signals INT, TERM, HUP and QUIT.  A signal
// that was ignored when the program started (nohup, a background job of a
// script) stays ignored, Ctrl-Z's TSTP included.
#pragma once

#include <string_view>

// Notes the terminal's modes and installs the signal handlers.
void terminal_setup();
// A file that INT, TERM, HUP or QUIT removes before the program ends (one
// at a time: a new one takes the place of the last); false when the path
// is too long to keep.  keep_at_ending_signal forgets it.
bool remove_at_ending_signal(std::string_view path);
void keep_at_ending_signal();
bool input_is_terminal();
// Raw mode for single keys.
void terminal_key_mode();
// The modes found at start, for typed lines and child processes.
void terminal_line_mode();
// The erase character of the terminal (Backspace), or -1; likewise its kill
// character (Ctrl-U, the whole line) and its end-of-file character (Ctrl-D).
int terminal_erase_character();
int terminal_kill_character();
int terminal_end_of_file_character();
// True when keys may arrive as escape sequences (a terminal), so that a lone
// ESC is told from the start of one by waiting for what follows; false for
// a console that gives key events, whose ESC is always the Escape key.
bool terminal_sends_escape_sequences();
// True once after the terminal was resized or the program continued after a
// stop: what it shows is to be sent again.
bool terminal_take_repaint_request();
// Everything back as found: modes, colours, a visible cursor.  Safe to call
// more than once.
void terminal_restore();
