// The macro file NIFTY.MAC.  Every section is appended through
// write_macro_line; on disk each line feed becomes CR LF and nothing else
// changes.  Whole lines reach the disk as they are completed, so the file
// never ends in half a line, whatever way the program ends.
#pragma once

#include <string>
#include <string_view>

class MacroFile {
 public:
  // Creates (or empties) the file; false when it cannot be created.
  bool create(const char* path);
  void append(std::string_view text);
  // Writes what is complete, then closes; false when a write failed.
  bool close();
  bool failed() const { return failed_; }

 private:
  void write_out(std::string_view bytes);
  int descriptor_ = -1;
  long long whole_lines_size_ = 0;  // bytes on disk that end with a whole line
  std::string unfinished_;          // a line still missing its line feed
  bool failed_ = false;
};

// The name on disk: the stored name without its trailing blank.
std::string macro_file_path();

void open_macro_file();
void write_macro_line(std::string_view text);
void close_macro_file();
// For the early ends of the program: closes without any screen.
void close_macro_file_quietly();
