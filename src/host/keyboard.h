// The keyboard: single keys for menus and whole lines for typed answers,
// both from standard input.  On a terminal, keys are read in raw mode and
// decoded into PC key codes; any other standard input is a plain byte
// stream, so that a run can be scripted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/console_encoding.h"

void keyboard_setup(ConsoleCodeset codeset);
// Reads from `descriptor` instead of standard input from now on, starting
// afresh: what was read before and not yet taken is dropped.  Lets the fuzz
// targets feed many inputs through one process.
void keyboard_use_descriptor(int descriptor);
// One key byte, or -1 at the end of the input.
int keyboard_read_key();
// One line without its line end; false at the end of the input when no
// byte was left.
bool keyboard_read_line(std::string& line);

// Typed answers (see typed_answers.cpp for the exact rules; core/console.h
// puts them into fields).  The word or line is valid until the next answer;
// false at the end of the input.
bool read_word_text(std::string_view& word);
bool read_line_text(std::string_view& line);
// A number of at most `limit` characters (0: any); the value stays when
// none was typed.
void read_number(std::int16_t& value, int limit = 0);
