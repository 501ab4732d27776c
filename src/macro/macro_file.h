// The macro file NIFTY.MAC, the DOS text file `state.macro_file`.  Every
// section is begun by begin_macro_section and appended through
// write_macro_line; a section that cannot be written whole is taken back
// whole, so the file holds whole sections after any failure.  A run that
// ends early leaves it to end_program to close the file with what is
// written.
#pragma once

#include <string>
#include <string_view>

// The name on disk: the stored name without its trailing blank.
std::string macro_file_path();

void open_macro_file();
// From here on a failure cuts the file back to what it holds now.
void begin_macro_section();
void write_macro_line(std::string_view text);
// Closes the file at the end of a run; a file that could not be written
// whole ends the program with the error screen.
void close_macro_file();
