// The one writer of the program's files: DOS text, each line feed stored
// as CR LF, or bytes that already have their final form.  What is written
// goes in saves that are whole or nothing: a save begins when the file is
// opened and again at each begin_save, and a write that fails (a full disk,
// a size limit) cuts the file back to the length it had when the save
// began; nothing is written after that.  Whole lines reach the disk as they
// are completed, so the file never ends in half a line, whatever way the
// program ends; a save's unfinished last line goes out with the next save
// or at close.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class DosTextFile {
 public:
  DosTextFile() = default;
  DosTextFile(const DosTextFile&) = delete;
  DosTextFile& operator=(const DosTextFile&) = delete;
  // One file has one writer: the file moves with it (a record of the run's
  // state set afresh closes the file it held).
  DosTextFile(DosTextFile&& other) noexcept { take_over(other); }
  DosTextFile& operator=(DosTextFile&& other) noexcept {
    if (this != &other) {
      close();
      take_over(other);
    }
    return *this;
  }
  // A file still open is closed; whether that worked is no longer asked.
  ~DosTextFile() { close(); }

  // Creates (or empties) the file; false when it cannot be created.
  bool create(const char* path);
  // Opens the file to write at its end, created when missing; the save cuts
  // back to the length it has now.  False when it cannot be opened.
  bool open_at_end(const char* path);
  // Takes over a file just created empty by its descriptor.
  void adopt(int descriptor);

  bool is_open() const { return descriptor_ >= 0; }
  // Ends the save so far (its unfinished line goes out) and begins another:
  // a failure from now on cuts the file back to here.
  void begin_save();
  // DOS text: a line feed is stored as CR LF, every other byte as it is.
  void append(std::string_view text);
  // Bytes as they are.
  void append_bytes(std::string_view bytes);
  // Writes what is left of the save, then closes; false when a write or
  // the close failed.  A file that is not open is left as it is.
  bool close();
  bool failed() const { return failed_; }

 private:
  void take_over(DosTextFile& other) noexcept;
  void write_whole_lines();
  void write_out(std::string_view bytes);
  int descriptor_ = -1;
  std::int64_t size_ = 0;        // the file's length, as far as the writes made it
  std::int64_t save_start_ = 0;  // its length when the save began
  std::string pending_;          // a line still missing its line feed
  bool failed_ = false;
};
