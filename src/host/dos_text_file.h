// A file of DOS text written line by line: each line feed is stored as
// CR LF and nothing else changes.  Whole lines reach the disk as they are
// completed, so the file never ends in half a line, whatever way the
// program ends.  A write that fails (a full disk, a size limit) takes back
// the piece of its line that got through, and nothing is written after it.
#pragma once

#include <string>
#include <string_view>

class DosTextFile {
 public:
  // Creates (or empties) the file; false when it cannot be created.
  bool create(const char* path);
  bool is_open() const { return descriptor_ >= 0; }
  void append(std::string_view text);
  // Writes what is complete, then closes; false when a write failed.  A
  // file that is not open is left as it is.
  bool close();
  bool failed() const { return failed_; }

 private:
  void write_out(std::string_view bytes);
  int descriptor_ = -1;
  long long whole_lines_size_ = 0;  // bytes on disk that end with a whole line
  std::string unfinished_;          // a line still missing its line feed
  bool failed_ = false;
};
