// Runs the built tobi482 in a fresh temporary directory with a scripted
// standard input, and reads back what it wrote.  Every end-to-end test goes
// through this.
#pragma once

#include <string>
#include <vector>

#include "support/child_run.h"
#include "support/temporary_directory.h"

struct RunOptions {
  std::vector<std::string> arguments;          // after the program name
  std::vector<std::string> environment{"LANG=C", "PATH=/usr/bin:/bin", "TERM=dumb"};
  long file_size_limit = -1;                   // RLIMIT_FSIZE in bytes, when not -1
  int timeout_seconds = 20;
};

// The built program's command line (its path, then `arguments`) and its
// environment, as execve takes them.
class ProgramCommand {
 public:
  ProgramCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);
  ProgramCommand(const ProgramCommand&) = delete;
  ProgramCommand& operator=(const ProgramCommand&) = delete;
  // Replaces this process by the program; ends it with status 127 if that fails.
  [[noreturn]] void exec();

 private:
  std::vector<std::string> arguments_, environment_;
  std::vector<char*> argv_, envp_;
};

// The run's directory is the temporary directory: files put into it before
// the run are the program's input, the files it writes are read back.
class ProgramRun : public TemporaryDirectory {
 public:
  // The program's exit, its standard output and error (no report).
  ChildResult run(const std::string& input, const RunOptions& options = {}) const;
};
