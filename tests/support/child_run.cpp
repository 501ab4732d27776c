/*
 * Forks a child around a function and talks to it through four pipes: scripted input, standard
 * output, standard error and the function's returned report. The parent feeds and reads them in
 * one poll loop, so that neither side can block the other on a full pipe. The loop ends when the
 * three incoming pipes are closed or the time is up; then the child is reaped and its status
 * decoded.
 */
#include "support/child_run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "host/console_output.h"
#include "host/console_io.h"

namespace {

// A pipe may take less than was offered, so this goes on from `done`. An error other than an
// interruption drops the rest silently.
void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

// One of the child's output pipes, read into its part of the result.
struct Collected {
  int fd;
  std::string* into;
  bool open = true;
};

// Makes one read per call. A count of 0 means that the last writer has closed; an interrupted or
// empty read leaves the source open for the next poll.
void drain(Collected& source) {
  char block[65536];
  ssize_t count = read(source.fd, block, sizeof block);
  if (count > 0) {
    source.into->append(block, static_cast<std::size_t>(count));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    source.open = false;
  }
}

}  // namespace

ChildResult run_in_child(const std::string& input, const std::function<std::string()>& body,
                         const std::filesystem::path& directory, int timeout_seconds) {
  int in_pipe[2], out_pipe[2], err_pipe[2], report_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe) || pipe(report_pipe)) throw std::runtime_error("pipe failed");
  // Nothing buffered in this process may come out twice.
  output_flush();
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // An earlier call left SIGPIPE ignored in the parent, and that setting is inherited through
    // fork and exec.
    signal(SIGPIPE, SIG_DFL);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // If the child kept its copy of the input's write end, its standard input would never reach
    // the end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], report_pipe[0]}) {
      close(fd);
    }
    // A program the body starts does not hold the report open.
    fcntl(report_pipe[1], F_SETFD, FD_CLOEXEC);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::string report = body();
    output_flush();
    std::fflush(stdout);
    write_all(report_pipe[1], report);
    _exit(0);
  }
  // The parent must give up its write ends too, or the reads below would not see the end of the
  // data.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(report_pipe[1]);
  // The child may end before it has read all of its input.
  signal(SIGPIPE, SIG_IGN);

  ChildResult result;
  Collected sources[3] = {{out_pipe[0], &result.output}, {err_pipe[0], &result.errors}, {report_pipe[0], &result.report}};
  std::size_t input_written = 0;
  bool input_open = true;
  // Input larger than the pipe's room would otherwise block the parent here while the child waits
  // for its output to be read.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  if (input.empty()) {
    close(in_pipe[1]);
    input_open = false;
  }
  double start = monotonic_seconds();
  while (sources[0].open || sources[1].open || sources[2].open) {
    pollfd fds[4];
    // poll skips an entry whose descriptor is -1 and sets its `revents` to 0.
    for (int i = 0; i < 3; ++i) fds[i] = {sources[i].open ? sources[i].fd : -1, POLLIN, 0};
    fds[3] = {input_open ? in_pipe[1] : -1, POLLOUT, 0};
    // The 200 ms limit lets the deadline below be checked while the child is silent.
    poll(fds, 4, 200);
    for (int i = 0; i < 3; ++i) {
      if (sources[i].open && fds[i].revents) drain(sources[i]);
    }
    if (input_open && (fds[3].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t written = write(in_pipe[1], input.data() + input_written, input.size() - input_written);
      if (written > 0) input_written += static_cast<std::size_t>(written);
      // On a hard error, such as a child that has closed its input, the rest counts as written so
      // that the pipe gets closed.
      if (written < 0 && errno != EAGAIN && errno != EINTR) input_written = input.size();
      if (input_written == input.size()) {
        close(in_pipe[1]);
        input_open = false;
      }
    }
    if (monotonic_seconds() - start > timeout_seconds) {
      kill(child, SIGKILL);
      break;
    }
  }
  if (input_open) close(in_pipe[1]);
  for (const Collected& source : sources) close(source.fd);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal_number = WTERMSIG(status);
  return result;
}
