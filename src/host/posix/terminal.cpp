#include "host/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "host/console_output.h"

namespace {

bool stdin_is_terminal = false;
bool saved_valid = false;
termios saved_modes{};
termios key_modes{};
volatile sig_atomic_t in_key_mode = 0;
// Set by a resize or a continue after a stop: the screen is to be sent again.
volatile sig_atomic_t repaint_requested = 0;

// The file an ending signal removes (the editor's temporary copy), kept
// where a signal handler can read it without allocating.
char removed_at_signal[4096];
volatile sig_atomic_t removal_armed = 0;

// Normal colours and a visible cursor, in the program's own sequence and in
// the one today's terminals know.
constexpr char restore_sequence[] = "\x1b[0m\x1b[>5l\x1b[?25h";

void apply(const termios& modes) {
  if (saved_valid) tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
}

// Writes as much of `bytes` as the terminal takes at once.  A terminal
// whose output is not being read (flow control, a stalled remote login)
// must not hold up a signal's way out, so the write does not wait; the
// descriptor's flags are shared with the shell and go back as they were.
void write_without_waiting(const char* bytes, std::size_t size) {
  int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0) return;
  bool made_non_blocking = (flags & O_NONBLOCK) == 0 && fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0;
  if ((flags & O_NONBLOCK) != 0 || made_non_blocking) {
    while (size > 0) {
      ssize_t written = write(STDOUT_FILENO, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
  }
  if (made_non_blocking) fcntl(STDOUT_FILENO, F_SETFL, flags);
}

// Async-signal-safe: only tcsetattr, fcntl and write, none of which waits
// for the terminal to take its output (TCSANOW, unlike TCSADRAIN, does not).
void restore_for_signal() {
  int saved_errno = errno;
  if (saved_valid) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  if (output_is_terminal()) write_without_waiting(restore_sequence, sizeof restore_sequence - 1);
  errno = saved_errno;
}

void on_ending_signal(int signal_number) {
  if (removal_armed) ::unlink(removed_at_signal);
  restore_for_signal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void on_stop_signal(int) {
  int saved_errno = errno;
  bool was_key_mode = in_key_mode;
  restore_for_signal();
  std::signal(SIGTSTP, SIG_DFL);
  // The signal is blocked while its handler runs: unblock it, or the stop
  // would only come after the handler returns, to the handler again.
  sigset_t stop_signal;
  sigemptyset(&stop_signal);
  sigaddset(&stop_signal, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);
  std::raise(SIGTSTP);
  // Resumed.
  std::signal(SIGTSTP, on_stop_signal);
  if (was_key_mode && saved_valid) tcsetattr(STDIN_FILENO, TCSANOW, &key_modes);  // a handler never waits for output
  errno = saved_errno;
}

void on_continue_signal(int) {
  int saved_errno = errno;
  repaint_requested = 1;
  if (in_key_mode && saved_valid) tcsetattr(STDIN_FILENO, TCSANOW, &key_modes);
  errno = saved_errno;
}

void on_window_change(int) { repaint_requested = 1; }

// A signal ignored when the program started (nohup, a background job of a
// script) stays ignored, as the one who started it asked.
bool ignored_at_start(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void terminal_setup() {
  stdin_is_terminal = isatty(STDIN_FILENO) == 1;
  if (stdin_is_terminal && tcgetattr(STDIN_FILENO, &saved_modes) == 0) {
    saved_valid = true;
    key_modes = saved_modes;
    key_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    key_modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    key_modes.c_cc[VMIN] = 1;
    key_modes.c_cc[VTIME] = 0;
  }
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    if (!ignored_at_start(signal_number)) install(signal_number, on_ending_signal);
  }
  if (!ignored_at_start(SIGTSTP)) install(SIGTSTP, on_stop_signal);
  install(SIGCONT, on_continue_signal);
  install(SIGWINCH, on_window_change);
  // A full disk or a file-size limit shows as a failed write, not a kill.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

bool remove_at_ending_signal(std::string_view path) {
  removal_armed = 0;
  if (path.size() >= sizeof removed_at_signal || path.find('\0') != std::string_view::npos) return false;
  std::memcpy(removed_at_signal, path.data(), path.size());
  removed_at_signal[path.size()] = '\0';
  removal_armed = 1;
  return true;
}

void keep_at_ending_signal() { removal_armed = 0; }

bool input_is_terminal() { return stdin_is_terminal; }

void terminal_key_mode() {
  if (!saved_valid || in_key_mode) return;
  in_key_mode = 1;
  apply(key_modes);
}

void terminal_line_mode() {
  if (!saved_valid || !in_key_mode) return;
  in_key_mode = 0;
  apply(saved_modes);
}

namespace {

int control_character(int index) {
  if (!saved_valid) return -1;
  cc_t character = saved_modes.c_cc[index];
  return character == _POSIX_VDISABLE ? -1 : character;
}

}  // namespace

int terminal_erase_character() { return control_character(VERASE); }

int terminal_kill_character() { return control_character(VKILL); }

int terminal_end_of_file_character() { return control_character(VEOF); }

bool terminal_sends_escape_sequences() { return true; }

bool terminal_take_repaint_request() {
  if (!repaint_requested) return false;
  repaint_requested = 0;
  return true;
}

void terminal_restore() {
  output_flush();
  if (output_is_terminal()) output_bytes(restore_sequence);
  output_flush();
  in_key_mode = 0;
  apply(saved_modes);
}
