#include "host/console_output.h"

#include <string>
#include <unistd.h>

#include "host/write_all.h"

namespace {

// A screen is far smaller than this; only a long index pass fills it, and
// then it is written out in pieces of this size.
constexpr std::size_t flush_threshold = 1 << 16;

ConsoleCodeset output_codeset = ConsoleCodeset::passthrough;
bool stdout_is_terminal = false;
std::string pending;    // cp932 bytes not yet written
std::string converted;  // the same after conversion
OutputCounters counters;

void write_out(int fd, std::string_view bytes) {
  // Output errors are ignored, as the console's are.
  WriteOutcome outcome = write_all(fd, bytes);
  counters.write_calls += outcome.calls;
  counters.bytes += outcome.bytes;
}

void write_pending(bool final) {
  if (pending.empty()) return;
  if (output_codeset == ConsoleCodeset::passthrough) {
    write_out(STDOUT_FILENO, pending);
    pending.clear();
    return;
  }
  converted.clear();
  std::size_t consumed = cp932_to_utf8(pending, converted, final);
  write_out(STDOUT_FILENO, converted);
  pending.erase(0, consumed);
}

}  // namespace

void console_output_setup(ConsoleCodeset codeset) {
  output_codeset = codeset;
  stdout_is_terminal = ::isatty(STDOUT_FILENO) == 1;
}

ConsoleCodeset console_output_codeset() { return output_codeset; }

void output_bytes(std::string_view cp932) {
  pending.append(cp932);
  if (pending.size() >= flush_threshold) write_pending(false);
}

void output_flush() { write_pending(true); }

bool output_is_terminal() { return stdout_is_terminal; }

void write_error_line(std::string_view cp932) {
  std::string line;
  if (output_codeset == ConsoleCodeset::utf8) {
    cp932_to_utf8(cp932, line, true);
  } else {
    line.assign(cp932);
  }
  line.push_back('\n');
  write_out(STDERR_FILENO, line);
}

OutputCounters output_counters() { return counters; }
