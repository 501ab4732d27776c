/*
 * Turns console output and terminal transcripts into text dumps and compares these with the files
 * under "screens". Cp932 output goes through a DosScreen, giving either the last screen or one
 * dump before each clearing. What a pseudo-terminal received is replayed through TestTerminal at
 * both ambiguous widths and compared with the golden dump after in_dos_colours has filled in its
 * default colours. The update switch is consulted only once a comparison has failed.
 */
#include "support/screen_golden.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "host/dos_screen.h"
#include "support/cp932_text.h"
#include "support/pty_screen.h"
#include "support/test_terminal.h"

namespace fs = std::filesystem;

namespace {

fs::path golden_path(const std::string& name) { return fs::path(TOBI482_TEST_DATA) / "screens" / (name + ".txt"); }

bool updating() {
  const char* update = std::getenv("TOBI482_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

// The text rows of a dump, without the cursor and colours.
std::string text_rows(const std::string& dump) { return dump.substr(0, dump.find("cursor ")); }

// A missing file reads as an empty string, so it differs from a real dump and takes the same path
// as a changed one.
std::string read_golden(const std::string& name) {
  std::ifstream file{golden_path(name), std::ios::binary};
  if (!file) return "";
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The colour codes of a dump's run ("37", "-").
int colour_of(const std::string& code, int base) { return code == "-" ? -1 : std::stoi(code) - base; }

}  // namespace

// Expands the colour runs into one foreground and background pair per cell, starting from 7 on 0,
// and then writes every row out again as runs. Text without a "colours" line, such as the empty
// golden of a missing file, comes back unchanged.
std::string in_dos_colours(const std::string& utf8_dump) {
  std::size_t colours_at = utf8_dump.find("colours\n");
  if (colours_at == std::string::npos) return utf8_dump;
  std::string head = utf8_dump.substr(0, colours_at + 8);
  int rows = 0;
  // Each line before "cursor " is one screen row, so counting line starts gives the height of the
  // dump.
  for (std::size_t at = 0; at < head.find("cursor "); at = head.find('\n', at) + 1) ++rows;
  std::vector<std::vector<std::pair<int, int>>> cells(static_cast<std::size_t>(rows),
                                                      std::vector<std::pair<int, int>>(DosScreen::columns, {7, 0}));
  std::istringstream lines(utf8_dump.substr(colours_at + 8));
  for (std::string line; std::getline(lines, line);) {
    int row = std::stoi(line.substr(0, line.find(':')));
    if (row > rows) continue;  // a dump cut to fewer rows
    std::istringstream runs(line.substr(line.find(':') + 1));
    for (std::string span, colours; runs >> span >> colours;) {
      int first = std::stoi(span.substr(0, span.find('-')));
      int last = std::stoi(span.substr(span.find('-') + 1));
      // "37/-" gives foreground 7 and background -1; the -1 is then stored as 0, so the cell is
      // written out as 37/40.
      int foreground = colour_of(colours.substr(0, colours.find('/')), 30);
      int background = colour_of(colours.substr(colours.find('/') + 1), 40);
      for (int column = first; column <= last; ++column) {
        cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = {
            foreground < 0 ? 7 : foreground, background < 0 ? 0 : background};
      }
    }
  }
  std::string out = head;
  char label[80];
  for (int row = 1; row <= rows; ++row) {
    const auto& row_cells = cells[static_cast<std::size_t>(row - 1)];
    std::snprintf(label, sizeof label, "%2d:", row);
    out.append(label);
    // Runs are made as long as possible because the result is compared as a string with
    // TestTerminal::dos_dump, which joins equal neighbours in the same way.
    for (std::size_t column = 0; column < row_cells.size();) {
      std::size_t last = column;
      while (last + 1 < row_cells.size() && row_cells[last + 1] == row_cells[column]) ++last;
      std::snprintf(label, sizeof label, " %zu-%zu %d/%d", column + 1, last + 1, 30 + row_cells[column].first,
                    40 + row_cells[column].second);
      out.append(label);
      column = last + 1;
    }
    out.push_back('\n');
  }
  return out;
}

std::string screen_dump_of(std::string_view cp932) {
  DosScreen screen;
  screen.feed(cp932);
  return utf8(screen.dump());
}

// A single DosScreen is fed throughout, so state that a clearing leaves in place carries over into
// the next screen.
std::string screen_dumps_of(std::string_view cp932) {
  static constexpr std::string_view clear = "\x1b[2J";
  const std::string empty = screen_dump_of("");
  DosScreen screen;
  std::string dumps;
  int number = 0;
  auto add = [&] {
    std::string dump = utf8(screen.dump());
    // Only the text rows count here: a screen that differs from a fresh one just in cursor or
    // colours is skipped. The number is raised after this test, so skipped screens leave no gap in
    // the numbering.
    if (text_rows(dump) == text_rows(empty)) return;
    dumps += "==== screen " + std::to_string(++number) + " ====\n" + dump;
  };
  for (;;) {
    std::size_t at = cp932.find(clear);
    // Without a further clearing `at` is npos, and substr then takes all the remaining output; the
    // add() after the loop dumps that last screen.
    screen.feed(cp932.substr(0, at));
    if (at == std::string_view::npos) break;
    add();
    // The clearing is fed only after the dump, and it is cut from the input so that the next
    // search does not find it again.
    cp932.remove_prefix(at);
    screen.feed(clear);
    cp932.remove_prefix(clear.size());
  }
  add();
  return dumps;
}

::testing::AssertionResult matches_golden_screen(const std::string& name, const std::string& utf8_dump) {
  fs::path path = golden_path(name);
  std::string golden = read_golden(name);
  // Equality is tested before the update switch, so a matching file is not rewritten and the check
  // passes in update mode too.
  if (golden == utf8_dump) return ::testing::AssertionSuccess();
  if (updating()) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << utf8_dump;
    return ::testing::AssertionFailure() << "rewrote " << path << ": look at it";
  }
  return ::testing::AssertionFailure() << "the screen differs from " << path << " (TOBI482_UPDATE_GOLDEN=1 rewrites it)\n"
                                       << "shown:\n" << utf8_dump << "golden:\n" << golden;
}

::testing::AssertionResult terminal_shows_golden_screen(const PtyScreen& screen, const std::string& name) {
  const std::string golden = read_golden(name);
  for (AmbiguousWidth width : {AmbiguousWidth::narrow, AmbiguousWidth::wide}) {
    TestTerminal terminal(screen.rows(), screen.columns(), width);
    terminal.feed(screen.output_transcript());
    std::string shown = terminal.dos_dump();
    // This width agrees; go on to the next one, which replays the whole transcript in a new
    // terminal.
    if (shown == in_dos_colours(golden)) continue;
    const char* drawn = width == AmbiguousWidth::narrow ? "narrow" : "wide";
    // The first width that differs decides what is written, and the function returns without
    // trying a later width.
    if (updating()) {
      // The terminal shows 37 and the default foreground alike: the golden
      // is written with the colours read back as the defaults they stand for.
      return matches_golden_screen(name, terminal.dos_dump(TestTerminal::Colours::as_dos_defaults))
             << "\n(read from a terminal, ambiguous-width characters drawn " << drawn
             << "; a foreground of 37 over the default is written as the default)";
    }
    return ::testing::AssertionFailure() << "the terminal shows otherwise than " << golden_path(name)
                                         << " (ambiguous-width characters drawn " << drawn << ")\nshown:\n"
                                         << shown << "golden, in DOS colours:\n" << in_dos_colours(golden);
  }
  // The rows take the "%2d|" form of a dump so that they can be compared with the golden text
  // directly. Cursor and colours are not compared here, and a difference fails without rewriting
  // the file, even in update mode.
  std::string rows;
  for (int row = 1; row <= screen.rows(); ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    rows += label + screen.row_text_trimmed(row) + "\n";
  }
  if (rows != text_rows(golden)) {
    return ::testing::AssertionFailure() << "the terminal emulator shows otherwise than " << golden_path(name) << ":\n"
                                         << rows;
  }
  return ::testing::AssertionSuccess();
}
