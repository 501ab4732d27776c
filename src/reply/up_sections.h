// The upload sections of the macro file: one RES-up section for each reply
// registered to a forum and one MAIL-up section for each mail.  Each carries
// the section number n (`up_sequence` when it is registered) in its labels
// RESUP n and REND n, so sections can follow one another in one file.
#pragma once

#include "macro/macro_template.h"

extern const MacroTemplate res_up_template;
extern const MacroTemplate mail_up_template;

// Appends a RES-up section for the target in the program state: 61 lines
// for a comment to message `reply_to_number`, 65 for a new message (0).
void write_res_up_section();
// Appends a MAIL-up section of 40 lines to `mail_to_id`.
void write_mail_up_section();
