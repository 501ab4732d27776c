/*
 * Runs dialog code in a forked child, with scripted keys as its standard input and a file as its
 * screen, and returns the exit status and the screen's bytes. The child changes only its own copy
 * of the global state, so the reply fields travel back through a file, saved in the child and
 * loaded by the parent.
 */
#include "reply/reply_child.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "core/program_state.h"
#include "host/console_output.h"

namespace fs = std::filesystem;

ChildResult run_in_child(const fs::path& directory, const std::string& keys, const std::function<void()>& body) {
  int input[2];
  if (pipe(input) != 0) throw std::runtime_error("pipe failed");
  // The keys are written before anything reads the pipe, so a script beyond the pipe's capacity
  // would block here for good.
  if (keys.size() > 60000) throw std::runtime_error("key script too long for one pipe");
  if (write(input[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("writing the key script failed");
  }
  // Closed before the fork, so that no write end stays open and the child meets end of file after
  // the last key.
  close(input[1]);
  fs::path screen_file = directory / ".screen";
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    alarm(30);  // a dialog that hangs fails the test instead of the run
    dup2(input[0], STDIN_FILENO);
    close(input[0]);
    int screen = open(screen_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (screen < 0 || dup2(screen, STDOUT_FILENO) < 0 || chdir(directory.c_str()) != 0) _exit(126);
    close(screen);
    body();
    // _exit flushes no buffers, so pending console output has to go out first.
    output_flush();
    _exit(0);
  }
  close(input[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ChildResult result;
  // A child ended by a signal, such as the alarm's, gives -1.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream screen(screen_file, std::ios::binary);
  std::ostringstream content;
  content << screen.rdbuf();
  result.screen = content.str();
  fs::remove(screen_file);
  return result;
}

void save_reply_fields(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << state.reply_forum.view() << '\n'
      << state.reply_title.view() << '\n'
      << state.mail_to_id.view() << '\n'
      << state.command_buffer.view() << '\n'
      << state.conference_number << '\n'
      << state.reply_to_number << '\n'
      << state.up_sequence << '\n';
}

// Reads in the order save_reply_fields writes. getline keeps blanks and empty fields, but a line
// feed inside a field would shift all that follow.
ReplyFields load_reply_fields(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("the child saved no fields");
  ReplyFields fields;
  std::getline(in, fields.reply_forum);
  std::getline(in, fields.reply_title);
  std::getline(in, fields.mail_to_id);
  std::getline(in, fields.command_buffer);
  in >> fields.conference_number >> fields.reply_to_number >> fields.up_sequence;
  return fields;
}

void write_script(const fs::path& file, const std::string& body) {
  {
    // The inner block closes the stream, so the whole script is on disk before it is made
    // executable.
    std::ofstream out(file, std::ios::binary);
    out << "#!/bin/sh\n" << body;
  }
  fs::permissions(file, fs::perms::owner_all);
}
