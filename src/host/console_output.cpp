#include "host/console_output.h"

#include <string>

#include "host/console_cells.h"
#include "host/console_io.h"
#include "host/dos_screen.h"
#include "host/screen_painter.h"
#include "host/terminal.h"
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

// On a terminal the output fills a model of the DOS screen, and the terminal
// is sent what changed when it is flushed, and during long work at most
// 30 times a second.
constexpr double paint_interval = 1.0 / 30;
constexpr unsigned calls_between_clock_checks = 64;
DosScreen screen;
ScreenPainter painter;
CellConsole cell_console;  // a console without escape sequences is painted from the cells
TerminalSize terminal_size;
bool terminal_size_known = false;
unsigned calls_since_clock_check = 0;
double last_paint = 0;
bool paint_wanted = false;  // the next output is painted at once (output_paint_next_output)
std::string painted;  // what a paint sends

// A size that cannot be read counts as 80x24, which shows every screen.
TerminalSize read_terminal_size() {
  int rows = 0, columns = 0;
  if (!output_window_size(rows, columns) || rows == 0 || columns == 0) return {};
  return {rows, columns};
}

void write_out(int fd, std::string_view bytes) {
  // Output errors are ignored, as the console's are.
  WriteOutcome outcome = write_all_to_console(fd, bytes);
  counters.write_calls += outcome.calls;
  counters.bytes += outcome.bytes;
}

void write_pending(bool final) {
  if (pending.empty()) return;
  if (output_codeset == ConsoleCodeset::passthrough) {
    write_out(standard_output, pending);
    pending.clear();
    return;
  }
  converted.clear();
  std::size_t consumed = cp932_to_utf8(pending, converted, final);
  write_out(standard_output, converted);
  pending.erase(0, consumed);
}

void paint() {
  if (terminal_take_repaint_request() || !terminal_size_known) {
    terminal_size = read_terminal_size();
    terminal_size_known = true;
    output_forget_terminal_contents();
  }
  if (output_painted_from_cells()) {
    paint_cells(cell_console, screen, terminal_size);
  } else {
    painted.clear();
    painter.paint(screen, terminal_size, output_codeset, painted);
    write_out(standard_output, painted);
  }
  last_paint = monotonic_seconds();
  calls_since_clock_check = 0;
  paint_wanted = false;
}

// The clock is read only every so many calls.
bool paint_due() {
  if (++calls_since_clock_check < calls_between_clock_checks) return false;
  calls_since_clock_check = 0;
  return monotonic_seconds() - last_paint >= paint_interval;
}

}  // namespace

void console_output_setup(ConsoleCodeset codeset, TerminalColours colours) {
  output_codeset = codeset;
  painter.use_colours(colours);
  stdout_is_terminal = descriptor_is_terminal(standard_output);
}

ConsoleCodeset console_output_codeset() { return output_codeset; }

void output_bytes(std::string_view cp932) {
  if (stdout_is_terminal) {
    screen.feed(cp932);
    if (paint_wanted || paint_due()) paint();
    return;
  }
  pending.append(cp932);
  if (pending.size() >= flush_threshold) write_pending(false);
}

void output_flush() {
  if (stdout_is_terminal) {
    paint();
  } else {
    write_pending(true);
  }
}

bool output_would_be_shown_now() {
  if (!stdout_is_terminal) return true;
  return paint_wanted || paint_due();
}

void output_paint_next_output() {
  if (stdout_is_terminal) paint_wanted = true;
}

void output_forget_terminal_contents() {
  painter.invalidate();
  cell_console.shown_valid = false;
}

OutputCursor output_cursor() { return {screen.cursor_row(), screen.cursor_column(), screen.wrap_pending()}; }

bool output_is_terminal() { return stdout_is_terminal; }

void write_error_line(std::string_view cp932) {
  std::string line;
  if (output_codeset == ConsoleCodeset::utf8) {
    cp932_to_utf8(cp932, line, true);
  } else {
    line.assign(cp932);
  }
  line.push_back('\n');
  write_out(standard_error, line);
}

OutputCounters output_counters() { return counters; }
