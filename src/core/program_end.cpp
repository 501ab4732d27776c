#include "core/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "core/console.h"
#include "core/program_state.h"
#include "host/console_output.h"
#include "host/terminal.h"
#include "macro/macro_file.h"

namespace {

// The capture log is only read, so the end of the process closes it.
void close_streams() {
  close_macro_file_quietly();
  for (std::FILE** stream : {&state.res_file, &state.memo_file}) {
    if (*stream) {
      std::fclose(*stream);
      *stream = nullptr;
    }
  }
}

}  // namespace

void end_program(int status) {
  close_streams();
  terminal_restore();
  std::exit(status);
}

void end_at_end_of_input() {
  set_color(0);
  cursor_show();
  print_text("\n");
  close_streams();
  terminal_restore();
  write_error_line("tobi482: キー入力が終わったので、ここで終了します。");
  std::exit(1);
}
