// The Windows console itself, under wine: keys put into the console's input
// queue come out as the DOS key bytes, typed lines through the console's
// line editing, and the program's escape sequences land on the console's
// screen buffer at their place and colour.  Each test runs in a process of
// its own (CTest), since the console layer is set up once per process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

#include "host/console_io.h"
#include "host/console_output.h"
#include "host/keyboard.h"
#include "host/terminal.h"

namespace {

HANDLE open_console(const wchar_t* name) {
  if (!GetConsoleWindow()) AllocConsole();
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

struct Key {
  WORD virtual_key;
  WORD scan_code;
  wchar_t character;
};

INPUT_RECORD key_event(const Key& key, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = key.virtual_key;
  record.Event.KeyEvent.wVirtualScanCode = key.scan_code;
  record.Event.KeyEvent.uChar.UnicodeChar = key.character;
  return record;
}

// The console's input handle made standard input, its queue holding `keys`
// (each pressed and let go), and the console layer set up on it.
int console_with_keys(const std::vector<Key>& keys, ConsoleCodeset codeset) {
  HANDLE input = open_console(L"CONIN$");
  EXPECT_NE(input, INVALID_HANDLE_VALUE);
  SetStdHandle(STD_INPUT_HANDLE, input);
  FlushConsoleInputBuffer(input);
  std::vector<INPUT_RECORD> records;
  for (const Key& key : keys) {
    records.push_back(key_event(key, true));
    records.push_back(key_event(key, false));
  }
  DWORD written = 0;
  WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
  EXPECT_EQ(written, records.size());
  console_output_setup(codeset);
  keyboard_setup(codeset);
  terminal_setup();
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(input), _O_RDONLY | _O_BINARY);
  keyboard_use_descriptor(descriptor);
  return descriptor;
}

const std::vector<Key> viewer_keys = {
    {VK_F1, 0x3B, 0},        {VK_SHIFT, 0x2A, 0},     {'A', 0x1E, L'a'},   {VK_UP, 0x48, 0},
    {VK_F11, 0x57, 0},       {VK_NEXT, 0x51, 0},      {VK_F10, 0x44, 0},   {VK_DELETE, 0x53, 0},
    {0, 0, L'\x3042'},       {VK_BACK, 0x0E, L'\b'},  {VK_TAB, 0x0F, L'\t'}, {VK_ESCAPE, 0x01, L'\x1b'},
    {VK_RETURN, 0x1C, L'\r'},
};
// F1, Up, PgDn, F10 and Del as 0 and their scan code; Shift and F11 give
// nothing; あ as cp932; Backspace, Tab, Esc and Enter as DOS had them.
const std::string viewer_key_bytes = std::string("\0\x3B", 2) + "a" + std::string("\0\x48\0\x51\0\x44\0\x53", 8) +
                                     "\x82\xA0\x08\t\x1b\r";

std::string read_keys(std::size_t count) {
  std::string bytes;
  while (bytes.size() < count) {
    int key = keyboard_read_key();
    if (key < 0) break;
    bytes.push_back(static_cast<char>(key));
  }
  return bytes;
}

TEST(WindowsConsoleKeys, ComeAsDosKeyBytesUnderCodePage932) {
  console_with_keys(viewer_keys, ConsoleCodeset::passthrough);
  EXPECT_EQ(read_keys(viewer_key_bytes.size()), viewer_key_bytes);
  terminal_restore();
}

TEST(WindowsConsoleKeys, ComeAsDosKeyBytesUnderAnyOtherCodePage) {
  console_with_keys(viewer_keys, ConsoleCodeset::utf8);
  EXPECT_EQ(read_keys(viewer_key_bytes.size()), viewer_key_bytes);
  terminal_restore();
}

// Characters that cp932 holds only as look-alikes (¦ ￤, 〜 ～, − －, ‖ ∥,
// ¢ ￠) come as a UTF-8 log and a UTF-8 terminal give them, under code page
// 932 too, which refuses them itself.
const std::vector<Key> look_alike_keys = {
    {0, 0, L'\x00A6'}, {0, 0, L'\x301C'}, {0, 0, L'\x2212'}, {0, 0, L'\x2016'}, {0, 0, L'\x00A2'}};
const std::string look_alike_bytes = "\xFA\x55\x81\x60\x81\x7C\x81\x61\x81\x91";

TEST(WindowsConsoleKeys, LookAlikesAsAUtf8LogGivesThemUnderCodePage932) {
  console_with_keys(look_alike_keys, ConsoleCodeset::passthrough);
  EXPECT_EQ(read_keys(look_alike_bytes.size()), look_alike_bytes);
  terminal_restore();
}

TEST(WindowsConsoleKeys, LookAlikesAsAUtf8LogGivesThemUnderAnyOtherCodePage) {
  console_with_keys(look_alike_keys, ConsoleCodeset::utf8);
  EXPECT_EQ(read_keys(look_alike_bytes.size()), look_alike_bytes);
  terminal_restore();
}

TEST(WindowsConsoleKeys, TypedLineThroughTheConsolesLineEditing) {
  console_with_keys({{'A', 0x1E, L'a'}, {0, 0, L'\x3042'}, {'X', 0x2D, L'x'}, {VK_BACK, 0x0E, L'\b'},
                     {VK_RETURN, 0x1C, L'\r'}, {'B', 0x30, L'b'}},
                    ConsoleCodeset::utf8);
  std::string line;
  ASSERT_TRUE(keyboard_read_line(line));
  EXPECT_EQ(line, "a\x82\xA0");
  EXPECT_EQ(read_keys(1), "b");  // the key after the line is a key again
  terminal_restore();
}

// What the console's screen buffer holds at a row and column, and the
// colour there.
std::string screen_text(HANDLE output, int row, int column, int length) {
  std::string text(static_cast<std::size_t>(length), '\0');
  DWORD read = 0;
  ReadConsoleOutputCharacterA(output, text.data(), static_cast<DWORD>(length),
                              COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)}, &read);
  text.resize(read);
  return text;
}

WORD screen_colour(HANDLE output, int row, int column) {
  WORD attribute = 0;
  DWORD read = 0;
  ReadConsoleOutputAttribute(output, &attribute, 1, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)}, &read);
  return attribute;
}

// wine's console takes no escape sequences: the program's output reaches
// it through the DOS screen's cells, painted with the console's own calls.
TEST(WindowsConsoleScreen, TheDosScreenIsPaintedFromItsCells) {
  HANDLE output = open_console(L"CONOUT$");
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(output), _O_WRONLY | _O_BINARY);
  ASSERT_EQ(_dup2(descriptor, standard_output), 0);
  SMALL_RECT window{0, 0, 79, 24};
  SetConsoleScreenBufferSize(output, COORD{80, 300});
  SetConsoleWindowInfo(output, TRUE, &window);
  console_output_setup(ConsoleCodeset::passthrough);
  terminal_setup();
  ASSERT_TRUE(output_is_terminal());
  output_bytes("junk\x1b[2J\x1b[3;5H\x1b[33mAB\x1b[0m\x1b[10;1HC\x1b[1;40HDE\x1b[44m\x1b[5;70H\x1b[K");
  output_flush();
  EXPECT_EQ(screen_text(output, 2, 4, 2), "AB");
  EXPECT_EQ(screen_text(output, 9, 0, 1), "C");
  EXPECT_EQ(screen_text(output, 0, 39, 2), "DE");
  EXPECT_EQ(screen_text(output, 0, 0, 4), "    ");  // cleared
  EXPECT_EQ(screen_colour(output, 2, 4) & 0x0F, FOREGROUND_RED | FOREGROUND_GREEN);
  EXPECT_EQ(screen_colour(output, 9, 0) & 0x0F, screen_colour(output, 0, 0) & 0x0F);
  // The row erased in blue from column 70 on.
  EXPECT_EQ(screen_colour(output, 4, 79) & 0xF0, BACKGROUND_BLUE);
  EXPECT_EQ(screen_colour(output, 4, 68) & 0xF0, screen_colour(output, 0, 0) & 0xF0);
  // A later paint sends what changed: the rest stays.
  output_bytes("\x1b[0m\x1b[3;6HZ\x1b[>5h");
  output_flush();
  EXPECT_EQ(screen_text(output, 2, 4, 2), "AZ");
  EXPECT_EQ(screen_text(output, 9, 0, 1), "C");
  CONSOLE_CURSOR_INFO cursor{};
  ASSERT_TRUE(GetConsoleCursorInfo(output, &cursor));
  EXPECT_FALSE(cursor.bVisible);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(output, &info));
  EXPECT_EQ(info.dwCursorPosition.Y, 2);
  EXPECT_EQ(info.dwCursorPosition.X, 6);
  terminal_restore();
  ASSERT_TRUE(GetConsoleCursorInfo(output, &cursor));
  EXPECT_TRUE(cursor.bVisible);
}

// The program itself in this console, Ctrl-C typed while it waits for a
// key.  It ends the program, and the console's input mode, which the program
// changed for its keys, is as it was before the program started; unless the
// program was started with Ctrl-C disabled (the flag is inherited), as a
// parent does for a program of the background: then it stays disabled and
// the program goes on.
class WindowsConsoleCtrlC : public testing::TestWithParam<bool> {};

TEST_P(WindowsConsoleCtrlC, EndsTheProgramUnlessDisabledAtStart) {
  const bool disabled_at_start = GetParam();
  HANDLE input = open_console(L"CONIN$");
  ASSERT_NE(input, INVALID_HANDLE_VALUE);
  DWORD mode_before = 0;
  ASSERT_TRUE(GetConsoleMode(input, &mode_before));
  // Ctrl-C is for the program, not for this test (a handler, unlike the
  // disabling of Ctrl-C, is not passed on to the program).
  SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
  if (disabled_at_start) SetConsoleCtrlHandler(nullptr, TRUE);

  wchar_t test_program[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, test_program, MAX_PATH);
  std::wstring program(test_program, length);
  program.erase(program.find_last_of(L'\\'));
  program.erase(program.find_last_of(L'\\') + 1);
  program += L"tobi482.exe";
  std::wstring command_line = L"\"" + program + L"\"";
  STARTUPINFOW startup{};  // the program gets this console as its standard streams
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &process));
  if (disabled_at_start) SetConsoleCtrlHandler(nullptr, FALSE);
  // Until the program waits for the intro's key, in its key mode.
  DWORD mode_while_running = mode_before;
  for (int wait = 0; wait < 100 && mode_while_running == mode_before; ++wait) {
    Sleep(50);
    GetConsoleMode(input, &mode_while_running);
  }
  EXPECT_EQ(mode_while_running & ENABLE_LINE_INPUT, 0u);
  // Ctrl-C typed: the console, in processed input, makes it the event.
  INPUT_RECORD control_c[2] = {key_event({'C', 0x2E, L'\x03'}, true), key_event({'C', 0x2E, L'\x03'}, false)};
  control_c[0].Event.KeyEvent.dwControlKeyState = control_c[1].Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
  DWORD written = 0;
  WriteConsoleInputW(input, control_c, 2, &written);
  if (disabled_at_start) {
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 1000), static_cast<DWORD>(WAIT_TIMEOUT));
  } else {
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    EXPECT_EQ(exit_code, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    DWORD mode_after = 0;
    GetConsoleMode(input, &mode_after);
    EXPECT_EQ(mode_after, mode_before);
  }
  TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsConsoleCtrlC, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "disabled_at_start" : "enabled_at_start");
});

}  // namespace
