#include "support/program_run.h"

#include <cstdlib>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The words of an environment variable, split at blanks.
std::vector<std::string> words_of(const char* variable) {
  std::vector<std::string> words;
  const char* value = std::getenv(variable);
  std::istringstream stream(value ? value : "");
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

}  // namespace

ProgramCommand::ProgramCommand(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                               ProgramBuild build)
    : arguments_{TOBI482_BINARY}, environment_(environment) {
  const char* other_build = std::getenv("TOBI482_TEST_PROGRAM");
  if (build == ProgramBuild::under_test && other_build && *other_build) {
    arguments_ = {other_build};
    const char* emulator = std::getenv("TOBI482_TEST_EMULATOR");
    if (emulator && *emulator) arguments_.insert(arguments_.begin(), emulator);
    std::vector<std::string> extra = words_of("TOBI482_TEST_EMULATOR_ENVIRONMENT");
    environment_.insert(environment_.end(), extra.begin(), extra.end());
  }
  arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
  for (std::string& text : arguments_) argv_.push_back(text.data());
  argv_.push_back(nullptr);
  for (std::string& text : environment_) envp_.push_back(text.data());
  envp_.push_back(nullptr);
}

void ProgramCommand::exec() {
  execve(argv_[0], argv_.data(), envp_.data());
  _exit(127);
}

ChildResult ProgramRun::run(const std::string& input, const RunOptions& options) const {
  return run_in_child(
      input,
      [&options]() -> std::string {
        if (options.file_size_limit >= 0) {
          rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
          setrlimit(RLIMIT_FSIZE, &limit);
        }
        ProgramCommand(options.arguments, options.environment, ProgramBuild::under_test).exec();
      },
      directory(), options.timeout_seconds);
}
