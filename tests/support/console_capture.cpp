/*
 * Points descriptor 1 at a temporary file while a function runs, then restores it and returns the
 * file's bytes.
 */
#include "support/console_capture.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

#include "host/console_output.h"

std::string console_output_of(const std::function<void()>& work) {
  // Older bytes still in either buffer must reach the real output before the switch, or they would
  // show up in the capture.
  output_flush();
  std::fflush(stdout);
  std::FILE* capture = std::tmpfile();
  if (!capture) throw std::runtime_error("tmpfile failed");
  int saved = dup(STDOUT_FILENO);
  dup2(fileno(capture), STDOUT_FILENO);
  work();
  output_flush();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string bytes;
  std::rewind(capture);
  char block[65536];
  for (std::size_t count; (count = std::fread(block, 1, sizeof block, capture)) > 0;) bytes.append(block, count);
  std::fclose(capture);
  return bytes;
}
