#include "support/pty_screen.h"

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

namespace {

long long now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void append_utf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (code >> 18)));
    text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

PtyScreen::PtyScreen(const PtyProgram& program) {
  terminal_ = vterm_new(rows, columns);
  vterm_set_utf8(terminal_, 1);
  screen_ = vterm_obtain_screen(terminal_);
  vterm_screen_reset(screen_, 1);

  std::vector<std::string> argument_texts{program.path};
  argument_texts.insert(argument_texts.end(), program.arguments.begin(), program.arguments.end());
  std::vector<std::string> environment = program.environment;
  std::vector<char*> argv, envp;
  for (auto& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (auto& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);

  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    if (!program.directory.empty() && chdir(program.directory.c_str()) != 0) _exit(126);
    execve(program.path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

PtyScreen::~PtyScreen() {
  if (exit_status_ == -2 && child_ > 0) {
    kill(child_, SIGKILL);
    int status = 0;
    waitpid(child_, &status, 0);
  }
  if (master_ >= 0) close(master_);
  if (terminal_) vterm_free(terminal_);
}

void PtyScreen::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("write to the terminal failed");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Waits up to `wait_ms` for output and feeds what came to the emulator.
void PtyScreen::feed_output(int wait_ms) {
  pollfd descriptor{master_, POLLIN, 0};
  if (poll(&descriptor, 1, wait_ms) <= 0) return;
  char block[8192];
  ssize_t count = read(master_, block, sizeof block);
  if (count > 0) {
    vterm_input_write(terminal_, block, static_cast<std::size_t>(count));
  } else if (count == 0 || errno != EINTR) {
    closed_ = true;  // the program closed its end (EIO on Linux)
  }
}

bool PtyScreen::settle(int quiet_ms, int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  long long last_output = now_ms();
  while (!closed_) {
    long long now = now_ms();
    if (now - last_output >= quiet_ms) return true;
    if (now >= deadline) return false;
    pollfd descriptor{master_, POLLIN, 0};
    int ready = poll(&descriptor, 1, static_cast<int>(quiet_ms - (now - last_output)));
    if (ready > 0) {
      feed_output(0);
      last_output = now_ms();
    }
  }
  return true;
}

int PtyScreen::wait_for_exit(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (exit_status_ == -2) {
    if (!closed_) feed_output(50);
    int status = 0;
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (now_ms() >= deadline) return -1;
    if (closed_) usleep(10000);
  }
  while (!closed_) {
    pollfd descriptor{master_, POLLIN, 0};
    if (poll(&descriptor, 1, 0) <= 0) break;
    feed_output(0);
  }
  return exit_status_;
}

std::string PtyScreen::row_text(int row, int first_column, int last_column) const {
  std::string text;
  for (int column = first_column; column <= last_column && column <= columns;) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    if (cell.chars[0] == static_cast<std::uint32_t>(-1)) {
      ++column;  // the right half of a wide character
      continue;
    }
    if (cell.chars[0] == 0) {
      text.push_back(' ');
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) append_utf8(text, cell.chars[i]);
    }
    column += cell.width > 0 ? cell.width : 1;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int PtyScreen::colour_index(const void* colour_pointer, bool foreground) const {
  VTermColor colour = *static_cast<const VTermColor*>(colour_pointer);
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return -1;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  // An emulator that hands out colours as RGB: find the palette entry.
  VTermState* state = vterm_obtain_state(terminal_);
  for (int index = 0; index < 16; ++index) {
    VTermColor entry;
    vterm_state_get_palette_color(state, index, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green && entry.rgb.blue == colour.rgb.blue)
      return index;
  }
  return -1;
}

int PtyScreen::foreground(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return colour_index(&cell.fg, true);
}

int PtyScreen::background(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return colour_index(&cell.bg, false);
}
