// The DOS screen model and the painter against any console output.
//
// The input's first byte chooses where the output is cut in two (as a long
// output reaches the model in pieces) and the terminal's size; the rest is
// the output.
//
// Properties: every right half of a double-byte character has its left half
// before it and every left half its right half after it; the cursor stays on
// the screen; the output cut in two gives the same screen as whole; a paint
// followed by another sends nothing the second time, in DOS colours and
// without colours; after the terminal's contents are lost the paint starts
// by clearing it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "host/dos_screen.h"
#include "host/screen_painter.h"

namespace {

void check_cells(const DosScreen& screen) {
  FUZZ_CHECK(screen.cursor_row() >= 1 && screen.cursor_row() <= DosScreen::rows);
  FUZZ_CHECK(screen.cursor_column() >= 1 && screen.cursor_column() <= DosScreen::columns);
  for (int row = 1; row <= DosScreen::rows; ++row) {
    for (int column = 1; column <= DosScreen::columns; ++column) {
      const DosCell& cell = screen.cell(row, column);
      FUZZ_CHECK(cell.width <= 2);
      if (cell.width == 0) FUZZ_CHECK(column > 1 && screen.cell(row, column - 1).width == 2);
      if (cell.width == 2) FUZZ_CHECK(column < DosScreen::columns && screen.cell(row, column + 1).width == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string_view output(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t cut = output.empty() ? 0 : data[0] % (output.size() + 1);
  const TerminalSize sizes[] = {{24, 80}, {25, 80}, {50, 132}, {20, 60}};
  TerminalSize terminal = sizes[data[0] >> 6];

  DosScreen whole;
  whole.feed(output);
  check_cells(whole);
  DosScreen pieces;
  pieces.feed(output.substr(0, cut));
  check_cells(pieces);
  pieces.feed(output.substr(cut));
  FUZZ_CHECK(pieces.dump() == whole.dump());

  ScreenPainter painter;
  for (TerminalColours colours : {TerminalColours::dos, TerminalColours::none}) {
    painter.use_colours(colours);
    for (ConsoleCodeset codeset : {ConsoleCodeset::utf8, ConsoleCodeset::passthrough}) {
      painter.invalidate();
      std::string sent;
      painter.paint(whole, terminal, codeset, sent);
      if (terminal.columns >= DosScreen::columns && terminal.rows >= ScreenPainter::minimum_rows) {
        FUZZ_CHECK(std::string_view(sent).substr(0, 8) == "\x1b[0m\x1b[2J");
      }
      std::string again;
      painter.paint(whole, terminal, codeset, again);
      FUZZ_CHECK(again.empty());
    }
  }
  return 0;
}
