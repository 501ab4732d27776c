/*
 * Runs a program on a pseudo-terminal whose master side this process reads and feeds to a libvterm
 * emulator. Nothing is read in the background: the emulator moves on only while a waiting method,
 * or send on a full terminal, calls pump. The row and cell readers therefore show the state as of
 * the last pump. start must come before the calls that wait for the program or its stops; in job
 * mode a forked shell stands between, reporting over one pipe and obeying over another.
 */
#include "support/pty_screen.h"

#include "support/cp932_text.h"
#include "support/run_scripts.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include "host/console_encoding.h"
#include "host/console_io.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

// Monotonic time keeps the deadlines below unaffected when the wall clock is set.
long long now_ms() { return static_cast<long long>(monotonic_seconds() * 1000); }

// The thresholds pick one to four bytes; each byte after the first carries six bits. U+3042 takes
// the third branch: 0xE0 | 3, 0x80 | 1, 0x80 | 2, so E3 81 82.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The default test comes first because libvterm marks a default colour with a flag beside its
// indexed or RGB value; tested later, it would pass for an ordinary colour.
int colour_index(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;
}

}  // namespace

// The int and void pointer stand for libvterm's own types, which the header does not include; the
// lambda in the constructor converts them. `user` is the PtyScreen registered there.
int PtyScreen::on_terminal_property(int property, void* value, void* user) {
  auto* self = static_cast<PtyScreen*>(user);
  if (property == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = static_cast<VTermValue*>(value)->boolean != 0;
  if (property == VTERM_PROP_TITLE) {
    const char* title = static_cast<VTermValue*>(value)->string;
    self->title_ = title ? title : "";
  }
  return 1;
}

// What the terminal answers (to a cursor-position query, say) goes back to
// the program, as a real terminal's answer would.
void PtyScreen::on_terminal_output(const char* bytes, std::size_t length, void* user) {
  auto* self = static_cast<PtyScreen*>(user);
  self->replies_ += length;
  if (self->master_ >= 0 && write(self->master_, bytes, length) < 0) {
    // The program is gone; its answer does not matter any more.
  }
}

PtyScreen::PtyScreen(ScreenOptions options) : TemporaryDirectory("tobi482-screen"), options_(std::move(options)) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  // Close-on-exec keeps these two descriptors out of the program, which gets the terminal only as
  // its standard input, output and error.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // pump reads until EAGAIN, so a blocking master would hang it once the output ran dry. The slave
  // has its own flags and stays blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  terminal_ = vterm_new(options_.rows, options_.columns);
  vterm_set_utf8(terminal_, 1);
  screen_ = vterm_obtain_screen(terminal_);
  // libvterm keeps the pointer to this table, not a copy, so the table must outlive the
  // constructor; being the same for all screens, it can be static.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp property, VTermValue* value, void* user) {
      return on_terminal_property(static_cast<int>(property), value, user);
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_output_set_callback(terminal_, &PtyScreen::on_terminal_output, this);
  vterm_screen_reset(screen_, 1);
}

PtyScreen::~PtyScreen() {
  if (running_) {
    // A job's program is a process of its own, and killing only the shell would leave it running.
    // The kills must precede reap(true), which blocks until the child has ended.
    if (program_ != child_) kill(program_, SIGKILL);
    kill(child_, SIGKILL);
    reap(true);
  }
  if (terminal_) vterm_free(terminal_);
  for (int fd : {master_, slave_, job_events_, job_control_}) {
    if (fd >= 0) close(fd);
  }
}

namespace {

// The stand-in shell of a job: the program runs in a process group of its
// own, in the terminal's foreground.  When it stops, the shell says so on
// `events` and waits for a byte on `control` before it lets it go on; when
// it ends, the shell ends the same way.
[[noreturn]] void run_job(ProgramCommand& command, int events, int control) {
  // Once the job holds the foreground, this shell is a background process, and its tcsetpgrp calls
  // would stop it with SIGTTOU. The job sets the signal back to its default, since an ignored
  // signal stays ignored across exec.
  signal(SIGTTOU, SIG_IGN);
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    close(events);
    close(control);
    command.exec();
  }
  // Parent and child both set the group and the foreground, so it does not matter which of them
  // runs first after the fork.
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  // The pid goes out only after the job has the terminal, so when start returns, keys such as
  // Ctrl-Z already reach the job.
  if (write(events, &job, sizeof job) != static_cast<ssize_t>(sizeof job)) _exit(124);
  for (;;) {
    int status = 0;
    // WUNTRACED makes waitpid return for a stop as well as for an end.
    if (waitpid(job, &status, WUNTRACED) != job) _exit(124);
    if (WIFSTOPPED(status)) {
      if (write(events, "S", 1) != 1) _exit(124);
      char go;
      if (read(control, &go, 1) != 1) _exit(124);
      // The terminal is handed over before SIGCONT, so the job does not wake up as a background
      // process. The negative pid reaches its whole group.
      tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
      continue;
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    int signal_number = WTERMSIG(status);
    // The shell ends by the same signal, so that reap sees the signal number and not an exit
    // status. That needs the default action and an empty mask; the _exit below is reached only if
    // the signal did not end it.
    signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    kill(getpid(), signal_number);
    _exit(128 + signal_number);
  }
}

}  // namespace

void PtyScreen::start() {
  ProgramCommand command(options_.arguments, options_.environment);

  int events[2] = {-1, -1}, control[2] = {-1, -1};
  if (options_.as_job && (pipe2(events, O_CLOEXEC) != 0 || pipe2(control, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe failed");
  }
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    close(master_);
    int slave = dup(slave_);  // login_tty closes the descriptor it is given
    if (login_tty(slave) != 0) _exit(125);
    if (chdir(directory().c_str()) != 0) _exit(126);
    // The flag belongs to the open terminal, not to one descriptor, so standard output and error
    // and this object's slave_ become non-blocking with it.
    if (options_.non_blocking) fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    // Ignored signals and the signal mask survive exec, so whatever the test process inherited
    // would reach the program. The signals to be ignored are set after this reset, or it would
    // undo them.
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP}) signal(signal_number, SIG_DFL);
    for (int signal_number : options_.ignored_signals) signal(signal_number, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options_.as_job) {
      close(events[0]);
      close(control[1]);
      run_job(command, events[1], control[0]);
    }
    command.exec();
  }
  running_ = true;
  program_ = child_;
  if (options_.as_job) {
    // With this copy of the write end closed, a shell that dies early gives end of file in the
    // read below instead of a wait without end.
    close(events[1]);
    close(control[0]);
    job_events_ = events[0];
    job_control_ = control[1];
    pid_t job = -1;
    if (read(job_events_, &job, sizeof job) != static_cast<ssize_t>(sizeof job)) {
      throw std::runtime_error("the job did not start");
    }
    program_ = job;
  }
}

bool PtyScreen::wait_for_stop(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (now_ms() < deadline) {
    // Each round waits up to 20 ms for the shell's report and then reads output, so a program that
    // fills the terminal before it stops is not held up.
    pollfd descriptor{job_events_, POLLIN, 0};
    if (poll(&descriptor, 1, 20) > 0) {
      char event = 0;
      if (read(job_events_, &event, 1) == 1 && event == 'S') {
        while (pump(20)) {
        }
        return true;
      }
      // Readable without an "S" means that the shell closed its end: the job ended instead of
      // stopping.
      return false;
    }
    pump(0);
  }
  return false;
}

void PtyScreen::resize(int rows, int columns) {
  // The row readers and wait_for_text take their bounds from options_, so it has to change
  // together with the kernel's size and the emulator's.
  options_.rows = rows;
  options_.columns = columns;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends the terminal's foreground process group SIGWINCH.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ failed");
  vterm_set_size(terminal_, rows, columns);
}

// Call this only after wait_for_stop returned true: a byte sent earlier stays in the pipe and lets
// the next stop go on at once. The shell does not look at its value.
void PtyScreen::resume() {
  if (write(job_control_, "C", 1) != 1) throw std::runtime_error("the job cannot go on");
}

void PtyScreen::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
      // The terminal's input is full. Reading output meanwhile frees a program that is itself
      // blocked on writing and so not reading its keys.
      pump(10);
      continue;
    }
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The timeout covers only the wait for the first byte; after that everything available is taken.
// The end of the program shows here as mere silence, because slave_ stays open in this process, so
// the callers need reap to learn of it.
bool PtyScreen::pump(int timeout_ms) {
  pollfd descriptor{master_, POLLIN, 0};
  if (poll(&descriptor, 1, timeout_ms) <= 0) return false;
  bool got = false;
  char block[8192];
  for (;;) {
    ssize_t count = read(master_, block, sizeof block);
    if (count > 0) {
      transcript_.append(block, static_cast<std::size_t>(count));
      // Queries among these bytes are answered during this call, through on_terminal_output.
      vterm_input_write(terminal_, block, static_cast<std::size_t>(count));
      got = true;
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    break;  // EAGAIN: all read for now
  }
  return got;
}

void PtyScreen::reap(bool wait) {
  if (!running_) return;
  int status = 0;
  pid_t done = waitpid(child_, &status, wait ? 0 : WNOHANG);
  // With WNOHANG waitpid gives 0 while the child still runs. Once it is reaped, running_ stays
  // false and the pid is not waited for or killed again.
  if (done != child_) return;
  running_ = false;
  if (WIFEXITED(status)) exit_status_ = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) signal_number_ = WTERMSIG(status);
}

bool PtyScreen::settle(int quiet_ms, int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (now_ms() < deadline) {
    // Each output starts the quiet time anew, so a program that keeps writing ends in the timeout.
    if (!pump(quiet_ms)) return true;
  }
  return false;
}

bool PtyScreen::wait_for_text(std::string_view utf8_text, int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  for (;;) {
    // The screen is searched before the deadline is checked, so text that is already there is
    // found even with a timeout of 0. The text must lie within one row.
    for (int row = 1; row <= options_.rows; ++row) {
      if (row_text(row).find(utf8_text) != std::string::npos) {
        pump(20);  // the rest of the same screen, if it is on its way
        return true;
      }
    }
    if (now_ms() >= deadline) return false;
    pump(20);
  }
}

bool PtyScreen::wait_for_exit(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (running_ && now_ms() < deadline) {
    // Output is read while waiting, since a program blocked on a full terminal would not come to
    // its end.
    pump(20);
    reap(false);
  }
  // What it wrote before it ended is still in the pseudo-terminal.
  while (pump(20)) {
  }
  return !running_;
}

bool PtyScreen::wait_until_output_stalls(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  int unread = -1;
  while (now_ms() < deadline) {
    int now_unread = 0;
    if (ioctl(master_, FIONREAD, &now_unread) != 0) return false;
    // Two equal counts 200 ms apart mean a stall, but zero does not count, as the program may not
    // have written yet. Counts of 0, 0, 3000, 4095, 4095 give true at the fifth.
    if (now_unread > 0 && now_unread == unread) return true;
    unread = now_unread;
    usleep(200 * 1000);
  }
  return false;
}

bool PtyScreen::wait_for_exit_unread(int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (running_ && now_ms() < deadline) {
    usleep(10 * 1000);
    reap(false);
  }
  return !running_;
}

termios PtyScreen::terminal_modes() const {
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) throw std::runtime_error("tcgetattr failed");
  return modes;
}

std::vector<PtyScreen::Cell> PtyScreen::row_cells(int row) const {
  std::vector<Cell> cells;
  for (int column = 0; column < options_.columns;) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    Cell result{column + 1, cell.width == 2 ? 2 : 1, {}};
    // libvterm gives 0 for an empty cell and -1 for the right half of a wide character. The step
    // by width at the end of the loop normally skips that half.
    if (cell.chars[0] == 0 || cell.chars[0] == static_cast<std::uint32_t>(-1)) {
      result.text = " ";
    } else {
      // A cell may hold a base character and combining ones; the list ends at the first 0.
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) append_utf8(result.text, cell.chars[i]);
    }
    // A character the DOS screen draws two columns wide, drawn narrow with
    // a blank cell after it, stands for both columns.
    if (result.width == 1 && result.text != " " && column + 1 < options_.columns &&
        static_cast<unsigned char>(result.text[0]) >= 0x80) {
      // Two bytes in cp932 stand for two columns. Such a character in column 1 with a blank in
      // column 2 becomes one cell of width 2, and the loop goes on at column 3; with anything else
      // in column 2 it stays narrow.
      std::string cp932;
      utf8_to_cp932(result.text, cp932, true);
      VTermScreenCell next{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column + 1}, &next);
      if (cp932.size() == 2 && (next.chars[0] == 0 || next.chars[0] == ' ')) result.width = 2;
    }
    cells.push_back(result);
    column += result.width;
  }
  return cells;
}

std::string PtyScreen::row_text(int row) const {
  std::string text;
  for (const Cell& cell : row_cells(row)) text += cell.text;
  return text;
}

std::string PtyScreen::row_text_trimmed(int row) const {
  std::string text = row_text(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtyScreen::row_text_trimmed(int row, int first_column, int last_column) const {
  std::string text;
  for (const Cell& cell : row_cells(row)) {
    // A cell counts by its first column. For columns 5 to 8, a wide character at 4 is left out and
    // one at 8 is kept whole.
    if (cell.column >= first_column && cell.column <= last_column) text += cell.text;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int PtyScreen::column_of(int row, std::string_view utf8_text) const {
  std::vector<Cell> cells = row_cells(row);
  std::string text;
  // find gives a byte offset, so each byte notes the column of its cell. With a three-byte wide
  // character in column 1 and "b" after it, "b" is at offset 3, which maps to column 3.
  std::vector<int> column_at_byte;
  for (const Cell& cell : cells) {
    for (std::size_t i = 0; i < cell.text.size(); ++i) column_at_byte.push_back(cell.column);
    text += cell.text;
  }
  std::size_t found = text.find(utf8_text);
  return found == std::string::npos ? 0 : column_at_byte[found];
}

int PtyScreen::last_used_column(int row) const {
  int last = 0;
  for (const Cell& cell : row_cells(row)) {
    // A wide character at column 79 gives 79 + 2 - 1 = 80.
    if (cell.text != " ") last = cell.column + cell.width - 1;
  }
  return last;
}

CellColours PtyScreen::colours_at(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  if (cell.chars[0] == static_cast<std::uint32_t>(-1) && column > 1) {
    // The right half of a wide character has the colours of its left half.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 2}, &cell);
  }
  // Reverse is reported beside the colours, which are not swapped for it.
  return {colour_index(cell.fg, true), colour_index(cell.bg, false), cell.attrs.bold != 0, cell.attrs.reverse != 0};
}

std::string PtyScreen::screen_dump() const {
  std::string dump;
  for (int row = 1; row <= options_.rows; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    dump += number + row_text_trimmed(row) + "\n";
  }
  return dump;
}

const std::string& PtyScreen::output_transcript() const { return transcript_; }

// Each key is sent only when its prompt is on the screen. The walk stops at the first prompt that
// does not come, leaving that screen for the caller to dump.
bool answer_up_to_the_viewer(PtyScreen& screen) {
  if (!screen.wait_for_text(utf8("【おわび】"))) return false;
  screen.send("x");
  if (!screen.wait_for_text("[3]END")) return false;
  screen.send("2");
  if (!screen.wait_for_text(utf8("してね。"))) return false;
  screen.send("x");
  return screen.wait_for_text(utf8("★ふりだし"));
}

bool leave_the_viewer_to_the_end(PtyScreen& screen) {
  screen.send("\x1b");
  if (!screen.wait_for_text("[3]END(MSDOS)")) return false;
  screen.send("1");
  if (!screen.wait_for_text("[enter]")) return false;
  // These answers go out in one piece, without waiting for each question; the terminal holds them
  // until the program reads them.
  screen.send("x" + no_forums_script + "1");
  return screen.wait_for_exit();
}
