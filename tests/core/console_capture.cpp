/*
 * Points descriptor 1 at a pipe while the callback draws, restores it, then reads the pipe empty.
 */
#include "core/console_capture.h"

#include <stdexcept>
#include <unistd.h>

#include "host/console_output.h"

std::string console_bytes(const std::function<void()>& draw) {
  // Sends output buffered earlier to the real standard output, keeping it out of the capture.
  output_flush();
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  int saved_stdout = dup(STDOUT_FILENO);
  dup2(pipe_ends[1], STDOUT_FILENO);
  close(pipe_ends[1]);
  draw();
  output_flush();  // a screen is far below the pipe's capacity
  // Also drops the pipe's last write end, so the read loop ends.
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  std::string bytes;
  char block[4096];
  for (ssize_t count; (count = read(pipe_ends[0], block, sizeof block)) > 0;) {
    bytes.append(block, static_cast<std::size_t>(count));
  }
  close(pipe_ends[0]);
  return bytes;
}
