// A console that takes no escape sequences (a Windows console without
// virtual-terminal mode) is brought to show the DOS screen from its cells,
// through the console's own calls, instead of by the screen painter's
// sequences.  Like the painter it sends only what differs from what it
// showed last, puts every character at its DOS column whatever the
// console's own advance, shows a console too small for the screens the
// size it must have, and leaves the cursor where the DOS cursor is.  The
// colours are the DOS palette's, light grey on black where the DOS screen
// has its normal colours.
#pragma once

#include "host/dos_screen.h"
#include "host/screen_painter.h"

// What the console was last made to show.
struct CellConsole {
  DosCell shown[DosScreen::rows][DosScreen::columns];
  bool shown_valid = false;           // false: its contents are unknown
  TerminalSize notice_size{0, 0};     // the size the notice was shown for
  int own_colours = -1;               // the console's own, read at the first paint
};

// True when standard output is such a console.
bool output_painted_from_cells();
void paint_cells(CellConsole& console, const DosScreen& screen, TerminalSize size);
