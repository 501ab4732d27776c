/*
 * Tests work on the globals `state` and `viewer`, on descriptor 1 and on the process's working
 * directory, so a reset comes before an OpenLog, whose pointer in `state` it would overwrite.
 */
#include "viewer/viewer_test_support.h"

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

#include "core/program_state.h"
#include "host/console_output.h"
#include "viewer/viewer_state.h"

namespace fs = std::filesystem;

void reset_viewer_state() {
  state = ProgramState{};
  viewer = ViewerState{};
}

std::string console_output_of(const std::function<void()>& work) {
  // Sends out what was buffered earlier, which would otherwise land in the capture file.
  output_flush();
  std::fflush(stdout);
  char name[] = "/tmp/tobi482-console-XXXXXX";
  int capture = mkstemp(name);
  if (capture < 0) throw std::runtime_error("mkstemp failed");
  int saved = dup(1);
  dup2(capture, 1);
  work();
  // Comes before descriptor 1 is put back, or the buffered tail of the output would miss the file.
  output_flush();
  dup2(saved, 1);
  close(saved);
  close(capture);
  std::string bytes = read_whole_file(name);
  unlink(name);
  return bytes;
}

std::string fixture_log(const std::string& name) { return (fs::path(TOBI482_TEST_DATA) / "logs" / name).string(); }

WorkingDirectory::WorkingDirectory() {
  path_ = make_temporary_directory("tobi482-viewer");
  previous_ = fs::current_path();
  fs::current_path(path_);
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ignored;
  // With an error_code a failed clean-up does not throw from the destructor.
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

OpenLog::OpenLog(const std::string& path) {
  if (!reader_.open(path.c_str())) throw std::runtime_error("cannot open " + path);
  state.log_file = &reader_;
}

OpenLog::~OpenLog() { state.log_file = nullptr; }
