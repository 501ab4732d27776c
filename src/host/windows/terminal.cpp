// Console modes on Windows.  Keys are read with the console's line input and
// echo off (Ctrl-C still ends the program), and so are typed answers that the
// program echoes itself; others, and child processes, get the modes found at
// start, and after a child the code pages found before it come back.  Output
// takes escape sequences through the virtual-terminal mode where the console
// has it.  The modes found at start come back on every way
// out, Ctrl-C and the closing of the window included; a Ctrl-C that the
// parent disabled stays disabled, and a log-off is not the program's end.
#include "host/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "host/console_io.h"
#include "host/console_output.h"
#include "host/windows/console_state.h"

namespace {

// Normal colours and a visible cursor, in the program's own sequence and in
// the one today's consoles know.
constexpr char restore_sequence[] = "\x1b[0m\x1b[>5l\x1b[?25h";

HANDLE input_handle = INVALID_HANDLE_VALUE;
HANDLE output_handle = INVALID_HANDLE_VALUE;
bool input_saved = false;
bool output_saved = false;
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;
DWORD our_output_mode = 0;
WORD saved_attributes = 0;
CONSOLE_CURSOR_INFO saved_cursor{};
bool escape_sequences_taken = false;
volatile LONG in_key_mode = 0;
volatile LONG child_running = 0;
int window_rows = 0, window_columns = 0;  // the window's size at the last look
volatile LONG resize_told = 0;            // the console told of a new size since the last look
UINT input_code_page_before_child = 0, output_code_page_before_child = 0;

// The file that Ctrl-C or the closing of the window removes (the editor's
// temporary copy), kept where the handler's thread can read it.
char removed_at_ending[MAX_PATH * 4];
volatile LONG removal_armed = 0;

// Bytes pass the standard streams unchanged, CR LF and Ctrl-Z included,
// from the program's start on, so that --help and --version too write their
// lines as on POSIX.
const bool streams_binary = [] {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  return true;
}();

void restore_modes() {
  if (input_saved) SetConsoleMode(input_handle, saved_input_mode);
  if (output_saved) SetConsoleMode(output_handle, saved_output_mode);
}

BOOL WINAPI on_console_event(DWORD event) {
  // A log-off reaches only the processes of services: it is another
  // user's session that ends, not this program's (an interactive session's
  // programs are ended by the system without one), so it is ignored, as a
  // hangup is when the program runs under nohup.
  if (event == CTRL_LOGOFF_EVENT) return TRUE;
  // While a child runs, Ctrl-C and Ctrl-Break are the child's.
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && child_running) return TRUE;
  if (output_saved && escape_sequences_taken) {
    DWORD written;
    WriteFile(output_handle, restore_sequence, sizeof restore_sequence - 1, &written, nullptr);
  } else if (output_saved) {
    SetConsoleTextAttribute(output_handle, saved_attributes);
    SetConsoleCursorInfo(output_handle, &saved_cursor);
  }
  restore_modes();
  if (removal_armed) DeleteFileA(removed_at_ending);
  // Ctrl-C and Ctrl-Break end the program as Windows' own handler does; for
  // the closing of the window and the end of the session the system ends it.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
  return FALSE;
}

// True when a sequence written to the console moves nothing: the console
// carries it out.  A console that only accepts the mode (wine's) shows it as
// text instead, which is wiped again.
bool sequences_carried_out() {
  CONSOLE_SCREEN_BUFFER_INFO before, after;
  if (!GetConsoleScreenBufferInfo(output_handle, &before)) return false;
  constexpr char probe[] = "\x1b[0m";
  DWORD written;
  WriteConsoleA(output_handle, probe, sizeof probe - 1, &written, nullptr);
  if (!GetConsoleScreenBufferInfo(output_handle, &after)) return false;
  if (after.dwCursorPosition.X == before.dwCursorPosition.X && after.dwCursorPosition.Y == before.dwCursorPosition.Y) {
    return true;
  }
  FillConsoleOutputCharacterA(output_handle, ' ', sizeof probe - 1, before.dwCursorPosition, &written);
  SetConsoleCursorPosition(output_handle, before.dwCursorPosition);
  return false;
}

void apply_output_mode() {
  if (output_saved) SetConsoleMode(output_handle, our_output_mode);
}

}  // namespace

bool console_takes_escape_sequences() { return escape_sequences_taken; }
bool console_in_key_mode() { return in_key_mode != 0; }
void console_window_resized() { InterlockedExchange(&resize_told, 1); }

void console_child_starts() {
  input_code_page_before_child = GetConsoleCP();
  output_code_page_before_child = GetConsoleOutputCP();
  InterlockedExchange(&child_running, 1);
}

void console_child_ended() {
  InterlockedExchange(&child_running, 0);
  apply_output_mode();
  // 0: there was no console to ask.
  if (input_code_page_before_child != 0 && GetConsoleCP() != input_code_page_before_child) {
    SetConsoleCP(input_code_page_before_child);
  }
  if (output_code_page_before_child != 0 && GetConsoleOutputCP() != output_code_page_before_child) {
    SetConsoleOutputCP(output_code_page_before_child);
  }
}

void terminal_setup() {
  input_handle = GetStdHandle(STD_INPUT_HANDLE);
  output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  input_saved = GetConsoleMode(input_handle, &saved_input_mode) != 0;
  output_saved = GetConsoleMode(output_handle, &saved_output_mode) != 0;
  if (output_saved) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(output_handle, &info)) saved_attributes = info.wAttributes;
    GetConsoleCursorInfo(output_handle, &saved_cursor);
    our_output_mode = saved_output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    escape_sequences_taken = SetConsoleMode(output_handle, our_output_mode) != 0 && sequences_carried_out();
    if (!escape_sequences_taken) {
      // An older console: it is painted from the screen's cells through the
      // console API.
      our_output_mode = saved_output_mode;
      apply_output_mode();
    }
  }
  // Ctrl-C that the parent disabled (the flag is inherited) stays so: the
  // system then calls no handler for it.  The closing of the window cannot
  // be ignored; it ends the program after the handler whatever the parent.
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool remove_at_ending_signal(std::string_view path) {
  InterlockedExchange(&removal_armed, 0);
  if (path.size() >= sizeof removed_at_ending || path.find('\0') != std::string_view::npos) return false;
  path.copy(removed_at_ending, path.size());
  removed_at_ending[path.size()] = '\0';
  InterlockedExchange(&removal_armed, 1);
  return true;
}

void keep_at_ending_signal() { InterlockedExchange(&removal_armed, 0); }

bool input_is_terminal() { return input_saved; }

void terminal_key_mode() {
  if (!input_saved || in_key_mode) return;
  InterlockedExchange(&in_key_mode, 1);
  // Keys come as key events, never as escape sequences; a change of the
  // window's size comes as an event too, so that it is painted at once.
  DWORD key_mode = (saved_input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                                           ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                   ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
  SetConsoleMode(input_handle, key_mode);
}

void terminal_line_mode() {
  if (!input_saved || !in_key_mode) return;
  InterlockedExchange(&in_key_mode, 0);
  SetConsoleMode(input_handle, saved_input_mode);
}

// Backspace comes from the console as 8 already; Ctrl-U takes back the
// line, and Ctrl-Z, the console's end of input, ends it.
int terminal_erase_character() { return -1; }
int terminal_kill_character() { return 0x15; }
int terminal_end_of_file_character() { return 0x1A; }

bool console_window_size_changed() {
  int rows = 0, columns = 0;
  if (!output_window_size(rows, columns) || (window_rows == 0 && window_columns == 0)) return false;
  return rows != window_rows || columns != window_columns;
}

// The console tells of a new buffer size by an event among the keys; a
// window that changed within its buffer tells nothing, so its size is
// looked at while a key is awaited (see console_keys.cpp) and whenever the
// screen is sent.
bool terminal_take_repaint_request() {
  bool told = InterlockedExchange(&resize_told, 0) != 0;
  int rows = 0, columns = 0;
  if (!output_window_size(rows, columns)) return told;
  bool changed = (window_rows != 0 || window_columns != 0) && (rows != window_rows || columns != window_columns);
  window_rows = rows;
  window_columns = columns;
  return told || changed;
}

// Keys come from the console's key events: an ESC is the Escape key.
bool terminal_sends_escape_sequences() { return false; }

void terminal_restore() {
  output_flush();
  if (output_is_terminal()) output_bytes(restore_sequence);
  output_flush();
  InterlockedExchange(&in_key_mode, 0);
  restore_modes();
}
