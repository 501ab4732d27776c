#include "program_flow.h"

#include "core/banners.h"
#include "core/console.h"
#include "core/program_end.h"
#include "core/screens.h"
#include "forum/forum_sections.h"
#include "host/console_output.h"
#include "host/file_access.h"
#include "host/keyboard.h"
#include "host/terminal.h"
#include "macro/fixed_sections.h"
#include "macro/macro_file.h"
#include "reply/reply_target.h"
#include "viewer/log_viewer.h"

void run_program(int argument_count, char** arguments, LogEncodingChoice log_encoding, PackedLog* packed_log) {
  ConsoleCodeset codeset = codeset_from_locale();
  console_output_setup(codeset, terminal_colours_from_environment());
  keyboard_setup(codeset);
  terminal_setup();

  // What the run records of the user's answers, passed to each stage that
  // asks for them or writes from them: the macro file, open from the start
  // section to the closing box, and the replies and mails of the viewer.
  DosTextFile macro;
  ReplyTarget reply;

  console_mode_reset();
  clear_screen();
  cursor_hide();
  show_intro_screen();
  open_macro_file(macro);
  const MailHandling mail_handling = ask_mail_handling_or_stop();
  write_start_section(macro, mail_handling);
  if (argument_count > 1) {
    run_log_viewer(argument_count, arguments, log_encoding, packed_log, macro, reply);
  }
  // The viewer's last reply file was never registered; it goes.  A missing
  // file is no error.
  if (reply.res_file_unregistered) file_remove(reply.res_file_name.c_str());
  clear_screen();
  write_forum_sections(macro);
  clear_screen();
  show_title_line();
  show_version_line();
  int key = ask_auto_off();
  begin_macro_section(macro);
  write_macro_line(macro, "ENDSET:\n");
  if (key != '2') {
    begin_macro_section(macro);
    write_logoff_section(macro);
  }
  close_macro_file(macro);
  clear_screen();
  show_closing_box();
  cursor_show();
  set_color(0);
  end_program(0);
}
