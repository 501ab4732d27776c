#include "core/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "host/console_output.h"
#include "host/terminal.h"

// The files the run writes need no closing here: the macro file holds its
// whole lines on disk as they are written, the capture log is only read, and
// the reply file and the memo are open only within one step that ends no
// program.  The end of the process closes them.
void end_program(int status, std::string_view reason) {
  terminal_restore();
  if (!reason.empty()) write_error_line(reason);
  std::exit(status);
}
