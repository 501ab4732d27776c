#include "core/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "core/program_state.h"
#include "host/console_output.h"
#include "host/terminal.h"

namespace {

void (*registered_closer)() = nullptr;

// The capture log is only read, so the end of the process closes it.
void close_streams() {
  if (registered_closer) registered_closer();
  for (std::FILE** stream : {&state.res_file, &state.memo_file}) {
    if (*stream) {
      std::fclose(*stream);
      *stream = nullptr;
    }
  }
}

}  // namespace

void at_program_end(void (*closer)()) { registered_closer = closer; }

void end_program(int status, std::string_view reason) {
  close_streams();
  terminal_restore();
  if (!reason.empty()) write_error_line(reason);
  std::exit(status);
}
