// The user's answers that the macro is written from: the reply or mail
// target and the forum names, the section number and the reply file's name,
// and the open macro file.  There is one instance, `state`, living for the
// whole run; the log viewer keeps what is its own in ViewerState.
#pragma once

#include <cstdint>

#include "core/fixed_text.h"
#include "host/dos_text_file.h"

struct ProgramState {
  FixedText<20> macro_file_name{"NIFTY.MAC "};
  FixedText<20> res_file_name{"RES.RES"};
  FixedText<40> forum_go_name;
  FixedText<40> label_prefix;
  FixedText<40> mail_to_id{"QZX48105"};
  std::int16_t conference_number = 0;
  std::int16_t reply_to_number = 0;
  std::int16_t up_sequence = 0;
  FixedText<40> reply_forum;
  FixedText<80> reply_title{" "};
  std::int16_t res_file_pending = 0;

  DosTextFile macro_file;  // NIFTY.MAC, open from the start section to the end of the run
};

extern ProgramState state;

// The target of a reply is a mail exactly when `reply_forum` reads "MAIL".
inline bool reply_target_is_mail() { return state.reply_forum == "MAIL"; }
