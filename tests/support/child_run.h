// Runs a piece of code in a forked child process whose standard input is a
// pipe fed with scripted bytes and whose standard output and error are
// collected.  The piece is either a part of the program called in-process
// (code that reads the keyboard reads descriptor 0 and may end the process
// at the end of the input, which must not end the test binary) or an exec
// of the built program.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

struct ChildResult {
  int exit_status = -1;  // -1 when ended by a signal
  int signal_number = 0;
  std::string report;    // what the body returned
  std::string output;    // standard output, as written
  std::string errors;    // standard error
};

// `body` runs in the child, in `directory` when one is given; its return
// value comes back as `report`.  The child then flushes the console buffer
// and ends with status 0, without running the test binary's exit code.  A
// child still running after `timeout_seconds` is killed.
ChildResult run_in_child(const std::string& input, const std::function<std::string()>& body,
                         const std::filesystem::path& directory = {}, int timeout_seconds = 30);
