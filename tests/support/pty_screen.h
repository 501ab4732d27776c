// Runs the built tobi482 on a pseudo-terminal and keeps what it shows in a
// terminal emulator (libvterm), so that tests can read the screen as a user
// sees it: the text of each row, the colours of each cell, the cursor's
// visibility, and the terminal modes of the pseudo-terminal before, during
// and after the run.
//
// Rows and columns count from 1, as the program's own cursor positions do.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

#include "support/temporary_directory.h"

struct VTerm;
struct VTermScreen;

struct ScreenOptions {
  std::vector<std::string> arguments;  // after the program name
  std::vector<std::string> environment{"LANG=C.UTF-8", "PATH=/usr/bin:/bin", "TERM=xterm-256color"};
  int rows = 24;
  int columns = 80;
  // Runs the program as a job of a stand-in shell: in a process group of its
  // own that holds the terminal, so that Ctrl-Z stops it as in a shell.
  bool as_job = false;
  // Signals the program is started with ignored, as nohup or a shell's
  // background job leaves them.
  std::vector<int> ignored_signals;
  // The terminal handed over non-blocking (O_NONBLOCK), as some launchers
  // leave their descriptors.
  bool non_blocking = false;
};

// A cell's colours: the palette index (0 black ... 7 white), or -1 for the
// terminal's default colour, or -2 for a colour given as RGB; and the
// attributes that stand in for colours where none are sent.
struct CellColours {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
};

class PtyScreen : public TemporaryDirectory {
 public:
  explicit PtyScreen(ScreenOptions options = {});  // makes the temporary directory and the terminal
  ~PtyScreen();  // ends the program if it still runs, removes the directory
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  int rows() const { return options_.rows; }
  int columns() const { return options_.columns; }

  // Starts the program with the pseudo-terminal as its controlling terminal
  // and its standard input, output and error.
  void start();
  // The program's process id.
  pid_t pid() const { return program_; }
  void send(std::string_view bytes);
  // A new window size, as a terminal's window is resized.
  void resize(int rows, int columns);

  // With `as_job`: waits until the program has stopped (false on timeout),
  // and lets it go on, as a shell's "fg" does.
  bool wait_for_stop(int timeout_ms = 5000);
  void resume();

  // Feeds the program's output to the emulator until none has come for
  // `quiet_ms`; false when the output did not settle within `timeout_ms`.
  bool settle(int quiet_ms = 150, int timeout_ms = 5000);
  // Feeds output until the screen shows `utf8_text`; false on timeout.
  bool wait_for_text(std::string_view utf8_text, int timeout_ms = 5000);
  // Feeds output until the program has ended; false on timeout.
  bool wait_for_exit(int timeout_ms = 5000);
  // Sends nothing to the emulator and reads none of the program's output,
  // as a terminal under flow control or a stalled remote login: waits until
  // the output waiting to be read has stopped growing (true), or until
  // `timeout_ms` has passed (false).
  bool wait_until_output_stalls(int timeout_ms = 5000);
  // Waits for the program's end without reading its output; false on
  // timeout.
  bool wait_for_exit_unread(int timeout_ms = 5000);
  bool running() const { return running_; }
  int exit_status() const { return exit_status_; }      // -1 when ended by a signal
  int signal_number() const { return signal_number_; }  // 0 unless ended by a signal

  // The terminal modes of the pseudo-terminal's slave side, as the program
  // sets them.
  termios terminal_modes() const;

  // The text of a row as UTF-8, one character per cell (a wide character
  // takes two cells), empty cells as blanks.  Columns are the DOS screen's:
  // a character that is double-byte there but drawn narrow here, with the
  // blank cell the program leaves after it, takes both cells.
  std::string row_text(int row) const;
  // Without the blanks at its end.
  std::string row_text_trimmed(int row) const;
  // The text of columns first to last of a row, without trailing blanks.
  std::string row_text_trimmed(int row, int first_column, int last_column) const;
  int foreground(int row, int column) const { return colours_at(row, column).foreground; }
  int background(int row, int column) const { return colours_at(row, column).background; }
  // The column where `utf8_text` starts in the row, or 0.
  int column_of(int row, std::string_view utf8_text) const;
  // The last column that holds a character (the right half of a wide
  // character included), or 0 for an empty row.
  int last_used_column(int row) const;
  CellColours colours_at(int row, int column) const;
  bool cursor_visible() const { return cursor_visible_; }
  // The window title the program set, if any, and how many bytes the
  // terminal sent back in answer to queries.
  const std::string& title() const { return title_; }
  std::size_t replies() const { return replies_; }
  // All rows, for failure messages.
  std::string screen_dump() const;
  // Every byte the program wrote to the terminal so far.
  const std::string& output_transcript() const;

 private:
  struct Cell {
    int column;        // 1-based
    int width;         // 1 or 2
    std::string text;  // UTF-8; a blank for an empty cell
  };
  std::vector<Cell> row_cells(int row) const;
  // Reads what is there within `timeout_ms`; false when nothing came.
  bool pump(int timeout_ms);
  void reap(bool wait);
  static int on_terminal_property(int property, void* value, void* user);
  static void on_terminal_output(const char* bytes, std::size_t length, void* user);
  std::string title_;
  std::size_t replies_ = 0;
  std::string transcript_;

  ScreenOptions options_;
  int master_ = -1;
  int slave_ = -1;  // kept open, so the modes can be read after the program ends
  pid_t child_ = -1;    // the program, or the stand-in shell of a job
  pid_t program_ = -1;
  int job_events_ = -1;   // from the stand-in shell: "S" when the job stopped
  int job_control_ = -1;  // to it: a byte to let the job go on
  bool running_ = false;
  int exit_status_ = -1;
  int signal_number_ = 0;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
};

// On a started program: the intro key, the mail answer 2 and the key of
// "[enter]してね。", until the viewer's start screen is shown.  False when
// a screen did not come.
bool answer_up_to_the_viewer(PtyScreen& screen);

// In the viewer: out through the exit menu ("1") and the questions after
// it (no forums, the log-off), until the program ends.  False when a
// screen or the end did not come.
bool leave_the_viewer_to_the_end(PtyScreen& screen);
