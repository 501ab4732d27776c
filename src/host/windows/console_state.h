// What the Windows console layer's pieces share: the console's code page,
// whether the output console takes escape sequences itself, whether keys
// are being read one at a time, a change of the window's size, and whether
// a child process has the console.
#pragma once

unsigned console_code_page();
// False when the console does not take escape sequences (no virtual-terminal
// mode): the output side then paints it from the screen's cells through the
// console API.
bool console_takes_escape_sequences();
bool console_in_key_mode();
// The console told of a new size: the next paint sends the whole screen
// for the size the window has then.
void console_window_resized();
// True when the window's size is not the one the screen was last sent for.
bool console_window_size_changed();
// Notes the console's input and output code pages for the child's end.
void console_child_starts();
// The child may have left the console in modes and code pages of its own
// (a shell that ran chcp): those found before it come back.
void console_child_ended();
