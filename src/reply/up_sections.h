// The upload sections of the macro file: one RES-up section for each reply
// registered to a forum and one MAIL-up section for each mail.  Each carries
// the section number n (`up_sequence` when it is registered) in its labels
// RESUP n and REND n, so sections can follow one another in one file.
#pragma once

#include "host/dos_text_file.h"
#include "reply/reply_target.h"

// Appends a RES-up section for the target: 61 lines for a comment to
// message `reply_to_number`, 65 for a new message (0).
void write_res_up_section(DosTextFile& macro, const ReplyTarget& target);
// Appends a MAIL-up section of 40 lines to `mail_to_id`.
void write_mail_up_section(DosTextFile& macro, const ReplyTarget& target);
