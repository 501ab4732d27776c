// Test texts in the program's bytes: cp932 made from the UTF-8 of the test
// sources and back, the golden files as cp932, DOS line ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// `text` converted by iconv(3) from the encoding `from` to `to` (names as
// glibc's iconv takes them), the shift state closed at the end; nothing
// when iconv cannot convert some byte of it.
std::optional<std::string> iconv_converted(std::string_view text, const char* to, const char* from);
// Test texts are written in UTF-8; the program speaks cp932.
std::string cp932(const std::string& utf8);
std::string utf8(const std::string& cp932_text);
// The lines of a golden file of tests/golden (UTF-8, LF line ends) as
// cp932, without line ends.
std::vector<std::string> golden_lines(const std::string& name);
// A golden file as it stands in a macro file: cp932 with CR LF line ends.
std::string golden_macro_text(const std::string& name);
// Lines as they stand on disk: each followed by CR LF.
std::string dos_text(const std::vector<std::string>& lines);
// Any text with LF line ends as DOS text: CR LF.
std::string dos_lines(const std::string& text);
