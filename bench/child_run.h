// The benchmarks' whole-process runs: a program started with its standard
// input from a string, timed from fork to exit, with its peak memory.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/console_io.h"

namespace bench_run {

struct ChildRun {
  double seconds = 0;
  long max_rss_kib = 0;
  int status = -1;
  std::string output;  // standard output, when kept
};

// Runs a program with standard input from `input`, standard output to a
// pipe (kept) or /dev/null, standard error to /dev/null, under the locale
// `locale` (LC_ALL).  With a `directory` it runs there, which is also its
// TMPDIR.
inline ChildRun run_child(const std::vector<std::string>& arguments, const std::string& input, bool keep_output,
                          const char* locale, const std::filesystem::path& directory = {}) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe)) std::exit(1);
  double start = monotonic_seconds();
  pid_t child = fork();
  if (child == 0) {
    dup2(in_pipe[0], 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(keep_output ? out_pipe[1] : null, 1);
    dup2(null, 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    if (!directory.empty()) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      setenv("TMPDIR", directory.c_str(), 1);
    }
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& text : copies) argv.push_back(text.data());
    argv.push_back(nullptr);
    setenv("LC_ALL", locale, 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (write(in_pipe[1], input.data(), input.size()) < 0) {
  }
  close(in_pipe[1]);
  ChildRun result;
  char block[4096];
  ssize_t count;
  while ((count = read(out_pipe[0], block, sizeof block)) > 0) result.output.append(block, static_cast<std::size_t>(count));
  close(out_pipe[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  result.seconds = monotonic_seconds() - start;
  result.max_rss_kib = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace bench_run
