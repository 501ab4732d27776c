#include "viewer/viewer_commands.h"

#include <string>
#include <string_view>

#include "core/banners.h"
#include "core/console.h"
#include "core/screens.h"
#include "host/child_process.h"
#include "host/decimal_text.h"
#include "host/dos_text_file.h"
#include "reply/reply_dialog.h"
#include "viewer/location.h"
#include "log/log_reader.h"
#include "viewer/page_display.h"
#include "viewer/status_line.h"
#include "viewer/viewer_state.h"

namespace {


struct HelpRow {
  std::int16_t color;
  std::string_view text;
};

constexpr HelpRow key_help_rows[] = {
    {0, "      [F1]か[Enter]    で、このへるぷを表示します。(謎)\n"},
    {0, "      [F2]     　      で、謎へるぷします。(謎だよぉん)\n"},
    {0, "      [F3][Next][→] 　で、次頁をめくります。\n"},
    {36, "      [F4][TAB]      　で、vzエディターを起動し現在画面を[mail-file]します。\n"},
    {36, "                           vzｴﾃﾞｨﾀｰが無いとはずれ。（笑）\n"},
    {0, "      [F5][Prev][←] 　で、前頁をめくります。\n"},
    {0, "      [F6][Home]     　で、LOGファイルの先頭に戻ります。\n"},
    {36, "      [F7][BSﾊﾞｯｸｽﾍﾟｰｽ]で、ダイレクトに頁ジャンプができます。 \n"},
    {0, "      [F8][Ins]        で、現在の画面を[memo.doc]にセーブします。\n"},
    {0, "                     [Ins][f8]をあっちこっちの、画面で押します。\n"},
    {0, "      [F9][Del]        で、[memo.doc]が、空っぽになっちゃいます。\n"},
    {0, "                     最初の[Ins][f8]の前に１回押しましょう。（笑）\n"},
    {36, "      [F10][Exec]      で、vzエディターを起動し現在画面を[res-file]します。\n"},
    {0, "      [↓]  　　　     で、現在頁から（次頁まで）１行下に進みます。\n"},
    {0, "      [↑]  　　　     で、１行上に戻ります。（前頁には戻れません）\n"},
    {0, "      [PrtSc]          で、ms-dosを使えます。(戻り exit)         \n"},
    {31, "     -----------------------------------------------------------\n"},
    {33, "      [ESC]か[E]　     で、tobi482を終了します。\n"},
    {31, "     ------------------------------------------------------------\n"},
};

// Seventeen lines of greeting: what the program is and what it does.
constexpr std::string_view notice_text =
    "   このたびは tobi482 を使っていただき、本当にありがとうございます。\n"
    "   tobi482 は、WTERM が NIFTY-Serve に入ったあとで動かすマクロ、\n"
    "   [Nifty.mac] を作るだけの小さなプログラムです。\n"
    "   電話をかけたり、回線につないだりは、いっさいいたしません。\n"
    "\n"
    "   ■ 作るマクロがしてくれること\n"
    "     ・届いたメールを読みます。読んだら消すかどうかは最初に選べます。\n"
    "     ・ﾌｫｰﾗﾑを２カ所まで回って、会議室の未読を読みます。\n"
    "     ・掲示板のタイトルと、選んだﾗｲﾌﾞﾗﾘの部屋のタイトルを覗きます。\n"
    "     ・ここで書いた返事とメールをアップして、料金を見てから切ります。\n"
    "\n"
    "   ■ LOG を読んでいるあいだは\n"
    "     [Exec]で返事、[Tab]でメール、[Ins]で[memo.doc]に保存です。\n"
    "     困ったら[F1]を押してください。キーの一覧が出ます。\n"
    "\n"
    "   いつも読んでくださるみなさんに、心からお礼を申しあげます。\n"
    "   楽しい Nifty ライフを！　では、またね。 (^^)/\n";

// The key help and the notice: each waits for a key and leaves a cleared
// screen.
void show_key_help() {
  clear_screen();
  show_title_line();
  show_version_line();
  set_color(0);
  move_cursor(3, 0);
  for (const HelpRow& row : key_help_rows) {
    set_color(row.color);
    print_text(row.text);
  }
  set_color(0);
  read_key();
  clear_screen();
}

void show_announcement() {
  clear_screen();
  show_title_line();
  show_version_line();
  move_cursor(3, 0);
  set_color(36);
  print_text("   はぁい、毎度ご利用ありがとうございます。mizuku (..)です。\n");
  set_color(0);
  print_text(notice_text);
  set_color(0);
  read_key();
  clear_screen();
}

enum class ViewerCommand {
  help,
  notice,
  next_page,
  mail_registration,
  previous_page,
  top,
  jump_dialog,
  memo_save,
  memo_clear,
  reply_registration,
  line_down,
  line_up,
  shell,
  exit_menu,
  rest_screen,
};

struct CommandKeys {
  ViewerCommand command;
  // The bytes that select it at once, also as the first key after a page.
  std::string_view direct_bytes;
  // The bytes that select it only when read after a key that was passed
  // over (see run_viewer_commands) or as the first key after the start
  // screen: the digits, and the second byte of a PC key.
  std::string_view second_bytes;
  std::string_view status;  // the status text written before the drawing
};

// As a PC keyboard sends them: the digits and a few characters stand for
// themselves; 3B to 44 follow a 0 byte for F1 to F10, 47 to 53 for the
// cursor and editing keys.
constexpr CommandKeys command_table[] = {
    {ViewerCommand::help, "\x0d", "1" "\x3b", "★よりみち中"},
    {ViewerCommand::notice, "", "2" "\x3c", "★謎だった"},
    {ViewerCommand::next_page, " ", "3" "\x3d\x4d\x51", "★すすんでる"},
    {ViewerCommand::mail_registration, "\x09", "4" "\x3e", "★MAILくん"},
    {ViewerCommand::previous_page, "", "5" "\x3f\x49\x4b", "★もどってる"},
    {ViewerCommand::top, "", "6" "\x40\x47", "★ふりだし"},
    {ViewerCommand::jump_dialog, "\x08", "7" "\x41", "★ダイレクト"},
    {ViewerCommand::memo_save, "", "8" "\x42\x52", "★MEMOした"},
    {ViewerCommand::memo_clear, "", "9" "\x43\x53", "★MEMO捨てた"},
    {ViewerCommand::reply_registration, "", "0" "\x44\x4f", "★resちゃん"},
    {ViewerCommand::line_down, "", "\x50", "［↓］"},
    {ViewerCommand::line_up, "", "\x48", "［↑］"},
    {ViewerCommand::shell, "*", "", "★遅かったね。"},
    {ViewerCommand::exit_menu, "\x1b" "Ee", "", ""},
};
constexpr std::string_view rest_status = "★ぐげっ！";
constexpr const char* memo_file_name = "memo.doc";
constexpr std::size_t location_copy_limit = 79;

std::string_view status_for(ViewerCommand command) {
  for (const CommandKeys& keys : command_table) {
    if (keys.command == command) return keys.status;
  }
  return rest_status;
}

// The text stays on row 24 only until render_page has drawn the reads and writes its own status
// there.
void show_status(const ViewerState& viewer, ViewerCommand command) { show_viewer_status(viewer, status_for(command)); }

// Back to the start of the view on screen, so the next drawing shows the
// same reads again.
void return_to_view(ViewerState& viewer) { viewer.log.seek(viewer.view_start); }

// A recorded location is classified again as a read, which restores the
// reply target of a conference page, and drawn.
void track_recorded_location(ViewerState& viewer, ReplyTarget& reply) {
  viewer.log_line.assign(viewer.page_locations[static_cast<std::size_t>(viewer.current_page)].view());
  viewer.log_line.cut(location_copy_limit);
  LocationRule rule = classify_read_of_page(viewer.log_line.view(), viewer, reply);
  draw_location_row(viewer, rule);
}

void next_page(ViewerState& viewer) {
  ++viewer.current_page;
  // No seek is needed, as the log already stands behind the view. The entry is set anew since
  // scrolling moves that place: from page 1 scrolled by 4 reads, page 2 now starts 4 reads later
  // than it would unscrolled.
  viewer.page_offsets[static_cast<std::size_t>(viewer.current_page)] = viewer.log.position();
  viewer.scroll_lines = 0;
  clear_screen();
  set_color(31);
  // Only the number is held back, not the log's position. On page 5 of 5 the number goes to 6 and
  // back to 5, while the drawing still goes on with the reads that follow.
  if (viewer.current_page > viewer.page_count) viewer.current_page = viewer.page_count;
  show_status(viewer, ViewerCommand::next_page);
}

void previous_page(ViewerState& viewer, ReplyTarget& reply) {
  clear_screen();
  set_color(33);
  viewer.scroll_lines = 0;
  --viewer.current_page;
  if (viewer.current_page < 1) viewer.current_page = 1;
  viewer.log.seek(viewer.page_offsets[static_cast<std::size_t>(viewer.current_page)]);
  track_recorded_location(viewer, reply);
  show_status(viewer, ViewerCommand::previous_page);
}

void top(ViewerState& viewer) {
  clear_screen();
  set_color(33);
  viewer.scroll_lines = 0;
  viewer.log.rewind();
  viewer.current_page = 1;
  viewer.page_offsets[1] = viewer.log.position();
  show_status(viewer, ViewerCommand::top);
}

void jump_dialog(ViewerState& viewer, ReplyTarget& reply) {
  show_viewer_status(viewer, "お引っ越し");
  clear_screen();
  show_title_line();
  show_version_line();
  move_cursor(4, 0);
  set_color(36);
  print_format(" ■ 今日のlogは p-[ 1 ] から　p-[ %s ]　あります。\n", decimal(viewer.page_count).c_str());
  move_cursor(6, 0);
  set_color(0);
  print_text(" ■ 指定の頁に移動します。 数字をいれてください。\n");
  move_cursor(8, 0);
  set_color(0);
  print_format(" ■ 現在のページは p-[ %s ]だす。\n", decimal(viewer.current_page).c_str());
  move_cursor(10, 0);
  set_color(31);
  print_text("      [page ?]");
  set_color(0);
  read_number(viewer.jump_target);
  if (viewer.jump_target == 0) viewer.jump_target = viewer.current_page;
  if (viewer.jump_target >= viewer.page_count) viewer.jump_target = viewer.page_count;
  // A page below the first is the first: the page tables start at 1.
  if (viewer.jump_target < 1) viewer.jump_target = 1;
  clear_screen();
  viewer.current_page = viewer.jump_target;
  viewer.log.seek(viewer.page_offsets[static_cast<std::size_t>(viewer.current_page)]);
  track_recorded_location(viewer, reply);
  viewer.scroll_lines = 0;
  show_status(viewer, ViewerCommand::jump_dialog);
}

void line_down(ViewerState& viewer) {
  clear_screen();
  set_color(31);
  // seek_scrolled_view starts from the page's offset each time and reads past scroll_lines reads.
  // At the limit another press therefore draws the same view again.
  if (viewer.scroll_lines < scroll_limit) ++viewer.scroll_lines;
  seek_scrolled_view(viewer);
  show_scroll_status(viewer, status_for(ViewerCommand::line_down));
}

void line_up(ViewerState& viewer) {
  clear_screen();
  set_color(33);
  if (viewer.scroll_lines > 0) --viewer.scroll_lines;
  seek_scrolled_view(viewer);
  show_scroll_status(viewer, status_for(ViewerCommand::line_up));
}

// Closes the memo; a memo that could not be written whole is reported as
// one that could not be made, not passed over in silence.  A save that
// failed has been taken back whole.
void close_memo(DosTextFile& memo) {
  if (!memo.close()) fail_memo_create();
}

void memo_save(ViewerState& viewer) {
  clear_screen();
  set_color(36);
  return_to_view(viewer);
  DosTextFile memo;
  if (!memo.open_at_end(memo_file_name)) fail_memo_create();
  for (int read = 0; read < reads_per_page; ++read) {
    viewer.quote_line.assign(viewer.log.read());
    memo.append(viewer.quote_line.view());
  }
  close_memo(memo);
  return_to_view(viewer);
  show_status(viewer, ViewerCommand::memo_save);
}

void memo_clear(ViewerState& viewer) {
  clear_screen();
  set_color(0);
  DosTextFile memo;
  if (!memo.create(memo_file_name)) fail_memo_create();
  close_memo(memo);
  return_to_view(viewer);
  show_status(viewer, ViewerCommand::memo_clear);
}

void reply_registration(ViewerState& viewer, DosTextFile& macro, ReplyTarget& reply) {
  ask_reply_number(reply);
  clear_screen();
  set_color(31);
  cursor_show();
  run_reply_dialog(macro, reply, viewer.current_page_location());
  return_to_view(viewer);
  clear_screen();
  cursor_hide();
  show_status(viewer, ViewerCommand::reply_registration);
}

void mail_registration(ViewerState& viewer, DosTextFile& macro, ReplyTarget& reply) {
  reply.reply_forum.assign("MAIL");
  clear_screen();
  set_color(31);
  zero_mail_numbers_and_show_reply_panel(reply, viewer.current_page_location());
  ask_mail_recipient(reply, "\n--[!]で終了---[?]-->");
  if (reply.mail_to_id[0] != '!') {
    cursor_show();
    run_reply_dialog(macro, reply, viewer.current_page_location());
    return_to_view(viewer);
  }
  clear_screen();
  cursor_hide();
  show_status(viewer, ViewerCommand::mail_registration);
}

void shell(ViewerState& viewer) {
  clear_screen();
  cursor_show();
  move_cursor(4, 0);
  set_color(36);
  print_text("  ★tobi482から、一時、dosに落ちます----[戻りはEXIT]\n");
  set_color(0);
  run_interactive_shell();
  clear_screen();
  return_to_view(viewer);
  set_color(31);
  // The cursor was shown for the shell and is hidden again before the drawing goes on.
  cursor_hide();
  show_status(viewer, ViewerCommand::shell);
  set_color(0);
}

void rest_screen(ViewerState& viewer) {
  clear_screen();
  show_title_line();
  show_version_line();
  move_cursor(5, 0);
  set_color(0);
  print_text("  ふぅ、疲れた、ちょっとひと休み。(^^;\n");
  read_key();
  clear_screen();
  set_color(0);
  return_to_view(viewer);
  show_status(viewer, ViewerCommand::rest_screen);
}

// The help and notice screens: the screen, then back to the view.
void show_text_screen(ViewerState& viewer, void (*show_screen)(), ViewerCommand command) {
  clear_screen();
  set_color(31);
  show_screen();
  return_to_view(viewer);
  show_status(viewer, command);
}

enum class ExitChoice { leave_viewer, go_on };

ExitChoice exit_menu(ViewerState& viewer) {
  clear_screen();
  show_title_line();
  show_version_line();
  set_color(0);
  move_cursor(6, 0);
  set_color(0);
  print_text("　■ 続いて read-macroを接続します。 \n");
  move_cursor(8, 0);
  set_color(36);
  print_text("　■ [1]ＬＯＧのびゅあーを終了します。　\n");
  set_color(0);
  print_text("　■ [2]ＬＯＧのびゅあーに戻ります。　　\n");
  print_text("　■ [3]もう、おわりたいよーんです。 　 \n\n");
  set_color(36);
  print_text("　     [1]Yes   [2]NO  [3]END(MSDOS)  ?      \n");
  set_color(33);
  int answer = read_key();
  set_color(36);
  print_text("　                                       \n");
  // "2" has no test of its own: it goes on with the log, as does every key but "1" and "3".
  if (answer == '1' || answer == '3') {
    move_cursor(16, 0);
    print_text(answer == '1' ? " ■　 あらら、今日は収穫なかったの？\n" : " ■　とっとと、終わらせていただきます。\n");
    move_cursor(20, 0);
    print_text("   [enter]してね。\n");
    read_key();
    if (answer == '3') end_at_user_stop();
    // The log cannot be read after this, so the caller has to leave its loop without another
    // drawing.
    viewer.log.close();
    return ExitChoice::leave_viewer;
  }
  // Any other answer: on with the reads after the view shown before.
  clear_screen();
  return ExitChoice::go_on;
}

// The command a byte selects; every byte selects one (the rest screen when
// no other).
ViewerCommand command_for_byte(int byte) {
  const char key = static_cast<char>(byte);
  for (const CommandKeys& keys : command_table) {
    if (keys.direct_bytes.find(key) != std::string_view::npos || keys.second_bytes.find(key) != std::string_view::npos) {
      return keys.command;
    }
  }
  return ViewerCommand::rest_screen;
}

// The bytes that act at once, without waiting for a second byte: the
// direct bytes of the command table.
bool is_direct_key(int byte) {
  for (const CommandKeys& keys : command_table) {
    if (keys.direct_bytes.find(static_cast<char>(byte)) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

void show_log_end_notice(const ViewerState& viewer) {
  if (viewer.log_end_notice.empty()) return;
  move_cursor(21, 0);
  set_color(0);  // red on the screen's black, whatever background was set before
  set_color(31);
  print_text(viewer.log_end_notice);
  set_color(0);
}

void run_viewer_commands(ViewerState& viewer, DosTextFile& macro, ReplyTarget& reply) {
  clear_screen();
  show_title_line();
  viewer.log.rewind();
  viewer.current_page = 1;
  move_cursor(10, 30);
  set_color(36);
  print_text("(..)");
  show_log_end_notice(viewer);
  set_color(31);
  set_color(46);
  show_viewer_status(viewer, "★ふりだし");
  int pending_key = 0;
  viewer.scroll_lines = 0;

  for (;;) {
    // The key typed while a page is shown acts at once only when it is a
    // direct key of the command table; any other (a PC key's 0 byte, a
    // digit, a letter) is passed over and the key after it selects the
    // command, as the second byte of a PC key does.  The first key after
    // the start screen selects its command itself.
    int byte = is_direct_key(pending_key) ? pending_key : read_key();
    switch (command_for_byte(byte)) {
      case ViewerCommand::help: show_text_screen(viewer, show_key_help, ViewerCommand::help); break;
      case ViewerCommand::notice: show_text_screen(viewer, show_announcement, ViewerCommand::notice); break;
      case ViewerCommand::next_page: next_page(viewer); break;
      case ViewerCommand::mail_registration: mail_registration(viewer, macro, reply); break;
      case ViewerCommand::previous_page: previous_page(viewer, reply); break;
      case ViewerCommand::top: top(viewer); break;
      case ViewerCommand::jump_dialog: jump_dialog(viewer, reply); break;
      case ViewerCommand::memo_save: memo_save(viewer); break;
      case ViewerCommand::memo_clear: memo_clear(viewer); break;
      case ViewerCommand::reply_registration: reply_registration(viewer, macro, reply); break;
      case ViewerCommand::line_down: line_down(viewer); break;
      case ViewerCommand::line_up: line_up(viewer); break;
      case ViewerCommand::shell: shell(viewer); break;
      case ViewerCommand::rest_screen: rest_screen(viewer); break;
      case ViewerCommand::exit_menu:
        if (exit_menu(viewer) == ExitChoice::leave_viewer) return;
        break;
    }
    name_reply_file(reply);
    draw_page_and_write_reply_file(viewer, reply);
    reply.res_file_unregistered = true;
    pending_key = read_key();
  }
}
