// The forum sections of the macro file: for forum number 1 and then 2, the
// forum questions and the section built from the forum template for the
// answers.  Forum number 2 also carries the charges block and the trailer
// line that ends the forum part of the macro.
#pragma once

void write_forum_sections();
