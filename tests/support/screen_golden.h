// Screens compared with golden dumps under tests/golden/screens/: the DOS
// screen's rows of text, its cursor and its colour runs (DosScreen::dump,
// in UTF-8).  With TOBI482_UPDATE_GOLDEN=1 in the environment, a golden file
// that differs or is missing is written instead (and the check fails, so
// that every rewritten file is looked at before it is committed).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

class PtyScreen;

// The DOS screen after the program's console output `cp932` (the bytes it
// writes when its output is no terminal).
std::string screen_dump_of(std::string_view cp932);
// The screens the output shows one after another: the screen just before
// each clearing, and at the end; empty screens are left out.
std::string screen_dumps_of(std::string_view cp932);

// A DOS screen dump (UTF-8) with its colours as the screen painter gives
// them to a terminal: the default foreground as 37 (light grey), the default
// background as 40 (black), so every cell of every row has a colour run.
// What a terminal shows, read back by TestTerminal, is compared with this.
std::string in_dos_colours(const std::string& utf8_dump);

::testing::AssertionResult matches_golden_screen(const std::string& name, const std::string& utf8_dump);

// What the program shows on the pseudo-terminal, read by a terminal that
// draws ambiguous-width characters narrow and by one that draws them wide,
// and by the pseudo-terminal's own emulator: each must be the golden screen
// (in DOS colours, see in_dos_colours).
::testing::AssertionResult terminal_shows_golden_screen(const PtyScreen& screen, const std::string& name);
