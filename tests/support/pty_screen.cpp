#include "support/pty_screen.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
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

int palette_index(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&color)) return color.indexed.idx;
  return -1;
}

}  // namespace

PtyScreen::PtyScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  terminal_ = vterm_new(rows, columns);
  vterm_set_utf8(terminal_, 1);
  screen_ = vterm_obtain_screen(terminal_);
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp property, VTermValue* value, void* self) {
    return PtyScreen::on_property(static_cast<int>(property), value, self);
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_output_set_callback(terminal_, &PtyScreen::on_output, this);
  vterm_screen_reset(screen_, 1);
}

PtyScreen::~PtyScreen() {
  if (child_ > 0 && exit_status_ == -2) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(terminal_);
}

int PtyScreen::on_property(int property, void* value, void* self) {
  auto* screen = static_cast<PtyScreen*>(self);
  if (property == VTERM_PROP_TITLE) {
    const char* title = static_cast<VTermValue*>(value)->string;
    screen->title_ = title ? title : "";
  }
  return 1;
}

void PtyScreen::on_output(const char* bytes, std::size_t length, void* self) {
  auto* screen = static_cast<PtyScreen*>(self);
  screen->replies_ += length;
  if (screen->master_ >= 0) {
    if (write(screen->master_, bytes, length) < 0) {
      // The program is gone; its answer does not matter any more.
    }
  }
}

bool PtyScreen::spawn(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, const std::filesystem::path& directory) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  pid_t child = forkpty(&master_, nullptr, nullptr, &size);
  if (child < 0) return false;
  if (child == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::vector<std::string> argument_texts{program};
    argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv, envp;
    for (auto& text : argument_texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment_texts = environment;
    for (auto& text : environment_texts) envp.push_back(text.data());
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  child_ = child;
  return true;
}

void PtyScreen::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtyScreen::take_output(int timeout_ms, bool& got_any) {
  got_any = false;
  pollfd descriptor{master_, POLLIN, 0};
  int ready = poll(&descriptor, 1, timeout_ms);
  if (ready <= 0) return;
  char block[8192];
  ssize_t count = read(master_, block, sizeof block);
  if (count <= 0) return;  // EIO once the program has closed the terminal
  got_any = true;
  output_.append(block, static_cast<std::size_t>(count));
  vterm_input_write(terminal_, block, static_cast<std::size_t>(count));
}

bool PtyScreen::settle(int quiet_ms, int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  long long last_output = now_ms();
  while (now_ms() < deadline) {
    bool got_any = false;
    take_output(50, got_any);
    if (got_any) {
      last_output = now_ms();
      continue;
    }
    if (exit_status_ == -2 && child_ > 0) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // What is still in the terminal is taken below.
      }
    }
    if (exit_status_ != -2) {
      bool more = true;
      while (more) take_output(0, more);
      return true;
    }
    if (now_ms() - last_output >= quiet_ms) return true;
  }
  return false;
}

int PtyScreen::wait_exit(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (exit_status_ == -2 && now_ms() < deadline) {
    bool got_any = false;
    take_output(50, got_any);
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  if (exit_status_ == -2) return -1;
  bool more = true;
  while (more) take_output(0, more);
  return exit_status_;
}

std::string PtyScreen::row_text(int row) const {
  std::string text;
  for (int column = 0; column < columns_;) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    if (cell.chars[0] == 0) {
      text.push_back(' ');
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) append_utf8(text, cell.chars[i]);
    }
    column += cell.width > 0 ? cell.width : 1;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

PtyScreen::CellColors PtyScreen::cell_colors(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return {palette_index(cell.fg, true), palette_index(cell.bg, false)};
}

int PtyScreen::find_in_row(int row, const std::string& text) const {
  // Walk the cells, so that wide characters count as the columns they take.
  for (int start = 0; start < columns_; ++start) {
    std::string rest;
    for (int column = start; column < columns_;) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
      if (cell.chars[0] == 0) {
        rest.push_back(' ');
      } else {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) append_utf8(rest, cell.chars[i]);
      }
      column += cell.width > 0 ? cell.width : 1;
      if (rest.size() >= text.size()) break;
    }
    if (rest.compare(0, text.size(), text) == 0) return start + 1;
  }
  return 0;
}
