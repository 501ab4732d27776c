#include "core/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "core/program_state.h"
#include "host/console_output.h"
#include "host/terminal.h"

namespace {

// The files the run writes: the macro file keeps its whole lines.  The
// capture log is only read, and the reply file and the memo are open only
// within one step that ends no program: the end of the process closes them.
void close_files() {
  state.macro_file.close();
}

}  // namespace

void end_program(int status, std::string_view reason) {
  close_files();
  terminal_restore();
  if (!reason.empty()) write_error_line(reason);
  std::exit(status);
}
