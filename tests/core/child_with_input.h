// Runs a piece of the program in a forked child whose standard input is a
// pipe holding scripted bytes, so that code reading the keyboard (which
// reads file descriptor 0 and may end the process at the end of the input)
// can be tested in-process without disturbing the test binary.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
  int exit_status = -1;    // -1 when ended by a signal
  int signal_number = 0;
  std::string report;      // what the body returned
  std::string output;      // what the child wrote to standard output
  std::string errors;      // what it wrote to standard error
};

// `body` runs in the child; its return value comes back as `report`.  The
// child ends right after it, without running the test binary's exit code.
ChildResult run_with_input(const std::string& input, const std::function<std::string()>& body);
