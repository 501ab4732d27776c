// The viewer on a pseudo-terminal, seen through a terminal emulator: the
// function, cursor and editing keys as today's terminals send them move the
// view; the viewer's own screens show their rows in their colours and give
// the view back; and the shell and the editor started from the viewer find
// the terminal in its normal mode (echo and line editing on) and the page
// comes back when they end.
#include <gtest/gtest.h>

#include <string>
#include <termios.h>
#include <vector>

#include "support/cp932_text.h"
#include "support/pty_screen.h"
#include "support/terminal_mode_checks.h"
#include "support/viewer_fixture.h"

namespace {

// The seventy-line log: pages 1 to 4 begin at reads 1, 22, 43 and 64; the
// first read is a conference header line, the others read "line NN".
const std::string header = utf8("- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -");

std::string read_text(int read) {
  if (read == 1) return header;
  char text[16];
  std::snprintf(text, sizeof text, "line %02d", read);
  return text;
}

std::string status_of_page(int page) {
  return utf8("■ tobi482 ■ [ NIF0904.LOG - P") + std::to_string(page) + utf8("/4 ] [Next]次頁 ★[RES1.res]");
}

ScreenOptions viewer_options(bool as_job = false) {
  ScreenOptions options;
  options.arguments = {"NIF0904.LOG"};
  options.environment.push_back("SHELL=./shell.sh");
  options.as_job = as_job;
  return options;
}

// Starts the program and answers up to the viewer's start screen.
void start_viewer(PtyScreen& screen) {
  screen.write_file("NIF0904.LOG", read_whole_file(fixture_log("seventy_lines.log")));
  screen.start();
  ASSERT_TRUE(answer_up_to_the_viewer(screen));
  ASSERT_TRUE(screen.settle());
}

// The view on screen: its first read on row 3 and the status line (whose
// end may still show the end of a longer status text written before it).
void expect_view(const PtyScreen& screen, int page, int first_read) {
  EXPECT_EQ(screen.row_text_trimmed(3).substr(0, read_text(first_read).size()), read_text(first_read));
  EXPECT_TRUE(screen.row_text_trimmed(24).starts_with(status_of_page(page))) << screen.row_text_trimmed(24);
}

// Out through the exit menu and the questions after the viewer.
void leave_viewer(PtyScreen& screen) {
  ASSERT_TRUE(leave_the_viewer_to_the_end(screen));
  EXPECT_EQ(screen.exit_status(), 0);
}

struct KeyStep {
  const char* key;        // what the key is
  std::string bytes;      // what the terminal sends
  std::string typed = {}; // a typed answer after it (the jump dialog's number)
  int page;
  int first_read;
};

TEST(ViewerTerminal, FunctionAndCursorKeysMoveTheView) {
  PtyScreen screen(viewer_options());
  start_viewer(screen);
  const KeyStep steps[] = {
      // F3 first: its 0 byte is the rest screen, whose key takes the 3Dh.
      {"F3 (SS3)", "\x1bOR", {}, 1, 1},
      {"F3 again", "\x1bOR", {}, 2, 22},
      {"PgDn", "\x1b[6~", {}, 3, 43},
      {"Down", "\x1b[B", {}, 3, 44},
      {"Down (SS3)", "\x1bOB", {}, 3, 45},
      {"Up", "\x1b[A", {}, 3, 44},
      {"Left", "\x1b[D", {}, 2, 22},
      {"Ctrl-Right", "\x1b[1;5C", {}, 3, 43},
      {"PgUp", "\x1b[5~", {}, 2, 22},
      {"F5", "\x1b[15~", {}, 1, 1},
      {"Right", "\x1b[C", {}, 2, 22},
      {"Home", "\x1b[H", {}, 1, 1},
      {"F7", "\x1b[18~", "3\r", 3, 43},
      {"Backspace", "\x7f", "4\r", 4, 64},
      {"Home (vt220 style)", "\x1b[1~", {}, 1, 1},
      {"blank", " ", {}, 2, 22},
      {"F3 on the Linux console", "\x1b[[C", {}, 3, 43},
  };
  for (const KeyStep& step : steps) {
    SCOPED_TRACE(step.key);
    screen.send(step.bytes);
    if (!step.typed.empty()) {
      ASSERT_TRUE(screen.wait_for_text("[page ?]"));
      ASSERT_TRUE(screen.settle());
      screen.send(step.typed);
    }
    ASSERT_TRUE(screen.settle());
    SCOPED_TRACE(screen.screen_dump());
    expect_view(screen, step.page, step.first_read);
  }

  // F8 and Insert save the view to memo.doc, Delete empties it; the view
  // stays.
  std::string view_text;
  for (int read = 43; read <= 63; ++read) view_text += read_text(read) + "\r\n";
  for (const char* save_key : {"\x1b[19~", "\x1b[2~"}) {
    screen.send(save_key);
    ASSERT_TRUE(screen.settle());
    expect_view(screen, 3, 43);
  }
  EXPECT_EQ(screen.read_file("memo.doc"), view_text + view_text);
  screen.send("\x1b[3~");
  ASSERT_TRUE(screen.settle());
  expect_view(screen, 3, 43);
  EXPECT_EQ(screen.read_file("memo.doc"), "");

  // F1 shows the key help over the view until a key; Enter does the same.
  for (const char* help_key : {"\x1bOP", "\r"}) {
    screen.send(help_key);
    ASSERT_TRUE(screen.wait_for_text(utf8("で、tobi482を終了します。")));
    ASSERT_TRUE(screen.settle());
    screen.send("x");
    ASSERT_TRUE(screen.settle());
    expect_view(screen, 3, 43);
  }
  leave_viewer(screen);
}

// The viewer's own screens, opened from a page: the rows they print and the
// colour each row starts in; the key that closes the screen then brings the
// same view back (the exit menu's "2" and the jump dialog go on as they do).
struct ScreenRow {
  int row;
  int column;
  std::string text;  // cp932, as printed, without its line feeds
  int colour;        // palette index of the first cell
  int last_column = 80;  // where the row's other texts begin
};

struct ViewerScreenCase {
  const char* name;
  std::string open_keys;
  std::vector<ScreenRow> rows;
  bool title_and_version;
  std::string close_keys;
  int page_after, first_read_after;
};

constexpr int red = 1, yellow = 3, cyan = 6;
constexpr int normal = 7;  // the DOS console's light grey

const ViewerScreenCase viewer_screen_cases[] = {
    {"exit_menu",
     "\x1b",
     {{6, 1, "　■ 続いて read-macroを接続します。", normal},
      {8, 1, "　■ [1]ＬＯＧのびゅあーを終了します。　", cyan},
      {9, 1, "　■ [2]ＬＯＧのびゅあーに戻ります。　　", normal},
      {10, 1, "　■ [3]もう、おわりたいよーんです。 　", normal},
      {12, 1, "　     [1]Yes   [2]NO  [3]END(MSDOS)  ?", cyan}},
     true,
     "2",
     2,
     43},
    {"jump_dialog",
     "\x1b[18~",
     {{4, 1, " ■ 今日のlogは p-[ 1 ] から　p-[ 4 ]　あります。", cyan},
      {6, 1, " ■ 指定の頁に移動します。 数字をいれてください。", normal},
      {8, 1, " ■ 現在のページは p-[ 2 ]だす。", normal},
      {10, 1, "      [page ?]", red}},
     true,
     "3\r",
     3,
     43},
    {"rest_screen",
     "x" "z",
     {{5, 1, "  ふぅ、疲れた、ちょっとひと休み。(^^;", normal}},
     true,
     "x",
     2,
     22},
    {"key_help",
     "\x1bOP",
     {{3, 1, "      [F1]か[Enter]    で、このへるぷを表示します。(謎)", normal},
      {6, 1, "      [F4][TAB]      　で、vzエディターを起動し現在画面を[mail-file]します。", cyan},
      {10, 1, "      [F7][BSﾊﾞｯｸｽﾍﾟｰｽ]で、ダイレクトに頁ジャンプができます。", cyan},
      {18, 1, "      [PrtSc]          で、ms-dosを使えます。(戻り exit)", normal},
      {19, 1, "     " + std::string(59, '-'), red},
      {20, 1, "      [ESC]か[E]　     で、tobi482を終了します。", yellow},
      {21, 1, "     " + std::string(60, '-'), red}},
     true,
     "x",
     2,
     22},
    {"notice",
     "\x1b[[B",
     {{3, 1, "   はぁい、毎度ご利用ありがとうございます。mizuku (..)です。", cyan}},
     true,
     "x",
     2,
     22},
    {"mail_prompt",
     "\t",
     {{8, 5, "[1] MAIL送付先 id [ QZX48105 ]", cyan, 49}, {8, 50, "■GO   [ MAIL ]", yellow}, {9, 1, "--[!]で終了---[?]-->", cyan}},
     true,
     "!\r",
     2,
     43},
};

void PrintTo(const ViewerScreenCase& c, std::ostream* out) { *out << c.name; }

class ViewerScreenOf : public testing::TestWithParam<ViewerScreenCase> {};

TEST_P(ViewerScreenOf, RowsAndColoursThenBackToTheView) {
  const ViewerScreenCase& c = GetParam();
  PtyScreen screen(viewer_options());
  start_viewer(screen);
  for (int press = 0; press < 2; ++press) {  // F3 twice: page 1, then page 2
    screen.send("\x1bOR");
    ASSERT_TRUE(screen.settle());
  }
  expect_view(screen, 2, 22);

  screen.send(c.open_keys);
  ASSERT_TRUE(screen.settle());
  {
    SCOPED_TRACE(screen.screen_dump());
    for (const ScreenRow& row : c.rows) {
      std::string text = utf8(row.text);
      while (text.ends_with(" ")) text.pop_back();
      EXPECT_EQ(screen.row_text_trimmed(row.row, row.column, row.last_column), text) << "row " << row.row;
      EXPECT_EQ(screen.foreground(row.row, row.column), row.colour) << "row " << row.row;
    }
    if (c.title_and_version) {
      EXPECT_NE(screen.row_text(1).find(utf8("■ mizuku の　Niftyぽろ (..) ■")), std::string::npos);
      EXPECT_NE(screen.row_text(24).find("ver.no.137"), std::string::npos);
    }
  }
  screen.send(c.close_keys);
  ASSERT_TRUE(screen.settle());
  SCOPED_TRACE(screen.screen_dump());
  expect_view(screen, c.page_after, c.first_read_after);
  leave_viewer(screen);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerScreenOf, testing::ValuesIn(viewer_screen_cases),
                         [](const testing::TestParamInfo<ViewerScreenCase>& case_info) {
                           return case_info.param.name;
                         });

// A stand-in for a shell or an editor: it notes whether its standard input
// is a terminal and the terminal's modes, says it is ready, waits for a
// line and notes it.  It then says so and waits for one more line, so that
// the echo of the first is still on screen when a test looks for it (the
// program redraws its page as soon as the child ends).
std::string recording_child(const std::string& record) {
  return "#!/bin/sh\n"
         "if [ -t 0 ]; then echo terminal > " + record + "; else echo none > " + record + "; fi\n"
         "stty -a >> " + record + "\n"
         "echo child-ready\n"
         "read answer\n"
         "echo \"typed $answer\" >> " + record + "\n"
         "echo child-read-it\n"
         "read answer\n";
}

// What the child noted: a terminal, with echo and line editing on.
void expect_child_found_normal_mode(const std::string& record) {
  EXPECT_TRUE(record.starts_with("terminal\n")) << record;
  EXPECT_NE(record.find(" icanon "), std::string::npos) << record;
  EXPECT_EQ(record.find("-icanon"), std::string::npos) << record;
  EXPECT_NE(record.find(" echo "), std::string::npos) << record;
  EXPECT_EQ(record.find("-echo "), std::string::npos) << record;
  EXPECT_NE(record.find("typed hello there\n"), std::string::npos) << record;
}

class ViewerChild : public testing::TestWithParam<bool> {};

TEST_P(ViewerChild, ShellFindsANormalTerminalAndThePageComesBack) {
  PtyScreen screen(viewer_options(GetParam()));
  screen.write_file("shell.sh", recording_child("shell.txt"));
  std::filesystem::permissions(screen.directory() / "shell.sh", std::filesystem::perms::owner_all);
  start_viewer(screen);
  screen.send(" ");
  ASSERT_TRUE(screen.settle());
  screen.send("\x1b[B");  // one line down: the shell returns to this view
  ASSERT_TRUE(screen.settle());
  expect_view(screen, 2, 2);

  screen.send("*");
  ASSERT_TRUE(screen.wait_for_text("child-ready"));
  {
    SCOPED_TRACE(screen.screen_dump());
    EXPECT_EQ(screen.row_text_trimmed(4), utf8("  ★tobi482から、一時、dosに落ちます----[戻りはEXIT]"));
    EXPECT_EQ(screen.foreground(4, 1), cyan);
    EXPECT_TRUE(screen.cursor_visible());
    expect_normal_mode(screen.terminal_modes());
  }
  screen.send("hello there\r");
  ASSERT_TRUE(screen.wait_for_text("child-read-it"));
  {
    // The terminal echoed what was typed for the shell.
    SCOPED_TRACE(screen.screen_dump());
    EXPECT_NE(screen.screen_dump().find("hello there"), std::string::npos);
  }
  screen.send("\r");
  ASSERT_TRUE(screen.wait_for_text("RES1.res"));
  ASSERT_TRUE(screen.settle());
  SCOPED_TRACE(screen.screen_dump());
  expect_view(screen, 2, 2);
  EXPECT_EQ(screen.row_text_trimmed(4), "line 03");
  EXPECT_FALSE(screen.cursor_visible());
  expect_key_mode(screen.terminal_modes());
  expect_child_found_normal_mode(screen.read_file("shell.txt"));
  leave_viewer(screen);
}

TEST_P(ViewerChild, EditorFindsANormalTerminalAndThePageComesBack) {
  PtyScreen screen(viewer_options(GetParam()));
  screen.write_file("ed.sh", recording_child("editor.txt"));
  std::filesystem::permissions(screen.directory() / "ed.sh", std::filesystem::perms::owner_all);
  start_viewer(screen);
  screen.send(" ");
  ASSERT_TRUE(screen.settle());
  expect_view(screen, 2, 1);

  // F10: the reply number, then [E] to name the editor, then [1] to run it.
  screen.send("\x1b[21~");
  ASSERT_TRUE(screen.wait_for_text(utf8("を入力->")));
  ASSERT_TRUE(screen.settle());
  screen.send("0\r");
  ASSERT_TRUE(screen.wait_for_text("[E]dit ?"));
  screen.send("E");
  ASSERT_TRUE(screen.wait_for_text("---? >"));
  ASSERT_TRUE(screen.settle());
  screen.send("./ed.sh\r");
  ASSERT_TRUE(screen.wait_for_text("./ed.sh ]"));
  ASSERT_TRUE(screen.settle());
  screen.send("1");
  ASSERT_TRUE(screen.wait_for_text("child-ready"));
  {
    SCOPED_TRACE(screen.screen_dump());
    EXPECT_TRUE(screen.cursor_visible());
    expect_normal_mode(screen.terminal_modes());
  }
  screen.send("hello there\r");
  ASSERT_TRUE(screen.wait_for_text("child-read-it"));
  screen.send("\r");
  ASSERT_TRUE(screen.wait_for_text("[1]ok  [2]not [3]stop ?"));
  ASSERT_TRUE(screen.settle());
  expect_key_mode(screen.terminal_modes());
  screen.send("0");  // stop: nothing is registered
  ASSERT_TRUE(screen.wait_for_text("RES1.res"));
  ASSERT_TRUE(screen.settle());
  SCOPED_TRACE(screen.screen_dump());
  expect_view(screen, 2, 1);
  EXPECT_FALSE(screen.cursor_visible());
  expect_child_found_normal_mode(screen.read_file("editor.txt"));
  leave_viewer(screen);
}

// The shell's exit status is that of the user's last command, so a shell
// that ends with 127 ("not found") ran; the view comes back at once, with no
// second shell in between.
TEST(ViewerShell, OneThatEndsWith127IsNotFollowedByAnother) {
  PtyScreen screen(viewer_options());
  screen.write_file("shell.sh", "#!/bin/sh\necho ran >> shell.txt\necho shell-ready\nread answer\nexit 127\n");
  std::filesystem::permissions(screen.directory() / "shell.sh", std::filesystem::perms::owner_all);
  start_viewer(screen);
  screen.send(" ");
  ASSERT_TRUE(screen.settle());
  screen.send("*");
  ASSERT_TRUE(screen.wait_for_text("shell-ready"));
  screen.send("\r");
  ASSERT_TRUE(screen.wait_for_text(read_text(1)));
  ASSERT_TRUE(screen.settle());
  SCOPED_TRACE(screen.screen_dump());
  expect_view(screen, 2, 1);
  EXPECT_EQ(screen.read_file("shell.txt"), "ran\n");
  leave_viewer(screen);
}

// SHELL naming nothing that can be run: /bin/sh serves instead.
TEST(ViewerShell, AMissingShellIsReplacedByTheSystemShell) {
  ScreenOptions options = viewer_options();
  options.environment.back() = "SHELL=./no-such-shell";
  PtyScreen screen(options);
  start_viewer(screen);
  screen.send(" ");
  ASSERT_TRUE(screen.settle());
  screen.send("*");
  ASSERT_TRUE(screen.wait_for_text(utf8("dosに落ちます")));
  screen.send("echo system-shell-$((40+2))\r");
  ASSERT_TRUE(screen.wait_for_text("system-shell-42"));
  screen.send("exit\r");
  ASSERT_TRUE(screen.wait_for_text(read_text(1)));
  ASSERT_TRUE(screen.settle());
  SCOPED_TRACE(screen.screen_dump());
  expect_view(screen, 2, 1);
  leave_viewer(screen);
}

INSTANTIATE_TEST_SUITE_P(Terminal, ViewerChild, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& case_info) {
                           return case_info.param ? "as_a_shell_job" : "as_the_session_leader";
                         });

}  // namespace
