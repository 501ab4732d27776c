#include "core/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "core/program_state.h"
#include "host/console_output.h"
#include "host/terminal.h"

namespace {

// The files the run writes: the macro file keeps its whole lines, the reply
// file and the memo what was written.  The capture log is only read, so the
// end of the process closes it.
void close_files() {
  state.macro_file.close();
  for (std::FILE** stream : {&state.res_file, &state.memo_file}) {
    if (*stream) {
      std::fclose(*stream);
      *stream = nullptr;
    }
  }
}

}  // namespace

void end_program(int status, std::string_view reason) {
  close_files();
  terminal_restore();
  if (!reason.empty()) write_error_line(reason);
  std::exit(status);
}
