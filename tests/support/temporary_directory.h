// A new, empty directory in the system's temporary directory for one test,
// removed with everything in it when the test is done.  Runs of the program,
// terminal screens, reply files and fixture logs all live in one.
#pragma once

#include <filesystem>
#include <string>

class TemporaryDirectory {
 public:
  // The directory's name starts with `prefix`.
  explicit TemporaryDirectory(const std::string& prefix = "tobi482-test");
  // Gives back the owner's permissions a test may have taken away, leaves
  // the directory if it was entered, and removes it.
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  // Makes it the working directory until it is removed, for library calls
  // that write their files into the working directory.
  void enter();

  void write_file(const std::string& name, const std::string& bytes) const;
  bool has_file(const std::string& name) const;
  // The file's bytes; a missing file reads as "<missing NAME>".
  std::string read_file(const std::string& name) const;
  // An executable shell script: "#!/bin/sh" and `body`.
  void write_script(const std::string& name, const std::string& body) const;

 private:
  std::filesystem::path directory_;
  std::filesystem::path previous_;  // the working directory before enter()
};

// Whole files as bytes; a missing file reads as "<missing PATH>".
std::string read_whole_file(const std::filesystem::path& path);
void write_whole_file(const std::filesystem::path& path, const std::string& bytes);
