// Child processes: the command interpreter for a command line, or a program
// with its arguments.  The terminal is in its normal mode while the child
// runs, and the program waits for it.  Returns the child's exit status, or
// -1 when it could not be run or was ended by a signal.
#pragma once

#include <string>
#include <vector>

int run_command_line(const std::string& command_line);
int run_child_program(const std::vector<std::string>& arguments);
// True when `name` is found as an executable file on PATH.
bool program_on_path(const std::string& name);
