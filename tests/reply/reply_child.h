// Runs a piece of the reply code in a child process, the way the program
// runs it: standard input is a pipe holding the scripted keys and typed
// lines, standard output (the screen) goes to a file, the working directory
// is the test's directory.  The child ends after the piece with status 0;
// it ends with status 1 when the script runs out while a key is awaited.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

struct ChildResult {
  int exit_status = -1;
  std::string screen;  // bytes written to standard output, as written
};

ChildResult run_in_child(const std::filesystem::path& directory, const std::string& keys,
                         const std::function<void()>& body);

// The reply target fields of the program state, saved by the child and read
// back by the test.
struct ReplyFields {
  std::string reply_forum;
  std::string reply_title;
  std::string mail_to_id;
  std::string command_buffer;
  int conference_number = 0;
  int reply_to_number = 0;
  int up_sequence = 0;
};

void save_reply_fields(const std::filesystem::path& file);
ReplyFields load_reply_fields(const std::filesystem::path& file);

// An executable shell script.
void write_script(const std::filesystem::path& file, const std::string& body);
