// The command line as a Unix program takes it: options first, then the log
// and the search words.  `--` ends the options; so does the first argument
// that is no option (a lone "-" is none), and everything after it is an
// argument, whatever it starts with.
#pragma once

#include <string>
#include <vector>

#include "text/log_encoding.h"

struct CommandLine {
  enum class Action { run, help, version, usage_error };
  Action action = Action::run;
  // How the log is read: as `--log-encoding` names it, else told from the log.
  LogEncodingChoice log_encoding;
  // The file of an archive to read as the log, as `--log-member` names it
  // (empty: none named).
  std::string log_member;
  // The program's name, then the log and the search words, then a null
  // pointer: the argument vector the rest of the run takes.
  std::vector<char*> arguments;
  // For a usage error: the line that says what was wrong, without the
  // program's name and without a line feed.
  std::string error;

  int argument_count() const { return static_cast<int>(arguments.size()) - 1; }
};

CommandLine parse_command_line(int argument_count, char** arguments);
