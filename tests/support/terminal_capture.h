// What the console operations send a terminal while `work` runs: standard
// output is a pseudo-terminal of 80 columns by `rows` rows meanwhile, so
// that the console output keeps its model of the DOS screen and paints it
// in UTF-8, as the program does on a terminal.  The screen is painted
// afresh at the start and once more at the end.
#pragma once

#include <functional>
#include <string>

std::string terminal_output_of(const std::function<void()>& work, int rows = 25);
