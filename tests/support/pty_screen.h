// Runs a program on a pseudo-terminal and keeps what it shows in a terminal
// emulator (libvterm), so that a test can look at the screen a person would
// see: the text of a row and the colours of a cell.  What the emulator
// answers to queries goes back to the program, as a real terminal's answers
// would.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct VTerm;
struct VTermScreen;

class PtyScreen {
 public:
  PtyScreen(int rows = 24, int columns = 80);
  ~PtyScreen();  // ends a child still running and frees the emulator
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Starts `program` with `arguments` (after the program name) and exactly
  // `environment`, in `directory` when given.  False when it cannot start.
  bool spawn(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment, const std::filesystem::path& directory = {});
  // Bytes typed on the terminal's keyboard.
  void send(std::string_view bytes);
  // Takes the program's output into the emulator until nothing has come for
  // `quiet_ms` or the program has ended; false when `timeout_ms` passed first.
  bool settle(int quiet_ms = 300, int timeout_ms = 10000);
  // Waits for the program to end: its exit status, or -1 (signal, timeout).
  int wait_exit(int timeout_ms = 10000);

  // Row and column count from 1.  The text of a row as UTF-8, without the
  // blanks at its end.
  std::string row_text(int row) const;
  // Colours of a cell as palette indexes 0 to 15, or -1 for the default.
  struct CellColors {
    int foreground = -1;
    int background = -1;
  };
  CellColors cell_colors(int row, int column) const;
  // The column (from 1) where `text` (UTF-8) begins in a row, or 0.
  int find_in_row(int row, const std::string& text) const;

  const std::string& output() const { return output_; }  // everything the program wrote
  const std::string& title() const { return title_; }    // window title the program set, if any
  std::size_t replies() const { return replies_; }       // bytes the terminal answered with

 private:
  static int on_property(int property, void* value, void* self);
  static void on_output(const char* bytes, std::size_t length, void* self);
  void take_output(int timeout_ms, bool& got_any);

  int rows_, columns_;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t child_ = -1;
  int exit_status_ = -2;  // -2 while running
  std::string output_;
  std::string title_;
  std::size_t replies_ = 0;
};
