// Runs a program on a pseudo-terminal of 24 x 80 and keeps a terminal
// emulator (libvterm) up to date with what it writes, so that tests can look
// at the screen a user would see: the text of a row and the colours of a
// cell.  Rows and columns count from 1, as the console addresses them.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct VTerm;
struct VTermScreen;

struct PtyProgram {
  std::string path;                      // the program to run
  std::vector<std::string> arguments;    // after the program name
  std::vector<std::string> environment{"LANG=C.UTF-8", "TERM=xterm", "PATH=/usr/bin:/bin"};
  std::string directory;                 // working directory; empty: unchanged
};

class PtyScreen {
 public:
  static constexpr int rows = 24;
  static constexpr int columns = 80;

  explicit PtyScreen(const PtyProgram& program);
  ~PtyScreen();  // kills the program if it still runs
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Bytes as the keyboard would send them (Enter is "\r").
  void send(std::string_view bytes);
  // Takes in output until none has come for `quiet_ms`, the program has
  // closed the terminal, or `timeout_ms` has passed; false on the timeout.
  bool settle(int quiet_ms = 200, int timeout_ms = 5000);
  // Settles, then waits for the program's end: its exit status, or -1 when
  // it did not end within `timeout_ms` or ended by a signal.
  int wait_for_exit(int timeout_ms = 5000);

  // The text of a row, UTF-8, from `first_column` to `last_column`, with
  // each wide character once and trailing blanks removed.
  std::string row_text(int row, int first_column = 1, int last_column = columns) const;
  // Colour indexes of a cell (0 to 7 for the colour codes 30 to 37 and 40
  // to 47), or -1 for the terminal's default colour.
  int foreground(int row, int column) const;
  int background(int row, int column) const;

 private:
  void feed_output(int wait_ms);
  int colour_index(const void* colour, bool foreground) const;

  pid_t child_ = -1;
  int master_ = -1;
  bool closed_ = false;
  int exit_status_ = -2;  // -2 while not reaped
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
};
