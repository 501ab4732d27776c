// The replies and mails of a run: the target of the next registration (a
// forum conference and message, or a mail recipient, and the title), its
// reply file, and the number of the next upload section.  The program flow
// holds the one record and passes it to the viewer, which sets the target
// from the log and names the reply file of each page drawn, and to the reply
// dialog, which asks for it and registers it.
#pragma once

#include <cstdint>

#include "core/fixed_text.h"

struct ReplyTarget {
  FixedText<20> res_file_name{"RES.RES"};
  FixedText<40> mail_to_id{"QZX48105"};
  std::int16_t conference_number = 0;
  std::int16_t reply_to_number = 0;
  std::int16_t up_sequence = 1;  // the first section is number 1
  FixedText<40> reply_forum;
  FixedText<80> reply_title{" "};
  // A page was drawn into `res_file_name` since the last registration: the
  // file is the viewer's own and goes when the viewer is left.
  bool res_file_unregistered = false;

  // The target of a reply is a mail exactly when `reply_forum` reads "MAIL".
  bool is_mail() const { return reply_forum == "MAIL"; }
};
