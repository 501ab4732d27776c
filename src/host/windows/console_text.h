// What the Windows console layer's pieces share for text: the handle of a
// descriptor, whether it is a console, and the conversions between the
// console's UTF-16 and the program's bytes.
#pragma once

#include <string>
#include <string_view>
#include <windows.h>

HANDLE handle_of(int descriptor);
bool is_console(HANDLE handle);
// True when the console's code page is not 932: the program's text then
// reaches the console side as UTF-8 (see console_output_setup).
bool text_is_converted();
std::wstring wide_from(unsigned code_page, std::string_view bytes);
// UTF-16 to the console's encoding: cp932 through utf8_to_cp932, as text
// typed on a UTF-8 console (〓 for what it cannot hold), or, when the text
// is converted, UTF-8.
std::string console_bytes_from(std::wstring_view wide);
// Text onto the console, its escape sequences for the console to carry out.
void write_text(HANDLE handle, std::string_view bytes);
