// Every terminal on POSIX takes the screen painter's escape sequences: no
// console is painted from the cells.
#include "host/console_cells.h"

bool output_painted_from_cells() { return false; }

void paint_cells(CellConsole&, const DosScreen&, TerminalSize) {}
