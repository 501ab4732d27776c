// The two fixed sections of the macro file and their questions: the start
// section with the mail question, and the log-off section.
#pragma once

#include "macro/macro_template.h"

extern const MacroTemplate start_template;
extern const MacroTemplate logoff_template;

// The mail question and the start section; the answer "3" ends the program.
void write_start_section();
// The log-off question; returns the key typed ("2" means no: then the
// log-off section, logoff_template, is left out).
int ask_auto_off();
