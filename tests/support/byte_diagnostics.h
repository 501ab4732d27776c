// Byte streams in failure messages, and the check that a macro file is made
// of whole lines.
#pragma once

#include <string>
#include <string_view>

// Empty when `text` is nothing but whole CR LF lines without any other
// control byte; otherwise what is wrong and where.
std::string macro_line_fault(std::string_view text);

// The bytes as a C string literal, for failure messages that can be pasted
// back into a test.
std::string c_literal(std::string_view bytes);
