// The ways the program ends.  Every one of them closes what is still open,
// so the files keep what was written, and gives the terminal back as it was.
#pragma once

[[noreturn]] void end_program(int status);
// The keyboard input ended while a key was awaited: there is nobody left to
// answer, so the program ends as an error screen does.
[[noreturn]] void end_at_end_of_input();
