// Child processes: the command interpreter for a command line (/bin/sh, or
// cmd.exe on Windows), or a program with its arguments.  The terminal is in its normal mode while the child
// runs, and the program waits for it.  Returns the child's exit status, or
// -1 when it could not be run or was ended by a signal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

int run_command_line(const std::string& command_line);
int run_child_program(const std::vector<std::string>& arguments);
// True when `name` is found as an executable file on PATH.
bool program_on_path(const std::string& name);
// The user's interactive shell: $SHELL when it names a program that can be
// run, else /bin/sh (%ComSpec% on Windows).
void run_interactive_shell();
// `text` as one argument on a command line for the command interpreter.
std::string command_line_quoted(std::string_view text);
// The editor that stands in for a missing one: $VISUAL, else $EDITOR (either
// may carry arguments, so it goes to the command interpreter as it is), else
// vi (notepad on Windows).
std::string stand_in_editor();
