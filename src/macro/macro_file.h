// The macro file NIFTY.MAC, the DOS text file `state.macro_file`.  Every
// section is appended through write_macro_line.  A run that ends early
// leaves it to end_program to close the file with what is written.
#pragma once

#include <string>
#include <string_view>

// The name on disk: the stored name without its trailing blank.
std::string macro_file_path();

void open_macro_file();
void write_macro_line(std::string_view text);
// Closes the file at the end of a run; a file that could not be written
// whole ends the program with the error screen.
void close_macro_file();
