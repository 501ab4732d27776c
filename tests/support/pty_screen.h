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

struct VTerm;
struct VTermScreen;

struct ScreenOptions {
  std::vector<std::string> arguments;  // after the program name
  std::vector<std::string> environment{"LANG=C.UTF-8", "PATH=/usr/bin:/bin", "TERM=xterm-256color"};
  int rows = 24;
  int columns = 80;
};

// A cell's colours: the palette index (0 black ... 7 white), or -1 for the
// terminal's default colour, or -2 for a colour given as RGB.
struct CellColours {
  int foreground = -1;
  int background = -1;
};

class PtyScreen {
 public:
  explicit PtyScreen(ScreenOptions options = {});  // makes the temporary directory and the terminal
  ~PtyScreen();  // ends the program if it still runs, removes the directory
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  void write_file(const std::string& name, const std::string& bytes) const;
  std::string read_file(const std::string& name) const;

  // Starts the program with the pseudo-terminal as its controlling terminal
  // and its standard input, output and error.
  void start();
  pid_t pid() const { return child_; }
  void send(std::string_view bytes);

  // Feeds the program's output to the emulator until none has come for
  // `quiet_ms`; false when the output did not settle within `timeout_ms`.
  bool settle(int quiet_ms = 150, int timeout_ms = 5000);
  // Feeds output until the screen shows `utf8_text`; false on timeout.
  bool wait_for_text(std::string_view utf8_text, int timeout_ms = 5000);
  // Feeds output until the program has ended; false on timeout.
  bool wait_for_exit(int timeout_ms = 5000);
  bool running() const { return running_; }
  int exit_status() const { return exit_status_; }      // -1 when ended by a signal
  int signal_number() const { return signal_number_; }  // 0 unless ended by a signal

  // The terminal modes of the pseudo-terminal's slave side, as the program
  // sets them.
  termios terminal_modes() const;

  // The text of a row as UTF-8, one character per cell (a wide character
  // takes two cells), empty cells as blanks.
  std::string row_text(int row) const;
  // Without the blanks at its end.
  std::string row_text_trimmed(int row) const;
  // The column where `utf8_text` starts in the row, or 0.
  int column_of(int row, std::string_view utf8_text) const;
  // The last column that holds a character (the right half of a wide
  // character included), or 0 for an empty row.
  int last_used_column(int row) const;
  CellColours colours_at(int row, int column) const;
  bool cursor_visible() const { return cursor_visible_; }
  // All rows, for failure messages.
  std::string screen_dump() const;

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

  ScreenOptions options_;
  std::filesystem::path directory_;
  int master_ = -1;
  int slave_ = -1;  // kept open, so the modes can be read after the program ends
  pid_t child_ = -1;
  bool running_ = false;
  int exit_status_ = -1;
  int signal_number_ = 0;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
};
