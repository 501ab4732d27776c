// The viewer's command loop: after the index pass, one key at a time pages,
// jumps, scrolls, saves memos, opens a shell and registers replies and mails,
// until the exit menu leaves the viewer.
#pragma once

#include <string_view>

#include "host/dos_text_file.h"
#include "reply/reply_target.h"
#include "viewer/viewer_state.h"

enum class ViewerCommand {
  help,
  notice,
  next_page,
  mail_registration,
  previous_page,
  top,
  jump_dialog,
  memo_save,
  memo_clear,
  reply_registration,
  line_down,
  line_up,
  shell,
  exit_menu,
  rest_screen,
};

// The command a byte selects; every byte selects one (the rest screen when
// no other).
ViewerCommand command_for_byte(int byte);
// The bytes that act at once, without waiting for a second byte: the
// direct bytes of the command table.
bool is_direct_key(int byte);

// Runs the loop; returns when the exit menu is answered "1" (the log is then
// closed).  Ends the program itself after the answer "3".  Each page drawn
// names the reply file of the next registration in `reply` and creates it;
// registrations go into `macro`.
void run_viewer_commands(ViewerState& viewer, DosTextFile& macro, ReplyTarget& reply);
