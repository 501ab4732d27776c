// Text between the program and a Windows console: UTF-16 for the console's
// own calls, cp932 or UTF-8 (when the text is converted) for the program.
#include "host/windows/console_text.h"

#include <io.h>

#include "host/console_encoding.h"
#include "host/console_output.h"

// A bad descriptor gives -1, which the cast turns into INVALID_HANDLE_VALUE, the value is_console
// turns away. The handle still belongs to the descriptor.
HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

bool is_console(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool text_is_converted() { return console_output_codeset() == ConsoleCodeset::utf8; }

std::wstring wide_from(unsigned code_page, std::string_view bytes) {
  // One unit per byte is enough: a three-byte UTF-8 character needs one, a four-byte one two.
  std::wstring wide(bytes.size(), L'\0');
  int length = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                   static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return wide;
}

std::string console_bytes_from(std::wstring_view wide) {
  std::string utf8;
  if (wide.empty()) return utf8;
  // A lone surrogate becomes U+FFFD, which cp932 has not.
  utf8.resize(wide.size() * 3);
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                   static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  if (text_is_converted()) return utf8;
  // A cp932 console: each character as every other way into the program
  // gives it (typed on a UTF-8 console, in a UTF-8 log), not as the code
  // page has it; 〓 where cp932 has none.
  std::string cp932;
  utf8_to_cp932(utf8, cp932, true);
  return cp932;
}

void write_text(HANDLE handle, std::string_view bytes) {
  if (bytes.empty()) return;
  DWORD written;
  if (text_is_converted()) {
    // Each call is decoded on its own, so a UTF-8 character must not be split between two calls.
    std::wstring wide = wide_from(CP_UTF8, bytes);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
}

