// The output side of the standard streams on Windows.  A console gets its
// text through the console's own calls: as it is under code page 932, else
// as UTF-16, the screen painter's escape sequences carried out by the
// console's virtual-terminal mode (a console without it is painted from the
// screen's cells instead, see console_cells.h).
// Anything that is not a console gets bytes, converted to the console's
// code page when the text is converted.
#include "host/console_io.h"

#include <io.h>
#include <string>

#include "host/windows/console_state.h"
#include "host/windows/console_text.h"

namespace {

// Text that is not for a console, in the console's code page when the text
// is converted.
long long write_bytes(int descriptor, std::string_view bytes) {
  unsigned code_page = console_code_page();
  if (text_is_converted() && code_page != CP_UTF8) {
    std::wstring wide = wide_from(CP_UTF8, bytes);
    std::string converted(wide.size() * 4 + 1, '\0');
    int length = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), converted.data(),
                                     static_cast<int>(converted.size()), nullptr, nullptr);
    converted.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    std::string_view rest = converted;
    while (!rest.empty()) {
      int written = _write(descriptor, rest.data(), static_cast<unsigned>(rest.size()));
      if (written <= 0) return -1;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return static_cast<long long>(bytes.size());
  }
  return _write(descriptor, bytes.data(), static_cast<unsigned>(bytes.size()));
}

}  // namespace

bool descriptor_is_terminal(int descriptor) { return is_console(handle_of(descriptor)); }

bool output_window_size(int& rows, int& columns) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle_of(standard_output), &info)) return false;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  return true;
}

double monotonic_seconds() { return static_cast<double>(GetTickCount64()) / 1000.0; }

long long console_write(int descriptor, const char* bytes, std::size_t size) {
  HANDLE handle = handle_of(descriptor);
  std::string_view text(bytes, size);
  if (!is_console(handle)) return write_bytes(descriptor, text);
  write_text(handle, text);
  return static_cast<long long>(size);
}
