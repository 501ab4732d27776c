// Packed logs: the whole run of the program on a gzipped 200 MB realistic
// log (a location marker on about one line in 20), from the start to the
// first page and out, against `gzip -dc` of the same file to /dev/null and
// against the run on the same log plain; the runs taken in turn, their
// medians, and the peak memory of each run.
//
//   build/packed_log_bench [ROUNDS]     default 5
//
// Target: the packed run at most 1.3 times gzip -dc; peak memory as for the
// plain log.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "log_generator.h"

namespace fs = std::filesystem;

using bench_run::ChildRun;
using bench_run::median;

namespace {

// Runs a program in `directory` (its TMPDIR too) with standard input from
// `input` and the other streams to /dev/null, in the C locale.
ChildRun run_child(const std::vector<std::string>& arguments, const std::string& input, const fs::path& directory) {
  return bench_run::run_child(arguments, input, false, "C", directory);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* tmpdir = std::getenv("TMPDIR");
  fs::path directory = fs::path(tmpdir && *tmpdir ? tmpdir : "/tmp") / ("tobi482-packed-bench-" + std::to_string(getpid()));
  fs::create_directories(directory);
  fs::path log = directory / "NIF0904.LOG";
  fs::path packed = directory / "NIF0904.LOG.gz";
  constexpr std::size_t log_bytes = std::size_t{200} << 20;
  bench_log::generate_log(log, log_bytes, 24);
  std::string pack = "gzip -6 -n -c '" + log.string() + "' > '" + packed.string() + "'";
  if (std::system(pack.c_str()) != 0) return 1;
  std::printf("log: %zu bytes, gzipped %ju bytes\n", log_bytes, static_cast<std::uintmax_t>(fs::file_size(packed)));
  // A small log of the same kind, for the memory that does not grow.
  fs::path small_log = directory / "SMALL.LOG";
  fs::path small_packed = directory / "SMALL.LOG.gz";
  bench_log::generate_log(small_log, std::size_t{2} << 20, 24);
  std::string pack_small = "gzip -6 -n -c '" + small_log.string() + "' > '" + small_packed.string() + "'";
  if (std::system(pack_small.c_str()) != 0) return 1;

  // Intro key, mail answer 2, [enter]; the index pass; the key that shows
  // the first page; the exit menu's 3 and its key.
  const std::string keys = "x2x \x1b" "3x";
  std::vector<double> gzip_times, packed_times, plain_times;
  long packed_rss = 0, plain_rss = 0, gzip_rss = 0, small_packed_rss = 0;
  for (int round = 0; round < rounds; ++round) {
    ChildRun gzip = run_child({"sh", "-c", "gzip -dc \"$0\" > /dev/null", packed.string()}, "", directory);
    ChildRun packed_run = run_child({TOBI482_BINARY, packed.string()}, keys, directory);
    ChildRun plain_run = run_child({TOBI482_BINARY, log.string()}, keys, directory);
    ChildRun small_run = run_child({TOBI482_BINARY, small_packed.string()}, keys, directory);
    small_packed_rss = std::max(small_packed_rss, small_run.max_rss_kib);
    if (gzip.status != 0 || packed_run.status != 1 || plain_run.status != 1) {
      std::fprintf(stderr, "a run failed: gzip %d, packed %d, plain %d\n", gzip.status, packed_run.status,
                   plain_run.status);
      return 1;
    }
    gzip_times.push_back(gzip.seconds);
    packed_times.push_back(packed_run.seconds);
    plain_times.push_back(plain_run.seconds);
    packed_rss = std::max(packed_rss, packed_run.max_rss_kib);
    plain_rss = std::max(plain_rss, plain_run.max_rss_kib);
    gzip_rss = std::max(gzip_rss, gzip.max_rss_kib);
  }
  double gzip_median = median(gzip_times), packed_median = median(packed_times), plain_median = median(plain_times);
  std::printf("medians of %d rounds taken in turn (whole runs, start to the first page and out):\n", rounds);
  std::printf("  gzip -dc to /dev/null      %8.3f s   peak RSS %6ld KiB\n", gzip_median, gzip_rss);
  std::printf("  tobi482 on the gzipped log %8.3f s   peak RSS %6ld KiB   %.3f x gzip -dc (target at most 1.3)\n",
              packed_median, packed_rss, packed_median / gzip_median);
  std::printf("  tobi482 on the plain log   %8.3f s   peak RSS %6ld KiB\n", plain_median, plain_rss);
  std::printf("  peak RSS packed - plain: %ld KiB; packed 200 MB - packed 2 MB: %ld KiB\n", packed_rss - plain_rss,
              packed_rss - small_packed_rss);
  fs::remove_all(directory);
  return 0;
}
