// The Windows console itself, under wine: keys put into the console's input
// queue come out as the DOS key bytes, typed lines through the console's
// line editing, and the program's escape sequences land on the console's
// screen buffer at their place and colour, also after a resize and after a
// child process.  Each test runs in a process of
// its own (CTest), since the console layer is set up once per process.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include "host/child_process.h"
#include "host/console_io.h"
#include "host/console_output.h"
#include "host/dos_screen.h"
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

// Each key pressed and let go.
std::vector<INPUT_RECORD> pressed(const std::vector<Key>& keys) {
  std::vector<INPUT_RECORD> records;
  for (const Key& key : keys) {
    records.push_back(key_event(key, true));
    records.push_back(key_event(key, false));
  }
  return records;
}

// The console's input handle made standard input, its queue holding
// `records`, and the console layer set up on it.
HANDLE console_with_events(const std::vector<INPUT_RECORD>& records, ConsoleCodeset codeset) {
  HANDLE input = open_console(L"CONIN$");
  EXPECT_NE(input, INVALID_HANDLE_VALUE);
  SetStdHandle(STD_INPUT_HANDLE, input);
  FlushConsoleInputBuffer(input);
  DWORD written = 0;
  if (!records.empty()) WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
  EXPECT_EQ(written, records.size());
  console_output_setup(codeset);
  keyboard_setup(codeset);
  terminal_setup();
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(input), _O_RDONLY | _O_BINARY);
  keyboard_use_descriptor(descriptor);
  return input;
}

void console_with_keys(const std::vector<Key>& keys, ConsoleCodeset codeset) {
  console_with_events(pressed(keys), codeset);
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

// Key events as consoles and keyboards of every kind send them.
INPUT_RECORD key_with_state(const Key& key, bool down, DWORD control_keys) {
  INPUT_RECORD record = key_event(key, down);
  record.Event.KeyEvent.dwControlKeyState = control_keys;
  return record;
}

// Alt held down, the numpad keys typed, Alt let go: the console gives the
// character on Alt's release.
std::vector<INPUT_RECORD> alt_numpad(const std::vector<Key>& numpad_keys, wchar_t character) {
  std::vector<INPUT_RECORD> records = {key_with_state({VK_MENU, 0x38, 0}, true, LEFT_ALT_PRESSED)};
  for (const Key& key : numpad_keys) {
    records.push_back(key_with_state(key, true, LEFT_ALT_PRESSED));
    records.push_back(key_with_state(key, false, LEFT_ALT_PRESSED));
  }
  records.push_back(key_with_state({VK_MENU, 0x38, character}, false, 0));
  return records;
}

std::vector<INPUT_RECORD> joined(std::vector<INPUT_RECORD> first, const std::vector<INPUT_RECORD>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct KeyEventCase {
  const char* name;
  std::vector<INPUT_RECORD> events;
  std::string bytes;
};

void PrintTo(const KeyEventCase& key_case, std::ostream* out) { *out << key_case.name; }

class WindowsConsoleKeyEvents : public testing::TestWithParam<KeyEventCase> {};

TEST_P(WindowsConsoleKeyEvents, GiveTheDosKeyBytes) {
  const KeyEventCase& key_case = GetParam();
  console_with_events(key_case.events, ConsoleCodeset::passthrough);
  EXPECT_EQ(read_keys(key_case.bytes.size()), key_case.bytes);
  terminal_restore();
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsConsoleKeyEvents,
    testing::Values(
        // Sent by programs and remote sessions: a virtual-key code, no scan code.
        KeyEventCase{"virtual_key_without_scan_code",
                     pressed({{VK_F3, 0, 0}, {VK_LEFT, 0, 0}, {VK_PRIOR, 0, 0}, {VK_F10, 0, 0}, {VK_SHIFT, 0, 0},
                              {VK_F11, 0, 0}, {'A', 0, L'a'}}),
                     std::string("\0\x3D\0\x4B\0\x49\0\x44" "a", 9)},
        // Alt+177 is ｱ in code page 932; the numpad keys themselves, with
        // Num Lock on or off, are no cursor keys then.
        KeyEventCase{"alt_numpad_character",
                     joined(alt_numpad({{VK_NUMPAD1, 0x4F, 0}, {VK_NUMPAD7, 0x47, 0}, {VK_NUMPAD7, 0x47, 0}},
                                       L'\xFF71'),
                            joined(alt_numpad({{VK_END, 0x4F, 0}, {VK_DOWN, 0x50, 0}}, L'\x3042'),
                                   pressed({{VK_DOWN, 0x50, 0}}))),
                     std::string("\xB1\x82\xA0\0\x50", 5)},
        // A console sends keys, never escape sequences: Esc typed before [
        // and A is Esc, however fast the keys come.
        KeyEventCase{"escape_before_bracket_and_letter",
                     pressed({{VK_ESCAPE, 0x01, L'\x1b'}, {VK_OEM_4, 0x1A, L'['}, {'A', 0x1E, L'A'}}), "\x1b[A"}),
    [](const testing::TestParamInfo<KeyEventCase>& key_case) { return std::string(key_case.param.name); });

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
// The console's screen buffer made standard output, 80 columns by 300 rows
// with a window of 80 by 25 on its top.
HANDLE console_as_standard_output() {
  HANDLE output = open_console(L"CONOUT$");
  EXPECT_NE(output, INVALID_HANDLE_VALUE);
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(output), _O_WRONLY | _O_BINARY);
  EXPECT_EQ(_dup2(descriptor, standard_output), 0);
  SMALL_RECT window{0, 0, 79, 24};
  SetConsoleScreenBufferSize(output, COORD{80, 300});
  SetConsoleWindowInfo(output, TRUE, &window);
  return output;
}

TEST(WindowsConsoleScreen, TheDosScreenIsPaintedFromItsCells) {
  HANDLE output = console_as_standard_output();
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

// The console's attributes for the DOS palette's colours (red, green, blue
// as bits 0, 1, 2), without intensity: the DOS screen's normal colours are
// light grey on black.
WORD dos_attributes(const DosCell& cell) {
  static constexpr WORD console_colour[8] = {
      0,
      FOREGROUND_RED,
      FOREGROUND_GREEN,
      FOREGROUND_RED | FOREGROUND_GREEN,
      FOREGROUND_BLUE,
      FOREGROUND_RED | FOREGROUND_BLUE,
      FOREGROUND_GREEN | FOREGROUND_BLUE,
      FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE,
  };
  WORD foreground = console_colour[cell.foreground < 0 ? 7 : cell.foreground];
  WORD background = console_colour[cell.background < 0 ? 0 : cell.background];
  return static_cast<WORD>(foreground | (background << 4));
}

std::string utf8_of(const std::wstring& wide) {
  std::string text(wide.size() * 3, '\0');
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                                   static_cast<int>(text.size()), nullptr, nullptr);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

std::string hex_of(const std::vector<WORD>& attributes) {
  std::string text;
  char two[3];
  for (WORD attribute : attributes) {
    std::snprintf(two, sizeof two, "%02X", attribute & 0xFF);
    text.append(two);
  }
  return text;
}

// A row of the DOS screen as the console should hold it: each character in
// its DOS column (the right half of a double-byte one blank) and the DOS
// colours of each cell.
std::wstring dos_row_text(const DosScreen& screen, int row) {
  std::wstring text;
  for (int column = 1; column <= DosScreen::columns; ++column) {
    const DosCell& cell = screen.cell(row, column);
    wchar_t character[2] = {L' ', 0};
    if (cell.width == 1 && !is_single_byte_character(static_cast<unsigned char>(cell.bytes[0]))) {
      character[0] = L'?';
    } else if (cell.width != 0) {
      MultiByteToWideChar(932, 0, cell.bytes, cell.width, character, 2);
    }
    text.push_back(character[0]);
  }
  return text;
}

std::vector<WORD> dos_row_attributes(const DosScreen& screen, int row) {
  std::vector<WORD> attributes;
  for (int column = 1; column <= DosScreen::columns; ++column) {
    attributes.push_back(dos_attributes(screen.cell(row, column)));
  }
  return attributes;
}

// The same row read back from the console.  A console that keeps a
// full-width character in two cells holds it in both, the second marked as
// its trailing half: that cell counts as blank.
void console_row(HANDLE output, int row, std::wstring& text, std::vector<WORD>& attributes) {
  CHAR_INFO cells[DosScreen::columns];
  SMALL_RECT region{0, static_cast<SHORT>(row - 1), DosScreen::columns - 1, static_cast<SHORT>(row - 1)};
  ASSERT_TRUE(ReadConsoleOutputW(output, cells, COORD{DosScreen::columns, 1}, COORD{0, 0}, &region));
  text.clear();
  attributes.clear();
  for (int column = 0; column < DosScreen::columns; ++column) {
    bool trailing = (cells[column].Attributes & COMMON_LVB_TRAILING_BYTE) ||
                    (column > 0 && (cells[column - 1].Attributes & COMMON_LVB_LEADING_BYTE));
    text.push_back(trailing ? L' ' : cells[column].Char.UnicodeChar);
    attributes.push_back(static_cast<WORD>(cells[column].Attributes & 0xFF));
  }
}

// All rows are read before any is compared: a failure's report is written
// onto this console.
void expect_console_shows(HANDLE output, const DosScreen& screen, const char* when) {
  std::wstring texts[DosScreen::rows];
  std::vector<WORD> attributes[DosScreen::rows];
  for (int row = 1; row <= DosScreen::rows; ++row) console_row(output, row, texts[row - 1], attributes[row - 1]);
  for (int row = 1; row <= DosScreen::rows; ++row) {
    EXPECT_EQ(utf8_of(texts[row - 1]), utf8_of(dos_row_text(screen, row))) << when << ", row " << row;
    EXPECT_EQ(hex_of(attributes[row - 1]), hex_of(dos_row_attributes(screen, row))) << when << ", row " << row;
  }
}

// Screens of Japanese text in colours, the second drawn over the first,
// painted into wine's console, which keeps a full-width character in one
// cell, and read back cell by cell: each character stands in its DOS column
// and every cell has its DOS colours, whatever the console's own colours
// (bright white here, whose intensity no DOS colour has).
class WindowsConsoleCells : public testing::TestWithParam<unsigned> {};

TEST_P(WindowsConsoleCells, HoldTheDosScreen) {
  const unsigned code_page = GetParam();
  HANDLE output = console_as_standard_output();
  ASSERT_TRUE(SetConsoleOutputCP(code_page));
  SetConsoleTextAttribute(output, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY);
  console_output_setup(code_page == 932 ? ConsoleCodeset::passthrough : ConsoleCodeset::utf8);
  terminal_setup();
  ASSERT_TRUE(output_is_terminal());
  const std::string screens[] = {
      "\x1b[2J\x1b[36m\x1b[44m\x1b[1;0H   ■ mizuku の　Niftyぽろ (..) ■                    msdos  [QZX48105]     "
      "\x1b[37m\x1b[0m\x1b[3;7H\x1b[33m[1]Wtermで、NiftyをLOGする[Nifty.mac]を作成します。\x1b[0m+-----【注意】"
      "\x1b[4;8H｢ﾌｫｰﾗﾑ｣の　会議室 ○△□※ (..) /12/■\x1b[5;79Hあい\x1b[7;1H\x1b[31m\x1b[47m赤地\x1b[0m白"
      "\x1b[24;0H\x1b[30m\x1b[46m    [tobi482] mizuku.(..)                       ver.no.137      1995.12.26.  "
      "\x1b[37m\x1b[0m",
      "\x1b[3;8H\x1b[36mｶﾀｶﾅと漢字の列\x1b[0m\x1b[4;1H\x1b[K\x1b[4;9H頁まで\x1b[1;20H\x1b[47m■■■ x\x1b[0m"
      "\x1b[7;2H\x1b[33m地図\x1b[6;1H\x1b[K",
  };
  DosScreen screen;
  const char* when[] = {"the first screen", "the second screen over it"};
  for (int k = 0; k < 2; ++k) {
    output_bytes(screens[k]);
    screen.feed(screens[k]);
    output_flush();
    expect_console_shows(output, screen, when[k]);
    if (HasFailure()) break;  // the report of them is on the console now
  }
  terminal_restore();
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsConsoleCells, testing::Values(932u, 437u),
                         [](const testing::TestParamInfo<unsigned>& code_page) {
                           return "code_page_" + std::to_string(code_page.param);
                         });

// Whether the console's row holds `text` somewhere, waiting up to five
// seconds for it.
bool row_comes_to_hold(HANDLE output, int row, const std::wstring& text) {
  for (int wait = 0; wait < 100; ++wait) {
    std::wstring cells(DosScreen::columns, L'\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, cells.data(), DosScreen::columns, COORD{0, static_cast<SHORT>(row - 1)}, &read);
    if (cells.find(text) != std::wstring::npos) return true;
    Sleep(50);
  }
  return false;
}

INPUT_RECORD buffer_size_event(SHORT columns, SHORT rows) {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = COORD{columns, rows};
  return record;
}

// While the program waits for a key, the window is made small and then
// large again: the size notice comes at once, and so does the screen after
// it, before any key is typed.  The console tells of it by an event when its
// buffer changes; a window changed within its buffer tells nothing.
class WindowsConsoleResize : public testing::TestWithParam<bool> {};

TEST_P(WindowsConsoleResize, RepaintsAtOnce) {
  const bool told_by_event = GetParam();
  HANDLE output = console_as_standard_output();
  HANDLE input = console_with_events({}, ConsoleCodeset::passthrough);
  output_bytes("\x1b[2J\x1b[2;1Hthe page before");
  bool notice_shown = false, page_back = false;
  std::thread user([&] {
    Sleep(200);
    auto resize = [&](SHORT columns, SHORT rows) {
      SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
      SetConsoleWindowInfo(output, TRUE, &window);
      if (!told_by_event) return;
      INPUT_RECORD event = buffer_size_event(columns, 300);
      DWORD written = 0;
      WriteConsoleInputW(input, &event, 1, &written);
    };
    resize(60, 20);
    notice_shown = row_comes_to_hold(output, 1, L"60x20");
    resize(80, 25);
    page_back = row_comes_to_hold(output, 2, L"the page before");
    std::vector<INPUT_RECORD> key = pressed({{'A', 0x1E, L'a'}});
    DWORD written = 0;
    WriteConsoleInputW(input, key.data(), static_cast<DWORD>(key.size()), &written);
  });
  int key = keyboard_read_key();
  user.join();
  EXPECT_EQ(key, 'a');
  EXPECT_TRUE(notice_shown);
  EXPECT_TRUE(page_back);
  terminal_restore();
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsConsoleResize, testing::Bool(), [](const testing::TestParamInfo<bool>& told) {
  return std::string(told.param ? "told_by_event" : "within_the_buffer");
});

// A shell that changes the code pages (chcp) leaves them as they were for
// the program.
TEST(WindowsConsoleChild, CodePagesComeBackAfterIt) {
  console_as_standard_output();
  ASSERT_TRUE(SetConsoleCP(932));
  ASSERT_TRUE(SetConsoleOutputCP(932));
  console_with_events({}, ConsoleCodeset::passthrough);
  run_command_line("chcp 437 >nul");
  EXPECT_EQ(GetConsoleCP(), 932u);
  EXPECT_EQ(GetConsoleOutputCP(), 932u);
  terminal_restore();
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

INSTANTIATE_TEST_SUITE_P(Table, WindowsConsoleCtrlC, testing::Bool(), [](const testing::TestParamInfo<bool>& disabled) {
  return std::string(disabled.param ? "disabled_at_start" : "enabled_at_start");
});

}  // namespace
