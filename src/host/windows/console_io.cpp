// The standard streams on Windows.  A console gets its text through the
// console's own calls: as it is under code page 932, else as UTF-16, and its
// escape sequences are carried out through the console API where the
// console does not take them itself.  Keys come from the console's key
// events, function and cursor keys as a 0 byte and the PC scan code; typed
// lines from the console's own line editing.  Anything that is not a
// console passes bytes as they are, so scripted runs go as on POSIX.
#include "host/console_io.h"

#include <cerrno>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

#include "host/console_output.h"
#include "host/key_decoder.h"
#include "host/windows/console_state.h"

namespace {

constexpr unsigned cp932 = 932;
constexpr std::string_view geta_cp932 = "\x81\xAC";  // 〓

HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

bool is_console(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool text_is_converted() { return console_output_codeset() == ConsoleCodeset::utf8; }

std::wstring wide_from(unsigned code_page, std::string_view bytes) {
  std::wstring wide(bytes.size(), L'\0');
  int length = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                   static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return wide;
}

// UTF-16 to the console's encoding: cp932 (〓 for what it cannot hold) or,
// when the text is converted, UTF-8.
std::string console_bytes_from(std::wstring_view wide) {
  std::string bytes;
  if (wide.empty()) return bytes;
  if (text_is_converted()) {
    bytes.resize(wide.size() * 3);
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                                     static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return bytes;
  }
  for (std::size_t k = 0; k < wide.size(); ++k) {
    std::size_t count = IS_HIGH_SURROGATE(wide[k]) && k + 1 < wide.size() ? 2 : 1;
    char converted[8];
    BOOL used_default = FALSE;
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
    std::wstring wide = wide_from(CP_UTF8, bytes);
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
}

// The escape sequences the program writes, carried out through the console
// API: CSI with numbers and a final letter (cursor position, erase,
// colours); the cursor's visibility; anything else is dropped.
struct EscapeState {
  std::string sequence;  // an unfinished sequence, kept for the next write
  WORD normal_attributes = 0;
  bool normal_known = false;
};
EscapeState escape_state;

WORD colour_bits(int ansi) {
  // ANSI red, green, blue are bits 0, 1, 2; the console's are 2, 1, 0.
  WORD bits = 0;
  if (ansi & 1) bits |= FOREGROUND_RED;
  if (ansi & 2) bits |= FOREGROUND_GREEN;
  if (ansi & 4) bits |= FOREGROUND_BLUE;
  return bits;
}

void set_graphics(HANDLE handle, const std::vector<int>& numbers) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  if (!escape_state.normal_known) {
    escape_state.normal_attributes = info.wAttributes;
    escape_state.normal_known = true;
  }
  WORD attributes = info.wAttributes;
  constexpr WORD foreground = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY;
  constexpr WORD background = BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE | BACKGROUND_INTENSITY;
  for (int number : numbers.empty() ? std::vector<int>{0} : numbers) {
    if (number == 0) {
      attributes = escape_state.normal_attributes;
    } else if (number == 1) {
      attributes |= FOREGROUND_INTENSITY;
    } else if (number == 7) {
      attributes = static_cast<WORD>((attributes & ~(foreground | background)) | ((attributes & foreground) << 4) |
                                     ((attributes & background) >> 4));
    } else if (number >= 30 && number <= 37) {
      attributes = static_cast<WORD>((attributes & ~(foreground & ~FOREGROUND_INTENSITY)) | colour_bits(number - 30));
    } else if (number >= 40 && number <= 47) {
      attributes = static_cast<WORD>((attributes & ~(background & ~BACKGROUND_INTENSITY)) |
                                     (colour_bits(number - 40) << 4));
    }
  }
  SetConsoleTextAttribute(handle, attributes);
}

void erase(HANDLE handle, int how, bool whole_line_only) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  COORD start = info.dwCursorPosition;
  DWORD width = static_cast<DWORD>(info.dwSize.X);
  DWORD cursor = static_cast<DWORD>(start.Y) * width + static_cast<DWORD>(start.X);
  DWORD end = whole_line_only ? (static_cast<DWORD>(start.Y) + 1) * width
                              : static_cast<DWORD>(info.dwSize.Y) * width;
  DWORD first = cursor;
  if (how == 1 || how == 2) first = whole_line_only ? static_cast<DWORD>(start.Y) * width : 0;
  if (how == 1) end = cursor + 1;
  COORD from{static_cast<SHORT>(first % width), static_cast<SHORT>(first / width)};
  DWORD done;
  FillConsoleOutputCharacterW(handle, L' ', end - first, from, &done);
  FillConsoleOutputAttribute(handle, info.wAttributes, end - first, from, &done);
  if (how == 2 && !whole_line_only) SetConsoleCursorPosition(handle, COORD{0, 0});
}

void show_cursor(HANDLE handle, bool visible) {
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(handle, &cursor)) return;
  cursor.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(handle, &cursor);
}

void carry_out(HANDLE handle, std::string_view sequence) {
  // sequence: ESC [ parameters final
  char final = sequence.back();
  std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  char private_mark = 0;
  if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>')) {
    private_mark = parameters[0];
    parameters.remove_prefix(1);
  }
  std::vector<int> numbers;
  int number = -1;
  for (char byte : parameters) {
    if (byte >= '0' && byte <= '9') {
      number = (number < 0 ? 0 : number) * 10 + (byte - '0');
      if (number > 9999) number = 9999;
    } else if (byte == ';') {
      numbers.push_back(number < 0 ? 0 : number);
      number = -1;
    }
  }
  if (number >= 0 || !numbers.empty()) numbers.push_back(number < 0 ? 0 : number);
  auto at = [&](std::size_t k, int fallback) { return k < numbers.size() && numbers[k] > 0 ? numbers[k] : fallback; };

  if (private_mark == '?' && at(0, 0) == 25 && (final == 'h' || final == 'l')) {
    show_cursor(handle, final == 'h');
    return;
  }
  if (private_mark == '>' && at(0, 0) == 5 && (final == 'h' || final == 'l')) {
    show_cursor(handle, final == 'l');  // the DOS console's own: 5h hides
    return;
  }
  if (private_mark) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  SHORT x = info.dwCursorPosition.X, y = info.dwCursorPosition.Y;
  switch (final) {
    case 'H': case 'f':
      SetConsoleCursorPosition(handle, COORD{static_cast<SHORT>(at(1, 1) - 1), static_cast<SHORT>(at(0, 1) - 1)});
      break;
    case 'A': SetConsoleCursorPosition(handle, COORD{x, static_cast<SHORT>(y > at(0, 1) ? y - at(0, 1) : 0)}); break;
    case 'B': SetConsoleCursorPosition(handle, COORD{x, static_cast<SHORT>(y + at(0, 1))}); break;
    case 'C': SetConsoleCursorPosition(handle, COORD{static_cast<SHORT>(x + at(0, 1)), y}); break;
    case 'D': SetConsoleCursorPosition(handle, COORD{static_cast<SHORT>(x > at(0, 1) ? x - at(0, 1) : 0), y}); break;
    case 'J': erase(handle, numbers.empty() ? 0 : numbers[0], false); break;
    case 'K': erase(handle, numbers.empty() ? 0 : numbers[0], true); break;
    case 'm': set_graphics(handle, numbers); break;
    default: break;
  }
}

void write_with_console_api(HANDLE handle, std::string_view bytes) {
  std::string& sequence = escape_state.sequence;
  std::size_t text_start = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    char byte = bytes[k];
    if (sequence.empty()) {
      if (byte != '\x1b') continue;
      write_text(handle, bytes.substr(text_start, k - text_start));
      sequence.push_back(byte);
      continue;
    }
    sequence.push_back(byte);
    if (sequence.size() == 2 && byte != '[') {
      sequence.clear();  // not a CSI sequence: ESC and its byte are dropped
    } else if (sequence.size() > 2 && static_cast<unsigned char>(byte) >= 0x40 &&
               static_cast<unsigned char>(byte) <= 0x7E) {
      carry_out(handle, sequence);
      sequence.clear();
    } else if (sequence.size() > 64) {
      sequence.clear();
    }
    text_start = k + 1;
  }
  if (sequence.empty()) write_text(handle, bytes.substr(text_start));
}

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

// Keys: what one key-down event gives, in the console's encoding; empty for
// events and keys that give nothing.
wchar_t pending_high_surrogate = 0;

std::string key_bytes(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return {};
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  wchar_t character = key.uChar.UnicodeChar;
  std::string bytes;
  if (character == 0) {
    bytes = pc_key_from_scan_code(static_cast<unsigned char>(key.wVirtualScanCode));
  } else if (IS_HIGH_SURROGATE(character)) {
    pending_high_surrogate = character;
    return {};
  } else if (IS_LOW_SURROGATE(character) && pending_high_surrogate) {
    wchar_t pair[2] = {pending_high_surrogate, character};
    pending_high_surrogate = 0;
    bytes = console_bytes_from(std::wstring_view(pair, 2));
  } else {
    pending_high_surrogate = 0;
    bytes = console_bytes_from(std::wstring_view(&character, 1));
  }
  std::string repeated;
  for (WORD k = 0; k < (key.wRepeatCount ? key.wRepeatCount : 1); ++k) repeated.append(bytes);
  return repeated;
}

// Drops the events at the head of the console's queue that give no key;
// true when a key is waiting.
bool key_waiting(HANDLE handle) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!PeekConsoleInputW(handle, &record, 1, &count) || count == 0) return false;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      if (key.uChar.UnicodeChar != 0 ||
          !pc_key_from_scan_code(static_cast<unsigned char>(key.wVirtualScanCode)).empty()) {
        return true;
      }
    }
    ReadConsoleInputW(handle, &record, 1, &count);
  }
}

std::string console_leftover;  // a key's or a line's bytes beyond the caller's buffer

long long give(char* buffer, std::size_t size) {
  std::size_t count = console_leftover.size() < size ? console_leftover.size() : size;
  console_leftover.copy(buffer, count);
  console_leftover.erase(0, count);
  return static_cast<long long>(count);
}

long long read_console(HANDLE handle, char* buffer, std::size_t size) {
  if (!console_leftover.empty()) return give(buffer, size);
  if (console_in_key_mode()) {
    while (console_leftover.empty()) {
      INPUT_RECORD record;
      DWORD count = 0;
      if (!ReadConsoleInputW(handle, &record, 1, &count)) return -1;
      if (count == 1) console_leftover = key_bytes(record);
    }
    return give(buffer, size);
  }
  // A typed line, with the console's echo and line editing; its CR LF ends
  // as LF, as a terminal gives it.
  wchar_t line[1024];
  DWORD count = 0;
  if (!ReadConsoleW(handle, line, 1024, &count, nullptr)) return -1;
  if (count == 0) return 0;
  std::wstring text(line, count);
  std::size_t cr_lf;
  while ((cr_lf = text.find(L"\r\n")) != std::wstring::npos) text.erase(cr_lf, 1);
  console_leftover = console_bytes_from(text);
  if (console_leftover.empty()) return read_console(handle, buffer, size);
  return give(buffer, size);
}

}  // namespace

bool descriptor_is_terminal(int descriptor) { return is_console(handle_of(descriptor)); }

long long console_write(int descriptor, const char* bytes, std::size_t size) {
  HANDLE handle = handle_of(descriptor);
  std::string_view text(bytes, size);
  if (!is_console(handle)) return write_bytes(descriptor, text);
  if (console_takes_escape_sequences()) {
    write_text(handle, text);
  } else {
    write_with_console_api(handle, text);
  }
  return static_cast<long long>(size);
}

long long input_read(int descriptor, char* buffer, std::size_t size) {
  HANDLE handle = handle_of(descriptor);
  if (is_console(handle)) return read_console(handle, buffer, size);
  return _read(descriptor, buffer, static_cast<unsigned>(size));
}

int input_wait(int descriptor, int timeout_ms) {
  HANDLE handle = handle_of(descriptor);
  if (!is_console(handle) || !console_leftover.empty()) return 1;
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    if (key_waiting(handle)) return 1;
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) return 0;
    if (WaitForSingleObject(handle, static_cast<DWORD>(deadline - now)) == WAIT_FAILED) {
      errno = EIO;
      return -1;
    }
  }
}
