// The keyboard side of a Windows console.  Keys come from the console's key
// events, function and cursor keys as a 0 byte and the PC scan code, a
// character typed on the numpad with Alt as that character; a change of the
// window's size interrupts the wait for a key, so the screen is painted
// anew at once (told by the console's event, or seen while no key comes).
// Typed lines come from the console's own line editing.  Anything that is
// not a console passes bytes as they are, so scripted runs go as on POSIX.
#include <cerrno>
#include <io.h>
#include <string>

#include "host/console_io.h"
#include "host/key_decoder.h"
#include "host/windows/console_state.h"
#include "host/windows/console_text.h"

namespace {

wchar_t pending_high_surrogate = 0;  // the first half of a character beyond UTF-16's plane

// The scan code of a function or cursor key by its virtual-key code, for
// the keys that come without a scan code (sent by a program or a remote
// session); 0 for any other.
unsigned char scan_code_of_virtual_key(WORD virtual_key) {
  if (virtual_key >= VK_F1 && virtual_key <= VK_F10) {
    return static_cast<unsigned char>(scan_code::f1 + (virtual_key - VK_F1));
  }
  switch (virtual_key) {
    case VK_HOME: return scan_code::home;
    case VK_UP: return scan_code::up;
    case VK_PRIOR: return scan_code::page_up;
    case VK_LEFT: return scan_code::left;
    case VK_RIGHT: return scan_code::right;
    case VK_END: return scan_code::end;
    case VK_DOWN: return scan_code::down;
    case VK_NEXT: return scan_code::page_down;
    case VK_INSERT: return scan_code::insert;
    case VK_DELETE: return scan_code::del;
    default: return 0;
  }
}

// A numpad key typed while Alt is held is a digit of a character's code,
// which the console gives when Alt is let go: no cursor key then.
bool composes_a_character(const KEY_EVENT_RECORD& key) {
  if (!(key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) || (key.dwControlKeyState & ENHANCED_KEY)) {
    return false;
  }
  if (key.wVirtualKeyCode >= VK_NUMPAD0 && key.wVirtualKeyCode <= VK_NUMPAD9) return true;
  switch (key.wVirtualScanCode) {  // the numpad's digit keys with Num Lock off
    case 0x47: case 0x48: case 0x49: case 0x4B: case 0x4C: case 0x4D: case 0x4F: case 0x50: case 0x51: case 0x52:
      return true;
    default:
      return false;
  }
}

// The character a key event gives, 0 for none: that of a key pressed, or
// the one composed on the numpad, given as Alt is let go.
wchar_t character_of(const KEY_EVENT_RECORD& key) {
  if (key.bKeyDown || key.wVirtualKeyCode == VK_MENU) return key.uChar.UnicodeChar;
  return 0;
}

// The DOS bytes of a key pressed that gives no character: 0 and the PC
// scan code for a function or cursor key, by its scan code or, when it has
// none, by its virtual-key code; nothing for any other key.
std::string pc_key_of(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown || composes_a_character(key)) return {};
  if (key.wVirtualScanCode != 0) return pc_key_from_scan_code(static_cast<unsigned char>(key.wVirtualScanCode));
  return pc_key_from_scan_code(scan_code_of_virtual_key(key.wVirtualKeyCode));
}

bool gives_key(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return false;
  return character_of(record.Event.KeyEvent) != 0 || !pc_key_of(record.Event.KeyEvent).empty();
}

// What one key event gives, in the console's encoding; empty for other
// events and for keys that give nothing.
std::string key_bytes(const INPUT_RECORD& record) {
  if (!gives_key(record)) return {};
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  wchar_t character = character_of(key);
  std::string bytes;
  if (character == 0) {
    bytes = pc_key_of(key);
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
  WORD repeat = key.bKeyDown && key.wRepeatCount ? key.wRepeatCount : 1;
  for (WORD k = 0; k < repeat; ++k) repeated.append(bytes);
  return repeated;
}

enum class Waiting { key, resize, nothing };

// Drops the events at the head of the console's queue that give no key,
// and takes a change of the window's size, which is told at once so that
// the screen is painted anew while no key comes.
Waiting key_waiting(HANDLE handle) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!PeekConsoleInputW(handle, &record, 1, &count) || count == 0) return Waiting::nothing;
    if (gives_key(record)) return Waiting::key;
    ReadConsoleInputW(handle, &record, 1, &count);
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      console_window_resized();
      return Waiting::resize;
    }
  }
}

std::string console_leftover;  // a key's or a line's bytes beyond the caller's buffer

constexpr DWORD window_look_ms = 250;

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
      // A window resized within its buffer tells nothing: while no key
      // comes, its size is looked at now and then.
      if (WaitForSingleObject(handle, window_look_ms) == WAIT_TIMEOUT) {
        if (!console_window_size_changed()) continue;
        errno = EINTR;
        return -1;
      }
      INPUT_RECORD record;
      DWORD count = 0;
      if (!ReadConsoleInputW(handle, &record, 1, &count)) return -1;
      if (count == 1 && record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        console_window_resized();
        errno = EINTR;  // as a resize interrupts a read on POSIX: the screen is painted, the read goes on
        return -1;
      }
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
    Waiting waiting = key_waiting(handle);
    if (waiting == Waiting::key) return 1;
    if (waiting == Waiting::resize) {
      errno = EINTR;
      return -1;
    }
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) return 0;
    if (WaitForSingleObject(handle, static_cast<DWORD>(deadline - now)) == WAIT_FAILED) {
      errno = EIO;
      return -1;
    }
  }
}
