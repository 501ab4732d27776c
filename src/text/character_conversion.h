// One character converted through the platform's own tables (iconv on
// POSIX, the system's code-page conversion on Windows), appended to
// `output`; false when the other side has no such character.  The tables of
// cp932_characters.h and log_decoder_tables.h, which every conversion of
// text goes through, are built on these.
#pragma once

#include <string>
#include <string_view>

bool convert_cp932_character(std::string_view character, std::string& utf8);
bool convert_utf8_character(std::string_view character, std::string& cp932);
