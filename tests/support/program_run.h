// Runs the built tobi482 in a fresh temporary directory with a scripted
// standard input, and reads back what it wrote.  Every end-to-end test goes
// through this.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct RunOptions {
  std::vector<std::string> arguments;          // after the program name
  std::vector<std::string> environment{"LANG=C", "PATH=/usr/bin:/bin", "TERM=dumb"};
  long file_size_limit = -1;                   // RLIMIT_FSIZE in bytes, when not -1
  int timeout_seconds = 20;
};

struct RunResult {
  int exit_status = -1;    // -1 when killed by a signal
  int signal_number = 0;
  std::string output;      // standard output, as written
  std::string errors;      // standard error
};

// The program the runs start: the build's own, or another build of it named
// by TOBI482_TEST_PROGRAM (the Windows build), started through the program
// TOBI482_TEST_EMULATOR names (wine, by its full path) when that is set.
// TOBI482_TEST_EMULATOR_ENVIRONMENT adds entries (split at blanks) after the
// run's own environment, for what the emulator needs.
struct ProgramUnderTest {
  std::vector<std::string> command;  // the emulator, if any, then the program
  std::vector<std::string> extra_environment;
};
ProgramUnderTest program_under_test();

class ProgramRun {
 public:
  ProgramRun();   // makes the temporary directory
  ~ProgramRun();  // removes it
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  // Puts a file into the directory before the run.
  void write_file(const std::string& name, const std::string& bytes) const;
  bool has_file(const std::string& name) const;
  std::string read_file(const std::string& name) const;

  RunResult run(const std::string& input, const RunOptions& options = {}) const;

 private:
  std::filesystem::path directory_;
};

// Whole files as bytes; a missing file reads as "<missing PATH>".
std::string read_whole_file(const std::filesystem::path& path);
void write_whole_file(const std::filesystem::path& path, const std::string& bytes);
// A new, empty directory in the system's temporary directory, its name
// starting with `prefix`.
std::filesystem::path make_temporary_directory(const std::string& prefix);

// Test texts are written in UTF-8; the program speaks cp932.
std::string cp932(const std::string& utf8);
std::string utf8(const std::string& cp932_text);
// A golden file of tests/golden (UTF-8, LF line ends) as it stands in a
// macro file: cp932 with CR LF line ends.
std::string golden_macro_text(const std::string& name);
// Any text with LF line ends as DOS text: CR LF.
std::string dos_lines(const std::string& text);
