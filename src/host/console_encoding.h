// Console encoding: the program's texts are cp932; a terminal whose locale
// uses UTF-8 gets UTF-8 and gives UTF-8 back.  With any other codeset the
// bytes pass unchanged both ways.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class ConsoleCodeset { passthrough, utf8 };

// Reads the locale from LC_ALL, LC_CTYPE and LANG, as the C library does.
// On Windows the console's code page decides instead: 932 passes the bytes
// unchanged, any other has the text converted (as UTF-8 here, to the code
// page where it reaches the console).
ConsoleCodeset codeset_from_locale();

// cp932 console text to UTF-8, appended to `output`.  A byte sequence that is
// not valid cp932 becomes one U+FFFD and costs only its first byte, so an
// escape sequence after a cut double-byte character stays intact.  An
// unfinished double-byte character at the end of `input` is left unconsumed
// unless `final`.  Returns the number of bytes consumed.
std::size_t cp932_to_utf8(std::string_view input, std::string& output, bool final);

// UTF-8 keyboard input (and the command line's words, and the editor's
// edits) to cp932, appended to `output`, each character as a UTF-8 log gives
// it (utf8_cp932_table: the platform's cp932 and the look-alikes of other
// converters, so that ¦ U+00A6 is FA 55 and 〜 U+301C is 81 60).  Bytes
// that are not valid UTF-8 pass unchanged, so raw cp932 input still works;
// a character that cp932 cannot hold becomes 〓 (81 AC).  An unfinished sequence at the
// end of `input` is left unconsumed unless `final`.  Returns the number of
// bytes consumed.
std::size_t utf8_to_cp932(std::string_view input, std::string& output, bool final);

// The number of characters that utf8_to_cp932 turned into 〓 so far, for the
// editor round trip which reports them.
std::size_t unmappable_character_count();
void reset_unmappable_character_count();
