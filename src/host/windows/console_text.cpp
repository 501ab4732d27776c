// Text between the program and a Windows console: UTF-16 for the console's
// own calls, cp932 or UTF-8 (when the text is converted) for the program.
#include "host/windows/console_text.h"

#include <io.h>

#include "host/console_output.h"

namespace {

constexpr unsigned cp932 = 932;
// Shift-JIS bytes, so this may only go into cp932 output; the UTF-8 branch of console_bytes_from
// leaves before using it.
constexpr std::string_view geta_cp932 = "\x81\xAC";  // 〓

}  // namespace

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
  std::string bytes;
  if (wide.empty()) return bytes;
  if (text_is_converted()) {
    // A unit takes at most three UTF-8 bytes; a surrogate pair takes four, within the six
    // reserved.
    bytes.resize(wide.size() * 3);
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                                     static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return bytes;
  }
  for (std::size_t k = 0; k < wide.size(); ++k) {
    // Characters are converted singly so that a failure costs just that character; a pair goes in
    // whole and yields one geta, not two.
    std::size_t count = IS_HIGH_SURROGATE(wide[k]) && k + 1 < wide.size() ? 2 : 1;
    char converted[8];
    BOOL used_default = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a lookalike could be substituted without used_default being
    // set.
    int length = WideCharToMultiByte(cp932, WC_NO_BEST_FIT_CHARS, wide.data() + k, static_cast<int>(count),
                                     converted, sizeof converted, nullptr, &used_default);
    if (length <= 0 || used_default) {
      bytes.append(geta_cp932);
    } else {
      bytes.append(converted, static_cast<std::size_t>(length));
    }
    k += count - 1;
  }
  return bytes;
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

