// The two fixed sections of the macro file and their questions: the start
// section with the mail question, and the log-off section.
#pragma once

#include "host/dos_text_file.h"

// What becomes of a mail once the macro has read it.
enum class MailHandling { delete_after_reading, keep };

// The mail question; the answer "3" stops the program here.
MailHandling ask_mail_handling_or_stop();
// The start section, with the answer to the mail's "after reading" menu.
void write_start_section(DosTextFile& macro, MailHandling mail_handling);
// The log-off question; returns the key typed ("2" means no: then the
// log-off section is left out).
int ask_auto_off();
void write_logoff_section(DosTextFile& macro);
