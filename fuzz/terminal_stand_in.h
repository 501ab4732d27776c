// The terminal as the typed-answer fuzz target sets it up: whether the
// keyboard's input counts as a terminal and what its erase character is.
#pragma once

struct TerminalStandIn {
  bool is_terminal = false;
  int erase_character = -1;
};

extern TerminalStandIn terminal_stand_in;
