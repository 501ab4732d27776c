// The ways the program ends.  Every one of them closes what is still open,
// so the files keep what was written, and gives the terminal back as it was.
#pragma once

#include <string_view>

// Ends the run with `status`; a non-empty `reason` goes to standard error
// once the terminal is given back.
[[noreturn]] void end_program(int status, std::string_view reason = {});
