// Helpers for the viewer's tests that call the library directly: a fresh
// program and viewer state, the console output of a call, the fixture logs
// and a temporary working directory for the reply files.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "support/program_run.h"
#include "viewer/log_reader.h"

// Program and viewer state as at program start.
void reset_viewer_state();
// What `work` writes to the console (cp932, as written).
std::string console_output_of(const std::function<void()>& work);
// Path of a fixture log of tests/golden/logs.
std::string fixture_log(const std::string& name);

// A temporary directory that is the working directory while it lives.
class WorkingDirectory {
 public:
  WorkingDirectory();
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_, previous_;
};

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
