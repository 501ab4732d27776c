// Helpers for the viewer's tests that call the library directly: a fresh
// program and viewer state, the fixture logs, a log opened for the library.
#pragma once

#include <string>

#include "viewer/log_reader.h"

// Program and viewer state as at program start.
void reset_viewer_state();
// Path of a fixture log of tests/golden/logs.
std::string fixture_log(const std::string& name);

// A log opened for the library functions: `state.log_file` points to it
// while it lives.
class OpenLog {
 public:
  explicit OpenLog(const std::string& path);
  ~OpenLog();
  LogReader& reader() { return reader_; }

 private:
  LogReader reader_;
};
