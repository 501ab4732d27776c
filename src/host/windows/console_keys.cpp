// The keyboard side of a Windows console.  Keys come from the console's key
// events, function and cursor keys as a 0 byte and the PC scan code; typed
// lines from the console's own line editing.  Anything that is not a
// console passes bytes as they are, so scripted runs go as on POSIX.
#include <cerrno>
#include <io.h>
#include <string>

#include "host/console_io.h"
#include "host/key_decoder.h"
#include "host/windows/console_state.h"
#include "host/windows/console_text.h"

namespace {

wchar_t pending_high_surrogate = 0;  // the first half of a character beyond UTF-16's plane

// What one key-down event gives, in the console's encoding; empty for other
// events and for keys that give nothing.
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
