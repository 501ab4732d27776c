// The reply and mail dialog: edit the reply file of the page shown, set the
// target (a forum conference and message, or a mail recipient) and register
// it as an upload section of the macro file.
#pragma once

#include <string_view>

#include "host/dos_text_file.h"
#include "reply/reply_target.h"

// The question for the message number on the status row, before a reply:
// the answer goes into `reply_to_number`.
void ask_reply_number(ReplyTarget& target);
// Repaints the screen with the target panel on the right and the page's
// recorded location on row 4.  A mail has no conference or message number:
// for a mail target both are set to 0 first.
void zero_mail_numbers_and_show_reply_panel(ReplyTarget& target, std::string_view page_location);
// Runs the dialog from edit_menu to its end, for the page whose recorded
// location is given.  A registration appends the section to `macro` and
// raises `up_sequence`; every other end writes nothing.
void run_reply_dialog(DosTextFile& macro, ReplyTarget& target, std::string_view page_location);
// The recipient question of a mail at row 8, column 5, with `prompt_end`
// after it: the answer goes, upper-cased, into `mail_to_id` and is shown on
// the panel.
void ask_mail_recipient(ReplyTarget& target, std::string_view prompt_end);
