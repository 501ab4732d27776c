#include "host/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/console_output.h"
#include "host/terminal.h"

namespace {

int run_and_wait(const std::vector<std::string>& arguments) {
  output_flush();
  terminal_line_mode();

  // As system() does: Ctrl-C and Ctrl-\ belong to the child while it runs.
  struct sigaction ignore {}, old_interrupt {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_interrupt);
  sigaction(SIGQUIT, &ignore, &old_quit);

  pid_t child = fork();
  if (child == 0) {
    // What was ignored when the program started stays so for the child too.
    std::signal(SIGINT, old_interrupt.sa_handler == SIG_IGN ? SIG_IGN : SIG_DFL);
    std::signal(SIGQUIT, old_quit.sa_handler == SIG_IGN ? SIG_IGN : SIG_DFL);
    if (std::signal(SIGTSTP, SIG_DFL) == SIG_IGN) std::signal(SIGTSTP, SIG_IGN);
    std::signal(SIGCONT, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = -1;
  if (child > 0) {
    int wait_status = 0;
    pid_t done;
    do {
      done = waitpid(child, &wait_status, 0);
    } while (done < 0 && errno == EINTR);
    if (done == child && WIFEXITED(wait_status)) status = WEXITSTATUS(wait_status);
  }
  sigaction(SIGINT, &old_interrupt, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  output_forget_terminal_contents();  // the child drew on the terminal
  return status;
}

}  // namespace

void run_interactive_shell() {
  // The choice is made before the shell runs: its exit status is the user's
  // last command's, and says nothing about whether it started.
  const char* shell = std::getenv("SHELL");
  const bool usable = shell && *shell && program_on_path(shell);
  run_child_program({usable ? std::string(shell) : std::string("/bin/sh")});
}

// The text in single quotes for /bin/sh, a quote inside it included.
std::string command_line_quoted(std::string_view text) {
  std::string quoted = "'";
  for (char byte : text) {
    if (byte == '\'') {
      quoted.append("'\\''");
    } else {
      quoted.push_back(byte);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

std::string stand_in_editor() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "vi";
}

int run_command_line(const std::string& command_line) {
  return run_and_wait({"/bin/sh", "-c", command_line});
}

int run_child_program(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return -1;
  return run_and_wait(arguments);
}

namespace {

// A program is an executable regular file: a directory can be searched,
// but not run.
bool is_program_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool program_on_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return is_program_file(name);
  const char* path = std::getenv("PATH");
  std::string_view directories = path ? std::string_view(path) : std::string_view("/usr/bin:/bin");
  for (;;) {
    std::size_t end = directories.find(':');
    std::string_view directory = directories.substr(0, end);
    std::string candidate(directory.empty() ? std::string_view(".") : directory);
    candidate.append("/").append(name);
    if (is_program_file(candidate)) return true;
    if (end == std::string_view::npos) return false;
    directories.remove_prefix(end + 1);
  }
}
