/*
 * Prints fixed banners through the console calls: two coloured bars that share one routine and
 * differ in colours, row and text, and a box printed from the current cursor position.
 */
#include "core/banners.h"

#include <string_view>

#include "core/console.h"

namespace {

constexpr std::string_view title_text =
    "   ■ mizuku の　Niftyぽろ (..) ■                    msdos  [QZX48105]     ";
constexpr std::string_view version_text =
    "  [tobi482] mizuku.(..)                       ver.no.137      1995.12.26.  ";
// Japanese characters take two columns, so the borders line up by columns, not character count:
// the fourth row fills 2 + 6 + 11 + 18 = 37 between them. Each row brings its own line feed.
constexpr std::string_view closing_box[] = {
    "+-------------------------------------+\n",
    "|   ■ mizuku の　Niftyぽろ (..) ■   |\n",
    "+-------------------------------------+\n",
    "|  新しく[Nifty.mac]が、でけちゃった。|\n",
    "|  ほんぢゃWTERMを起こしてみるか。    |\n",
    "|  [tobi482] (..)  msdos 1995.12.26.  |\n",
    "+-------------------------------------+\n",
};

// The title and version lines: a full-width coloured bar, then the cursor
// back at the top.
void show_bar(std::int16_t foreground, std::int16_t background, std::int16_t row, std::string_view text) {
  set_color(foreground);
  set_color(background);
  move_cursor(row, 0);
  print_right_aligned(text, 79);
  set_color(37);
  set_color(0);
  move_cursor(1, 0);
}

}  // namespace

void show_title_line() { show_bar(36, 44, 1, title_text); }

void show_version_line() { show_bar(30, 46, 24, version_text); }

void show_closing_box() {
  for (std::string_view line : closing_box) print_text(line);
}

