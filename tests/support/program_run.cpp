/*
 * Turns the test's arguments and environment into execve's arrays and runs the program through
 * run_in_child, with an optional file size limit.
 */
#include "support/program_run.h"

#include <sys/resource.h>
#include <unistd.h>


ProgramCommand::ProgramCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    : arguments_{TOBI482_BINARY}, environment_(environment) {
  arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
  // The pointers refer to the member strings, so arguments_ must be complete before this loop; a
  // later insertion could move them.
  for (std::string& text : arguments_) argv_.push_back(text.data());
  argv_.push_back(nullptr);
  for (std::string& text : environment_) envp_.push_back(text.data());
  envp_.push_back(nullptr);
}

void ProgramCommand::exec() {
  execve(TOBI482_BINARY, argv_.data(), envp_.data());
  _exit(127);
}

ChildResult ProgramRun::run(const std::string& input, const RunOptions& options) const {
  return run_in_child(
      input,
      [&options]() -> std::string {
        if (options.file_size_limit >= 0) {
          // The limit survives execve, so set here it binds the program.
          rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
          setrlimit(RLIMIT_FSIZE, &limit);
        }
        ProgramCommand(options.arguments, options.environment).exec();
      },
      directory(), options.timeout_seconds);
}
