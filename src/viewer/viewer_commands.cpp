#include "viewer/viewer_commands.h"

#include <cstdio>
#include <string>

#include "core/banners.h"
#include "core/console.h"
#include "core/decimal_text.h"
#include "core/program_state.h"
#include "core/screens.h"
#include "host/child_process.h"
#include "host/regular_file.h"
#include "reply/reply_dialog.h"
#include "viewer/location.h"
#include "log/log_reader.h"
#include "viewer/page_display.h"
#include "viewer/status_line.h"
#include "viewer/viewer_screens.h"
#include "viewer/viewer_state.h"

namespace {

struct CommandKeys {
  ViewerCommand command;
  std::string_view bytes;   // the bytes that select it
  std::string_view status;  // the status text written before the drawing
};

// As a PC keyboard sends them: the digits and a few characters stand for
// themselves; 3B to 44 follow a 0 byte for F1 to F10, 47 to 53 for the
// cursor and editing keys.
constexpr CommandKeys command_table[] = {
    {ViewerCommand::help, "\x0d" "1" "\x3b", "★よりみち中"},
    {ViewerCommand::notice, "2" "\x3c", "★謎だった"},
    {ViewerCommand::next_page, " 3" "\x3d\x4d\x51", "★すすんでる"},
    {ViewerCommand::mail_registration, "\x09" "4" "\x3e", "★MAILくん"},
    {ViewerCommand::previous_page, "5" "\x3f\x49\x4b", "★もどってる"},
    {ViewerCommand::top, "6" "\x40\x47", "★ふりだし"},
    {ViewerCommand::jump_dialog, "\x08" "7" "\x41", "★ダイレクト"},
    {ViewerCommand::memo_save, "8" "\x42\x52", "★MEMOした"},
    {ViewerCommand::memo_clear, "9" "\x43\x53", "★MEMO捨てた"},
    {ViewerCommand::reply_registration, "0" "\x44\x4f", "★resちゃん"},
    {ViewerCommand::line_down, "\x50", "［↓］"},
    {ViewerCommand::line_up, "\x48", "［↑］"},
    {ViewerCommand::shell, "*", "★遅かったね。"},
    {ViewerCommand::exit_menu, "\x1b" "Ee", ""},
};
constexpr std::string_view rest_status = "★ぐげっ！";
constexpr std::string_view direct_keys = "\x08\x09\x0d\x1b *Ee";
constexpr const char* memo_file_name = "memo.doc";
constexpr std::size_t location_copy_limit = 79;

std::string_view status_for(ViewerCommand command) {
  for (const CommandKeys& keys : command_table) {
    if (keys.command == command) return keys.status;
  }
  return rest_status;
}

void show_status(const ViewerState& viewer, ViewerCommand command) { show_viewer_status(viewer, status_for(command)); }

// Back to the start of the view on screen, so the next drawing shows the
// same reads again.
void return_to_view(ViewerState& viewer) { viewer.log.seek(viewer.view_start); }

// A recorded location passes through the tracking again, which restores the
// reply target of a conference page.
void track_recorded_location(ViewerState& viewer) {
  viewer.log_line.assign(viewer.page_locations[static_cast<std::size_t>(viewer.current_page)].view());
  viewer.log_line.cut(location_copy_limit);
  track_location(viewer.log_line.view(), viewer);
}

void next_page(ViewerState& viewer) {
  ++viewer.current_page;
  viewer.page_offsets[static_cast<std::size_t>(viewer.current_page)] = viewer.log.position();
  viewer.scroll_lines = 0;
  clear_screen();
  set_color(31);
  if (viewer.current_page > viewer.page_count) viewer.current_page = viewer.page_count;
  show_status(viewer, ViewerCommand::next_page);
}

void previous_page(ViewerState& viewer) {
  clear_screen();
  set_color(33);
  viewer.scroll_lines = 0;
  --viewer.current_page;
  if (viewer.current_page < 1) viewer.current_page = 1;
  viewer.log.seek(viewer.page_offsets[static_cast<std::size_t>(viewer.current_page)]);
  track_recorded_location(viewer);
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

void jump_dialog(ViewerState& viewer) {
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
  track_recorded_location(viewer);
  viewer.scroll_lines = 0;
  show_status(viewer, ViewerCommand::jump_dialog);
}

void line_down(ViewerState& viewer) {
  clear_screen();
  set_color(31);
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
// one that could not be made, not passed over in silence.
void close_memo(std::FILE* memo) {
  bool written = std::ferror(memo) == 0;
  bool closed = std::fclose(memo) == 0;
  if (!written || !closed) fail_memo_create();
}

void memo_save(ViewerState& viewer) {
  clear_screen();
  set_color(36);
  return_to_view(viewer);
  std::FILE* memo = open_regular_stream(memo_file_name, FileUse::append);
  if (!memo) fail_memo_create();
  for (int read = 0; read < reads_per_page; ++read) {
    viewer.quote_line.assign(viewer.log.read());
    if (!viewer.quote_line.empty()) write_dos_text(memo, viewer.quote_line.view());
  }
  close_memo(memo);
  return_to_view(viewer);
  show_status(viewer, ViewerCommand::memo_save);
}

void memo_clear(ViewerState& viewer) {
  clear_screen();
  set_color(0);
  std::FILE* memo = open_regular_stream(memo_file_name, FileUse::create);
  if (!memo) fail_memo_create();
  close_memo(memo);
  return_to_view(viewer);
  show_status(viewer, ViewerCommand::memo_clear);
}

void reply_registration(ViewerState& viewer) {
  ask_reply_number();
  clear_screen();
  set_color(31);
  cursor_show();
  run_reply_dialog(viewer.current_page_location());
  return_to_view(viewer);
  clear_screen();
  cursor_hide();
  show_status(viewer, ViewerCommand::reply_registration);
}

void mail_registration(ViewerState& viewer) {
  state.reply_forum.assign("MAIL");
  clear_screen();
  set_color(31);
  zero_numbers_of_a_mail_target();
  show_reply_panel(viewer.current_page_location());
  ask_mail_recipient("\n--[!]で終了---[?]-->");
  if (state.mail_to_id[0] != '!') {
    cursor_show();
    run_reply_dialog(viewer.current_page_location());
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
  if (answer == '1' || answer == '3') {
    move_cursor(16, 0);
    print_text(answer == '1' ? " ■　 あらら、今日は収穫なかったの？\n" : " ■　とっとと、終わらせていただきます。\n");
    move_cursor(20, 0);
    print_text("   [enter]してね。\n");
    read_key();
    if (answer == '3') end_at_user_stop();
    viewer.log.close();
    return ExitChoice::leave_viewer;
  }
  // Any other answer: on with the reads after the view shown before.
  clear_screen();
  return ExitChoice::go_on;
}

}  // namespace

ViewerCommand command_for_byte(int byte) {
  for (const CommandKeys& keys : command_table) {
    if (keys.bytes.find(static_cast<char>(byte)) != std::string_view::npos) return keys.command;
  }
  return ViewerCommand::rest_screen;
}

bool is_direct_key(int byte) {
  return direct_keys.find(static_cast<char>(byte)) != std::string_view::npos;
}

void run_viewer_commands(ViewerState& viewer) {
  clear_screen();
  show_title_line();
  viewer.log.rewind();
  viewer.current_page = 1;
  move_cursor(10, 30);
  set_color(36);
  print_text("(..)");
  set_color(31);
  set_color(46);
  show_viewer_status(viewer, "★ふりだし");
  int pending_key = 0;
  viewer.scroll_lines = 0;
  bool page_drawn = false;

  for (;;) {
    int byte = is_direct_key(pending_key) ? pending_key : read_key();
    switch (command_for_byte(byte)) {
      case ViewerCommand::help: show_text_screen(viewer, show_key_help, ViewerCommand::help); break;
      case ViewerCommand::notice: show_text_screen(viewer, show_announcement, ViewerCommand::notice); break;
      case ViewerCommand::next_page: next_page(viewer); break;
      case ViewerCommand::mail_registration: mail_registration(viewer); break;
      case ViewerCommand::previous_page: previous_page(viewer); break;
      case ViewerCommand::top: top(viewer); break;
      case ViewerCommand::jump_dialog: jump_dialog(viewer); break;
      case ViewerCommand::memo_save: memo_save(viewer); break;
      case ViewerCommand::memo_clear: memo_clear(viewer); break;
      case ViewerCommand::reply_registration: reply_registration(viewer); break;
      case ViewerCommand::line_down: line_down(viewer); break;
      case ViewerCommand::line_up: line_up(viewer); break;
      case ViewerCommand::shell: shell(viewer); break;
      case ViewerCommand::rest_screen: rest_screen(viewer); break;
      case ViewerCommand::exit_menu:
        if (exit_menu(viewer) == ExitChoice::leave_viewer) {
          // Left before any page was drawn: no reply file was made, and the
          // name still held is none of ours, so nothing is to be deleted.
          if (!page_drawn) state.res_file_pending = 0;
          return;
        }
        break;
    }
    render_page(viewer);
    page_drawn = true;
    pending_key = read_key();
  }
}
