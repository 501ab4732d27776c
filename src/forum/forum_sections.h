// The forum sections of the macro file: for forum number 1 and then 2, the
// forum questions and the section written from the answers.  Forum number 2
// also carries the charges block and the line that ends the forum part of
// the macro.
#pragma once

#include "host/dos_text_file.h"

void write_forum_sections(DosTextFile& macro);
