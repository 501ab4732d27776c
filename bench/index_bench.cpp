// Benchmark of the log viewer's index pass, memory and page drawing.
//
// Generates capture logs (log_generator.h) in a temporary directory, and
// prints:
// - for a 200 MB and a 1 GB log, in the C locale and in a UTF-8 locale, the
//   time of the index pass (the library's index_log, console output to
//   /dev/null, converted as the program converts it in that locale)
//   against `wc -l` and `grep -c -F` with the location markers on the same
//   file, run in turn in the same locale;
// - the peak resident memory of the program run on a 1 MB and a 1 GB log;
// - the bytes and write calls of one page drawing;
// - whole runs of the program on the 200 MB log and on one of long pasted
//   paragraphs, each converted to UTF-8, EUC-JP, ISO-2022-JP, UTF-16LE and
//   UTF-16BE, against the cp932 log in the same rounds; the time that
//   opening a log and telling its encoding takes; the peak memory of each.
//
// Usage: index_bench [rounds, default 5 [directory that keeps the logs]]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "host/console_io.h"
#include "host/console_output.h"
#include "viewer/log_index.h"
#include "log/log_reader.h"
#include "viewer/page_display.h"
#include "viewer/viewer_state.h"

#include "child_run.h"
#include "log_generator.h"
#include "support/log_conversions.h"

namespace fs = std::filesystem;
using bench_log::generate_log;
using bench_log::location_markers;
using bench_run::ChildRun;
using bench_run::median;
using bench_run::run_child;

namespace {

// --- measuring ------------------------------------------------------------

// Standard output to /dev/null while `work` runs in this process.
template <typename Work>
void with_stdout_to_null(Work work) {
  output_flush();
  std::fflush(stdout);
  int saved = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  work();
  output_flush();
  dup2(saved, 1);
  close(saved);
}

// The index pass in this process over an open log, its console output
// converted as the program converts it under `locale`.
double time_index_pass(ViewerState& viewer, const char* locale, std::int16_t& pages) {
  ReplyTarget reply;
  setenv("LC_ALL", locale, 1);
  console_output_setup(codeset_from_locale());
  double seconds = 0;
  with_stdout_to_null([&] {
    double start = monotonic_seconds();
    index_log(viewer, reply);
    output_flush();
    seconds = monotonic_seconds() - start;
  });
  console_output_setup(ConsoleCodeset::passthrough);
  pages = viewer.page_count;
  return seconds;
}

double time_index_pass(const fs::path& log_path, const char* locale, std::int16_t& pages) {
  auto viewer = std::make_unique<ViewerState>();
  if (!viewer->log.open(log_path.c_str())) std::exit(1);
  return time_index_pass(*viewer, locale, pages);
}

struct Figures {
  double index = 0, grep = 0, wc = 0;              // medians
  double least_index = 0, least_grep = 0, least_wc = 0;  // the best rounds
  std::int16_t pages = 0;
  std::size_t lines = 0, grep_lines = 0;
};

struct Times {
  std::vector<double> index, grep, wc;
};

constexpr const char* locales[] = {"C", "C.UTF-8"};
constexpr std::size_t locale_count = sizeof locales / sizeof locales[0];

// Rounds of the index pass, grep and wc on a warm page cache, each round
// taking every locale in turn, so that the locales and the peers meet the
// same load of the machine; the medians, for each locale.
void measure(const fs::path& log, int rounds, Figures (&figures)[locale_count]) {
  std::vector<std::string> grep_command{"grep", "-c", "-F"};
  for (const char* marker : location_markers) {
    grep_command.push_back("-e");
    grep_command.push_back(marker);
  }
  grep_command.push_back(log.string());
  std::vector<std::string> wc_command{"wc", "-l", log.string()};
  run_child(wc_command, "", false, "C");  // page cache warm-up
  Times times[locale_count];
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t l = 0; l < locale_count; ++l) {
      times[l].index.push_back(time_index_pass(log, locales[l], figures[l].pages));
      ChildRun grep_run = run_child(grep_command, "", true, locales[l]);
      times[l].grep.push_back(grep_run.seconds);
      figures[l].grep_lines = std::strtoul(grep_run.output.c_str(), nullptr, 10);
      ChildRun wc_run = run_child(wc_command, "", true, locales[l]);
      times[l].wc.push_back(wc_run.seconds);
      figures[l].lines = std::strtoul(wc_run.output.c_str(), nullptr, 10);
    }
  }
  for (std::size_t l = 0; l < locale_count; ++l) {
    figures[l].index = median(times[l].index);
    figures[l].grep = median(times[l].grep);
    figures[l].wc = median(times[l].wc);
    figures[l].least_index = *std::min_element(times[l].index.begin(), times[l].index.end());
    figures[l].least_grep = *std::min_element(times[l].grep.begin(), times[l].grep.end());
    figures[l].least_wc = *std::min_element(times[l].wc.begin(), times[l].wc.end());
  }
}


// --- the log encodings ----------------------------------------------------

struct EncodedLog {
  const char* name;
  fs::path path;
  LogEncoding encoding;
  std::vector<double> runs{}, open_told{}, open_given{};
  long peak_kib = 0;
};

bool write_whole(const fs::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file) std::fclose(file);
  return written;
}

// A copy of the file at `from`, made at `to` in blocks of 4 MiB.
bool copy_in_large_blocks(const fs::path& from, const fs::path& to) {
  std::FILE* input = std::fopen(from.c_str(), "rb");
  std::FILE* output = input ? std::fopen(to.c_str(), "wb") : nullptr;
  bool copied = output != nullptr;
  std::vector<char> block(std::size_t{4} << 20);
  while (copied) {
    std::size_t got = std::fread(block.data(), 1, block.size(), input);
    if (got == 0) break;
    copied = std::fwrite(block.data(), 1, got, output) == got;
  }
  copied = copied && !std::ferror(input);
  if (output && std::fclose(output) != 0) copied = false;
  if (input) std::fclose(input);
  return copied;
}

// The cp932 log at `cp932_path` and its conversions beside it, in the order
// the rows are printed: UTF-8 and UTF-16 by iconv (UTF-16 with a BOM in
// both byte orders), EUC-JP and ISO-2022-JP by the codes' arithmetic.
// Each is then written anew in large blocks, the cp932 log as a copy: how
// a file was written and how often it was read before changes how fast
// it is read again (a converter's small writes cost a fifth more), so the
// logs compared are all written the same way just before their rounds.
std::vector<EncodedLog> encoded_logs(const fs::path& cp932_path, const fs::path& directory) {
  std::string stem = cp932_path.stem().string();
  auto beside = [&](const char* suffix) { return directory / (stem + suffix); };
  std::vector<EncodedLog> logs{{"cp932", beside("-CP932.LOG"), LogEncoding::cp932},
                               {"UTF-8", beside("-UTF8.LOG"), LogEncoding::utf8},
                               {"EUC-JP", beside("-EUC.LOG"), LogEncoding::euc_jp},
                               {"ISO-2022-JP", beside("-JIS.LOG"), LogEncoding::iso2022jp},
                               {"UTF-16LE", beside("-UTF16LE.LOG"), LogEncoding::utf16le},
                               {"UTF-16BE", beside("-UTF16BE.LOG"), LogEncoding::utf16be}};
  const std::string source = "'" + cp932_path.string() + "'";
  const std::string commands[] = {
      "iconv -f CP932 -t UTF-8 " + source + " > '" + logs[1].path.string() + "'",
      "iconv -f CP932 -t UTF-16 " + source + " > '" + logs[4].path.string() + "'",
      "{ printf '\\376\\377'; iconv -f CP932 -t UTF-16BE " + source + "; } > '" + logs[5].path.string() + "'",
  };
  for (const std::string& command : commands) {
    if (std::system(command.c_str()) != 0) return {};
  }
  std::string cp932;
  {
    std::FILE* file = std::fopen(cp932_path.c_str(), "rb");
    if (!file) return {};
    cp932.resize(fs::file_size(cp932_path));
    bool read = std::fread(cp932.data(), 1, cp932.size(), file) == cp932.size();
    std::fclose(file);
    if (!read) return {};
  }
  if (!write_whole(logs[2].path, cp932_to_euc(cp932)) || !write_whole(logs[3].path, cp932_to_jis(cp932))) return {};
  // The conversions' memory back to the system: a child forked later
  // starts with this process's resident pages, which its peak would count.
  std::string().swap(cp932);
  malloc_trim(0);
  if (!copy_in_large_blocks(cp932_path, logs[0].path)) return {};
  for (std::size_t k = 1; k < logs.size(); ++k) {
    fs::path written = logs[k].path.string() + ".new";
    if (!copy_in_large_blocks(logs[k].path, written)) return {};
    fs::rename(written, logs[k].path);
  }
  return logs;
}

// One whole run of the program on the log, and its opening in this
// process with the encoding told and given; the ratio to the cp932 run of
// the same round (the first of `logs`, run first).
bool time_whole_run(EncodedLog& log, const std::string& keys, const fs::path& directory) {
  ChildRun run = run_child({TOBI482_BINARY, log.path.string()}, keys, false, "C", directory);
  log.runs.push_back(run.seconds);
  log.peak_kib = std::max(log.peak_kib, run.max_rss_kib);
  LogReader told, given;
  double start = monotonic_seconds();
  if (!told.open(log.path.c_str())) return false;
  log.open_told.push_back(monotonic_seconds() - start);
  start = monotonic_seconds();
  if (!given.open(log.path.c_str(), {false, log.encoding})) return false;
  log.open_given.push_back(monotonic_seconds() - start);
  if (told.encoding() != log.encoding) {
    std::printf("%s: told as %s\n", log.name, std::string(log_encoding_name(told.encoding())).c_str());
    return false;
  }
  return true;
}

void print_encoding_rows(const char* kind, std::vector<EncodedLog>& logs) {
  const EncodedLog& cp932 = logs.front();
  for (EncodedLog& log : logs) {
    std::vector<double> ratios;
    for (std::size_t round = 0; round < log.runs.size(); ++round) ratios.push_back(log.runs[round] / cp932.runs[round]);
    std::printf("%-16s %-12s %7.1f %8.3f %9.3f %13.3f %14.3f %9ld\n", kind, log.name,
                static_cast<double>(fs::file_size(log.path)) / (1 << 20), median(log.runs), median(ratios),
                1000 * median(log.open_told), 1000 * median(log.open_given), log.peak_kib);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds < 1) rounds = 5;
  // A directory named after the rounds keeps the logs (for a profiler).
  bool keep_logs = argc > 2;
  std::string pattern = keep_logs ? argv[2] : (fs::temp_directory_path() / "tobi482-bench-XXXXXX").string();
  if (keep_logs ? !fs::create_directories(pattern) && !fs::is_directory(pattern) : !mkdtemp(pattern.data())) return 1;
  fs::path directory = pattern;
  fs::path small_log = directory / "SMALL.LOG";
  generate_log(small_log, 1u << 20, 7);
  fs::path medium_log = directory / "MEDIUM.LOG";
  generate_log(medium_log, std::size_t{200} << 20, 0x9E3779B97F4A7C15ull);
  fs::path large_log = directory / "LARGE.LOG";
  generate_log(large_log, std::size_t{1} << 30, 11);

  // The index pass against wc -l and grep -c -F with the location markers,
  // each the median of `rounds` runs taken in turn.
  struct Log {
    const char* name;
    const fs::path* path;
  };
  const Log logs[] = {{"200 MB", &medium_log}, {"1 GB", &large_log}};
  std::printf("index pass (library index_log, console output to /dev/null) against wc -l and grep -c -F\n");
  std::printf("with %zu location markers; medians of %d rounds, the locales in turn in each\n",
              sizeof location_markers / sizeof location_markers[0], rounds);
  std::printf("%-7s %-8s %7s %6s %8s %9s %8s %10s %11s %9s\n", "log", "locale", "pages", "lines", "index s", "wc -l s",
              "grep s", "index/wc", "index/grep", "UTF-8/C");
  for (const Log& log : logs) {
    Figures figures[locale_count];
    measure(*log.path, rounds, figures);
    for (std::size_t l = 0; l < locale_count; ++l) {
      char versus_c[16] = "";
      if (l != 0) std::snprintf(versus_c, sizeof versus_c, "%.3f", figures[l].index / figures[0].index);
      std::printf("%-7s %-8s %7d %5zuk %8.3f %9.3f %8.3f %10.3f %11.3f %9s\n", log.name, locales[l], figures[l].pages,
                  figures[l].lines / 1000, figures[l].index, figures[l].wc, figures[l].grep,
                  figures[l].index / figures[l].wc, figures[l].index / figures[l].grep, versus_c);
    }
    // The same from the best round of each, which the noise of a shared
    // machine touches least.
    for (std::size_t l = 0; l < locale_count; ++l) {
      char versus_c[16] = "";
      if (l != 0) std::snprintf(versus_c, sizeof versus_c, "%.3f", figures[l].least_index / figures[0].least_index);
      std::printf("%-7s %-8s %7s %6s %8.3f %9.3f %8.3f %10.3f %11.3f %9s  (best rounds)\n", log.name, locales[l], "", "",
                  figures[l].least_index, figures[l].least_wc, figures[l].least_grep,
                  figures[l].least_index / figures[l].least_wc, figures[l].least_index / figures[l].least_grep, versus_c);
    }
  }
  std::printf("targets: index/wc at most 2.5, index/grep at most 0.5 (C locale); UTF-8/C at most 1.2\n");

  // Whole program: peak memory on a small and a large log.
  // Intro key, mail answer 1, [enter], the key after the first page; the
  // rest of the run meets the end of the input, which does not matter here.
  const std::string keys = "x1xk2";
  for (const char* locale : locales) {
    ChildRun small_run = run_child({TOBI482_BINARY, small_log.string()}, keys, false, locale, directory);
    ChildRun large_run = run_child({TOBI482_BINARY, large_log.string()}, keys, false, locale, directory);
    long difference = large_run.max_rss_kib - small_run.max_rss_kib;
    std::printf("program, %s: peak RSS 1 MB log %ld KiB (%.3f s), 1 GB log %ld KiB (%.3f s), difference %ld KiB"
                " (at most 1024)\n",
                locale, small_run.max_rss_kib, small_run.seconds, large_run.max_rss_kib, large_run.seconds,
                difference);
  }

  // One page drawing, measured at the console layer.
  {
    auto viewer = std::make_unique<ViewerState>();
    LogReader& reader = viewer->log;
    reader.open(small_log.c_str());
    ReplyTarget reply;
    viewer->search_words = {"WTERM", "質問"};
    fs::path previous = fs::current_path();
    fs::current_path(directory);
    OutputCounters before{}, after{};
    with_stdout_to_null([&] {
      index_log(*viewer, reply);
      reader.rewind();
      viewer->current_page = 1;
      output_flush();
      before = output_counters();
      name_reply_file(reply);
      draw_page_and_write_reply_file(*viewer, reply);
      output_flush();
      after = output_counters();
    });
    fs::current_path(previous);
    std::printf("one page drawing: %llu bytes in %llu write calls (at most 2)\n", after.bytes - before.bytes,
                after.write_calls - before.write_calls);
  }


  // The 200 MB log, and one of long pasted paragraphs, in every encoding:
  // whole runs of the program against the cp932 log, taken in turn in each
  // round; opening with the encoding told against opening with it given;
  // the peak memory of each run.
  const fs::path pasted_log = directory / "PASTED.LOG";
  generate_log(pasted_log, std::size_t{200} << 20, 0x5DEECE66Dull, bench_log::LogKind::pasted_paragraphs);
  const struct {
    const char* name;
    const fs::path* path;
  } kinds[] = {{"realistic", &medium_log}, {"long paragraphs", &pasted_log}};
  std::printf("whole runs of the program through the index pass and the first page, 200 MB logs, C locale;\n"
              "medians of %d rounds, the encodings in turn in each; vs cp932 is the median of the rounds' ratios\n",
              rounds);
  std::printf("%-16s %-12s %7s %8s %9s %13s %14s %9s\n", "log", "encoding", "MB", "run s", "vs cp932",
              "open, told ms", "open, given ms", "peak KiB");
  for (const auto& kind : kinds) {
    std::vector<EncodedLog> encoded = encoded_logs(*kind.path, directory);
    if (encoded.empty()) return 1;
    for (int round = 0; round < rounds; ++round) {
      for (EncodedLog& log : encoded) {
        if (!time_whole_run(log, keys, directory)) return 1;
      }
    }
    print_encoding_rows(kind.name, encoded);
    if (!keep_logs) {
      for (const EncodedLog& log : encoded) fs::remove(log.path);
    }
  }
  std::printf("targets: every encoding at most 1.5 times the cp932 log; telling the encoding costs nothing measurable;\n"
              "the peak memory the same for every encoding\n");

  std::error_code ignored;
  if (!keep_logs) fs::remove_all(directory, ignored);
  return 0;
}
