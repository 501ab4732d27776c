// The viewer's command loop: after the index pass, one key at a time pages,
// jumps, scrolls, saves memos, opens a shell and registers replies and mails,
// until the exit menu leaves the viewer.
#pragma once

#include "host/dos_text_file.h"
#include "reply/reply_target.h"
#include "viewer/viewer_state.h"

// The line on row 21 that says where a damaged packed log ends and why,
// when there is one (see ViewerState::log_end_notice); normal colours after.
void show_log_end_notice(const ViewerState& viewer);

// Runs the loop; returns when the exit menu is answered "1" (the log is then
// closed).  Ends the program itself after the answer "3".  Each page drawn
// names the reply file of the next registration in `reply` and creates it;
// registrations go into `macro`.
void run_viewer_commands(ViewerState& viewer, DosTextFile& macro, ReplyTarget& reply);
