/*
 * Turns console bytes into text dumps by way of a DosScreen, and compares dumps with the golden
 * files in the test data's "screens" directory. A pseudo-terminal run is checked by replaying its
 * whole transcript into a TestTerminal at both ambiguous widths. After that the emulator's own
 * rows are held against the text part of the same golden file.
 */
#include "support/screen_golden.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace

std::string screen_dump_of(std::string_view cp932) {
  DosScreen screen;
  screen.feed(cp932);
  return utf8(screen.dump());
}

std::string screen_dumps_of(std::string_view cp932) {
  static constexpr std::string_view clear = "\x1b[2J";
  const std::string empty = screen_dump_of("");
  DosScreen screen;
  std::string dumps;
  int number = 0;
  // Only the text rows decide whether a screen is empty, so one with just a moved cursor or
  // coloured blanks is left out. The number goes up after that test, which keeps the numbering
  // without gaps.
  auto add = [&] {
    std::string dump = utf8(screen.dump());
    if (text_rows(dump) == text_rows(empty)) return;
    dumps += "==== screen " + std::to_string(++number) + " ====\n" + dump;
  };
  for (;;) {
    std::size_t at = cp932.find(clear);
    screen.feed(cp932.substr(0, at));
    if (at == std::string_view::npos) break;
    add();
    cp932.remove_prefix(at);
    // The clearing is fed apart from the bytes before it, once their dump is taken; fed together
    // with them it would wipe the screen that add() has to keep. "A", a clearing and "B" give
    // screen 1 with A and screen 2 with B.
    screen.feed(clear);
    cp932.remove_prefix(clear.size());
  }
  add();
  return dumps;
}

::testing::AssertionResult matches_golden_screen(const std::string& name, const std::string& utf8_dump) {
  fs::path path = golden_path(name);
  std::string golden;
  // A missing file leaves `golden` empty, so it goes the same way as one that differs.
  if (std::ifstream file{path, std::ios::binary}) {
    std::ostringstream text;
    text << file.rdbuf();
    golden = text.str();
  }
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
  for (AmbiguousWidth width : {AmbiguousWidth::narrow, AmbiguousWidth::wide}) {
    TestTerminal terminal(screen.rows(), screen.columns(), width);
    terminal.feed(screen.output_transcript());
    ::testing::AssertionResult result = matches_golden_screen(name, terminal.dos_dump());
    // The first failure ends the check: when an updating run rewrites the file from the narrow
    // drawing, the wide one is not compared until the next run.
    if (!result) {
      return result << "\n(ambiguous-width characters drawn " << (width == AmbiguousWidth::narrow ? "narrow" : "wide")
                    << ")";
    }
  }
  std::string rows;
  for (int row = 1; row <= screen.rows(); ++row) {
    char label[16];
    // Must stay the label that dos_dump() puts before a row, since the rows are compared as one
    // string.
    std::snprintf(label, sizeof label, "%2d|", row);
    rows += label + screen.row_text_trimmed(row) + "\n";
  }
  std::string golden_rows;
  if (std::ifstream file{golden_path(name), std::ios::binary}) {
    std::ostringstream text;
    text << file.rdbuf();
    golden_rows = text_rows(text.str());
  }
  if (rows != golden_rows) {
    return ::testing::AssertionFailure() << "the terminal emulator shows otherwise than " << golden_path(name) << ":\n"
                                         << rows;
  }
  return ::testing::AssertionSuccess();
}
