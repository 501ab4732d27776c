#include "core/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "host/console_output.h"
#include "host/terminal.h"

namespace {

void (*registered_closer)() = nullptr;

// The capture log is only read, and the reply file and the memo are open
// only within one step that ends no program: the end of the process
// closes them.
void close_streams() {
  if (registered_closer) registered_closer();
}

}  // namespace

void at_program_end(void (*closer)()) { registered_closer = closer; }

void end_program(int status, std::string_view reason) {
  close_streams();
  terminal_restore();
  if (!reason.empty()) write_error_line(reason);
  std::exit(status);
}
