// Runs of the program for the soak and the fault tests: an environment in
// which every editor and shell the program may start is a command that
// changes nothing, and a run as an ordinary user.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"

// A directory that holds only `true`, for PATH: a command name that comes
// from typed input finds nothing else to run.
const std::filesystem::path& quiet_tools_directory();

// LANG as given, PATH the quiet tools, VISUAL, EDITOR and SHELL `true`,
// TMPDIR the run's own directory (for the editor's UTF-8 copies).
std::vector<std::string> quiet_environment(const std::filesystem::path& run_directory,
                                           const std::string& lang = "C");

// Runs the program as `run.run` does, but as an ordinary user: when the
// tests run as root (which ignores file permissions), as the user and
// group "nobody", so that a directory or file
// that a test made read-only or unreadable is so for the program too.
// The run's directory is opened to that user for reading.  False (and
// nothing run) when there is no such user to become.
bool run_as_ordinary_user(const ProgramRun& run, const std::string& input, const RunOptions& options,
                          ChildResult& result);
