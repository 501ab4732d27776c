// The macro file NIFTY.MAC, a DOS text file that the program flow holds
// open from the start section to the closing box; every section is appended
// through write_macro_line.  Whole lines reach the disk as they are written,
// so a run that ends early leaves the file with the lines written so far.
#pragma once

#include <string_view>

#include "host/dos_text_file.h"

inline constexpr const char macro_file_name[] = "NIFTY.MAC";

// Creates the file afresh; the error screen ends the run when it cannot.
void open_macro_file(DosTextFile& macro);
// Appends the text; a file that is not open takes nothing.  A write that
// fails ends the program with the error screen.
void write_macro_line(DosTextFile& macro, std::string_view text);
// Closes the file at the end of a run; a file that could not be written
// whole ends the program with the error screen.
void close_macro_file(DosTextFile& macro);
