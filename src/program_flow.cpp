#include "program_flow.h"

#include "core/banners.h"
#include "core/console.h"
#include "core/program_end.h"
#include "core/program_state.h"
#include "core/screens.h"
#include "forum/forum_sections.h"
#include "host/console_output.h"
#include "host/file_access.h"
#include "host/keyboard.h"
#include "host/terminal.h"
#include "macro/fixed_sections.h"
#include "macro/macro_file.h"
#include "viewer/log_viewer.h"

void run_program(int argument_count, char** arguments, LogEncodingChoice log_encoding, PackedLog* packed_log) {
  ConsoleCodeset codeset = codeset_from_locale();
  console_output_setup(codeset);
  keyboard_setup(codeset);
  terminal_setup();

  state.res_file_pending = 0;
  console_mode_reset();
  clear_screen();
  cursor_hide();
  show_intro_screen();
  open_macro_file();
  const MailHandling mail_handling = ask_mail_handling_or_stop();
  write_start_section(mail_handling);
  if (argument_count > 1) {
    run_log_viewer(argument_count, arguments, log_encoding, packed_log);
  }
  // The viewer's last reply file was never registered; it goes.  A missing
  // file is no error.
  if (state.res_file_pending == 1) file_remove(state.res_file_name.c_str());
  clear_screen();
  write_forum_sections();
  clear_screen();
  show_title_line();
  show_version_line();
  int key = ask_auto_off();
  write_macro_line("ENDSET:\n");
  if (key != '2') write_template(logoff_template);
  close_macro_file();
  clear_screen();
  show_closing_box();
  cursor_show();
  set_color(0);
  end_program(0);
}
