/*
 * Forks a child with descriptors 0, 1 and 2 on pipes and collects what it writes until every pipe
 * reaches end of file or the time limit passes. A fourth pipe carries the body's return value,
 * which keeps it apart from printed output. If the body ends the process itself, the report stays
 * empty and only the exit status tells the outcome.
 */
#include "core/child_with_input.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Continues after short or interrupted writes; any other failure drops the rest silently.
void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

ChildResult run_with_input(const std::string& input, const std::function<std::string()>& body) {
  int in_pipe[2], out_pipe[2], err_pipe[2], report_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe) || pipe(report_pipe)) throw std::runtime_error("pipe failed");
  // The scripts are small: they fit into the pipe before the child starts.
  if (input.size() > 60000) throw std::runtime_error("input too long for the pipe");
  write_all(in_pipe[1], input);
  // Closed before the fork, so no copy stays open and the child reads end of file after the
  // script.
  close(in_pipe[1]);

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], report_pipe[0]}) close(fd);
    std::string report = body();
    write_all(report_pipe[1], report);
    _exit(0);
  }
  // The parent must drop its copies of the write ends, or the reads below would never see end of
  // file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(report_pipe[1]);

  ChildResult result;
  struct Source {
    int fd;
    std::string* into;
    bool open;
  } sources[3] = {{out_pipe[0], &result.output, true},
                  {err_pipe[0], &result.errors, true},
                  {report_pipe[0], &result.report, true}};
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pollfd fds[3];
    int open_count = 0;
    for (int i = 0; i < 3; ++i) {
      // poll skips a negative descriptor and sets its revents to 0, so a finished pipe stays
      // quiet.
      fds[i] = {sources[i].open ? sources[i].fd : -1, POLLIN, 0};
      open_count += sources[i].open ? 1 : 0;
    }
    if (open_count == 0) break;
    // The 200 ms limit lets the deadline below be checked even when the child is silent.
    poll(fds, 3, 200);
    for (int i = 0; i < 3; ++i) {
      if (!sources[i].open || fds[i].revents == 0) continue;
      char block[65536];
      ssize_t count = read(sources[i].fd, block, sizeof block);
      if (count > 0) {
        sources[i].into->append(block, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        sources[i].open = false;
      }
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole seconds are compared: from 5.9 to 26.0 the difference is 21, so the kill comes after
    // 20.1 s.
    if (now.tv_sec - start.tv_sec > 20) {
      kill(child, SIGKILL);
      break;
    }
  }
  for (const Source& source : sources) close(source.fd);
  int status = 0;
  // Reaps the child; after a kill, exit_status stays -1 and signal_number is set.
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal_number = WTERMSIG(status);
  return result;
}
