// Benchmark of what the console sends to a terminal.
//
// Generates a capture log (200 MB unless told otherwise) in a temporary
// directory and prints:
// - the bytes and write calls that reach a pseudo-terminal (80x24, UTF-8)
//   during the index pass of that log, for the first page, per page turn and
//   per line scroll, measured at the console layer in this process; the
//   page turn and the line scroll are drawn with the calls the viewer's
//   commands make for them;
// - the time from the start of the program in a pseudo-terminal under a
//   UTF-8 locale until its first page is on the terminal, for that log, for
//   200 MB of line feeds only (ten million pages, each of which the index
//   pass counts on the screen) and for a single line of 50 MB, against
//   `wc -l` over the same file and, for the realistic log, `grep -c -F` with
//   the location markers; each the best of three runs, all taken in turns.
//
// Usage: screen_bench [megabytes of the realistic log, default 200]
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "core/console.h"
#include "host/console_io.h"
#include "host/console_output.h"
#include "log_generator.h"
#include "viewer/log_index.h"
#include "log/log_reader.h"
#include "viewer/page_display.h"
#include "viewer/status_line.h"
#include "viewer/viewer_state.h"

namespace fs = std::filesystem;

namespace {

struct Figures {
  unsigned long long bytes = 0;
  unsigned long long write_calls = 0;
};

template <typename Work>
Figures counted(Work work) {
  output_flush();
  OutputCounters before = output_counters();
  work();
  output_flush();
  OutputCounters after = output_counters();
  return {after.bytes - before.bytes, after.write_calls - before.write_calls};
}

void print_figures(const char* what, Figures figures, int times = 1) {
  std::printf("%-34s %12.0f bytes in %8.1f write calls\n", what, static_cast<double>(figures.bytes) / times,
              static_cast<double>(figures.write_calls) / times);
}

// The console's output goes to a pseudo-terminal of 80x24, whose other side
// a child process reads and throws away.
void measure_console_to_pty(const fs::path& log_path, const fs::path& directory) {
  int master = -1, slave = -1;
  winsize size{24, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    std::exit(1);
  }
  pid_t drain = fork();
  if (drain == 0) {
    close(slave);
    char block[65536];
    while (read(master, block, sizeof block) > 0) {
    }
    _exit(0);
  }
  close(master);
  std::fflush(stdout);
  int saved_stdout = dup(STDOUT_FILENO);
  dup2(slave, STDOUT_FILENO);
  console_output_setup(ConsoleCodeset::utf8);

  static ViewerState viewer;
  LogReader& reader = viewer.log;
  if (!reader.open(log_path.c_str())) std::exit(1);
  static ReplyTarget reply;
  viewer.search_words = {"WTERM", "質問"};
  fs::path previous = fs::current_path();
  fs::current_path(directory);

  Figures index = counted([] { index_log(viewer, reply); });
  Figures first_page = counted([&] {
    clear_screen();
    reader.rewind();
    viewer.current_page = 1;
    viewer.page_offsets[1] = reader.position();
    show_viewer_status(viewer, "★ふりだし");
    name_reply_file(reply);
      draw_page_and_write_reply_file(viewer, reply);
  });
  constexpr int turns = 20;
  Figures page_turns;
  for (int turn = 0; turn < turns; ++turn) {
    Figures one = counted([&] {
      ++viewer.current_page;
      viewer.page_offsets[static_cast<std::size_t>(viewer.current_page)] = reader.position();
      viewer.scroll_lines = 0;
      clear_screen();
      set_color(31);
      show_viewer_status(viewer, "★すすんでる");
      name_reply_file(reply);
      draw_page_and_write_reply_file(viewer, reply);
    });
    page_turns.bytes += one.bytes;
    page_turns.write_calls += one.write_calls;
  }
  constexpr int scrolls = 15;
  Figures line_scrolls;
  for (int scroll = 0; scroll < scrolls; ++scroll) {
    Figures one = counted([&] {
      clear_screen();
      set_color(31);
      ++viewer.scroll_lines;
      seek_scrolled_view(viewer);
      show_scroll_status(viewer, "［↓］");
      name_reply_file(reply);
      draw_page_and_write_reply_file(viewer, reply);
    });
    line_scrolls.bytes += one.bytes;
    line_scrolls.write_calls += one.write_calls;
  }
  fs::current_path(previous);

  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  close(slave);
  waitpid(drain, nullptr, 0);
  std::printf("sent to an 80x24 pseudo-terminal (UTF-8), %d pages:\n", viewer.page_count);
  print_figures("  index pass", index);
  print_figures("  first page", first_page);
  print_figures("  per page turn", page_turns, turns);
  print_figures("  per line scroll", line_scrolls, scrolls);
  std::printf("  index pass at most 64 KB: %s\n", index.bytes <= 64 * 1024 ? "yes" : "NO");
}

// The program on a pseudo-terminal of 80x24 under C.UTF-8, with the keys of
// the intro, the mail question, the [enter] prompt and the first page typed
// ahead; the time until the first page's status line is on the terminal.
double time_to_first_page(const fs::path& log_path, const fs::path& directory, unsigned long long& bytes) {
  int master = -1;
  winsize size{24, 80, 0, 0};
  double start = monotonic_seconds();
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C.UTF-8", 1);
    setenv("TERM", "xterm-256color", 1);
    execl(TOBI482_BINARY, TOBI482_BINARY, log_path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const char keys[] = "x2x6";
  if (write(master, keys, sizeof keys - 1) < 0) std::exit(1);
  const std::string marker = "RES1.res]";
  std::string tail;
  bytes = 0;
  double seconds = -1;
  char block[65536];
  for (;;) {
    pollfd descriptor{master, POLLIN, 0};
    if (poll(&descriptor, 1, 30000) <= 0) break;
    ssize_t count = read(master, block, sizeof block);
    if (count <= 0) break;
    bytes += static_cast<unsigned long long>(count);
    tail.append(block, static_cast<std::size_t>(count));
    if (tail.find(marker) != std::string::npos) {
      seconds = monotonic_seconds() - start;
      break;
    }
    if (tail.size() > marker.size()) tail.erase(0, tail.size() - marker.size());
  }
  kill(child, SIGTERM);
  while (read(master, block, sizeof block) > 0) {
  }
  close(master);
  waitpid(child, nullptr, 0);
  return seconds;
}

// A peer's time, its output read from a pipe: with its output to /dev/null
// grep would stop at the first match.
double time_peer(std::vector<std::string> arguments) {
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  double start = monotonic_seconds();
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    setenv("LC_ALL", "C", 1);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  char block[256];
  while (read(out[0], block, sizeof block) > 0) {
  }
  close(out[0]);
  waitpid(child, nullptr, 0);
  return monotonic_seconds() - start;
}

double time_grep(const fs::path& log_path) {
  std::vector<std::string> arguments{"grep", "-c", "-F"};
  for (const char* marker : bench_log::location_markers) {
    arguments.push_back("-e");
    arguments.push_back(marker);
  }
  arguments.push_back(log_path.string());
  return time_peer(std::move(arguments));
}

double time_wc(const fs::path& log_path) { return time_peer({"wc", "-l", log_path.string()}); }

void write_repeated(const fs::path& path, char byte, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::exit(1);
  std::string block(1u << 20, byte);
  for (std::size_t written = 0; written < size; written += block.size()) {
    std::fwrite(block.data(), 1, std::min(block.size(), size - written), file);
  }
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  if (megabytes < 1) megabytes = 200;
  std::string pattern = (fs::temp_directory_path() / "tobi482-screen-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  fs::path directory = pattern;
  fs::path log_path = directory / "BIG.LOG";
  bench_log::generate_log(log_path, megabytes << 20, 0x9E3779B97F4A7C15ull);
  std::printf("log: %zu MB\n", megabytes);

  measure_console_to_pty(log_path, directory);

  // The first page of each log, best of three rounds, the logs and their
  // peers in turn in each round.
  fs::path line_feeds_path = directory / "LF.LOG";
  write_repeated(line_feeds_path, '\n', std::size_t{200} << 20);
  fs::path single_line_path = directory / "LINE.LOG";
  write_repeated(single_line_path, 'a', std::size_t{50} << 20);
  struct FirstPage {
    const char* name;
    fs::path path;
    double ours = 1e9, wc = 1e9;
    unsigned long long bytes = 0;
  };
  FirstPage logs[] = {{"realistic", log_path}, {"line feeds 200 MB", line_feeds_path},
                      {"one line of 50 MB", single_line_path}};
  double grep = 1e9;
  for (FirstPage& log : logs) time_wc(log.path);  // page cache warm-up
  for (int round = 0; round < 3; ++round) {
    for (FirstPage& log : logs) {
      double seconds = time_to_first_page(log.path, directory, log.bytes);
      if (seconds < 0) {
        std::printf("the first page of the %s log did not appear\n", log.name);
        return 1;
      }
      log.ours = std::min(log.ours, seconds);
      log.wc = std::min(log.wc, time_wc(log.path));
    }
    grep = std::min(grep, time_grep(log_path));
  }
  std::printf("first page in a pseudo-terminal (C.UTF-8) against wc -l (LC_ALL=C), best of 3:\n");
  std::printf("  %-18s %9s %9s %9s %14s %12s\n", "log", "first s", "wc -l s", "page/wc", "page/realistic",
              "bytes before");
  for (const FirstPage& log : logs) {
    std::printf("  %-18s %9.3f %9.3f %9.1f %14.2f %12llu\n", log.name, log.ours, log.wc, log.ours / log.wc,
                log.ours / logs[0].ours, log.bytes);
  }
  std::printf("grep -c -F with %zu markers (LC_ALL=C) on the realistic log: %.3f s\n",
              sizeof bench_log::location_markers / sizeof bench_log::location_markers[0], grep);
  std::printf("realistic first page / grep = %.3f (target at most 1.0)\n", logs[0].ours / grep);
  std::printf("line feeds: first page / realistic at most 2, / wc -l at most 15\n");

  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return 0;
}
