#include "reply/reply_dialog.h"

#include <cstring>
#include <string_view>

#include "core/banners.h"
#include "core/console.h"
#include "host/decimal_text.h"
#include "core/screen_text.h"
#include "reply/editor_session.h"
#include "reply/reply_target.h"
#include "reply/up_sections.h"

namespace {

// The steps of the dialog.  run_editor edits the reply file or memo.doc.
enum class ReplyDialogState {
  edit_menu,
  editor_name_entry,
  run_editor,
  after_edit_menu,
  title_step,
  forum_form,
  mail_form,
  confirm_menu,
  finished,
};

// A value between two fixed texts, as "%s" prints it (up to a NUL byte).  The
// forum word and the location come from the capture log: their control
// bytes are shown, never sent to the terminal.
void print_log_value(std::string_view before, const char* value, std::string_view after) {
  print_text(before);
  print_log_text(value);
  print_text(after);
}

// The panel on the right: "■RES  [ value ]" and the like from column 50,
// every value from column 59.  An answer draws its entry again over the one
// drawn with the old value; a shorter value would leave that one's end
// standing ("■RES  [ 0 ]2 ]"), so the old value's field, with its " ]", is
// blanked first, in the colours of the new one.
constexpr std::int16_t panel_column = 50;
constexpr std::int16_t panel_value_column = 59;

// Going from 12 to 0, the old width 2 exceeds 1, so four columns from 59 are blanked, enough for
// "12 ]", and the cursor returns to column 50 for the caller's print. With an equal or longer new
// value it returns without touching the cursor, so callers must already have put it at column 50
// of the row and set the colour.
void blank_longer_panel_value(std::int16_t row, std::size_t old_width, std::size_t new_width) {
  if (old_width <= new_width) return;
  move_cursor(row, panel_value_column);
  print_blanks(static_cast<int>(old_width + 2));
  move_cursor(row, panel_column);
}

// The widths the panel shows a value in: as "%s" and decimal() write it, and
// a text from the capture log as print_log_text does.
std::size_t printed_width(const char* text) { return std::strlen(text); }
std::size_t printed_width(std::int16_t number) { return decimal(number).size(); }
std::size_t shown_log_width(const char* text) { return shown_log_text_length(text); }

using EditorName = FixedText<20>;

constexpr std::string_view initial_editor_name = "vz";
constexpr std::string_view memo_file_name = "memo.doc";
constexpr std::string_view default_forum = "FGALEL";
constexpr std::int16_t suggested_reply_number = 137;

// The kana bytes each menu takes for its keys.
constexpr char edit_menu_kana[] = {static_cast<char>(kana::one), static_cast<char>(kana::three),
                                   static_cast<char>(kana::e)};
constexpr char after_edit_menu_kana[] = {static_cast<char>(kana::one), static_cast<char>(kana::two)};
constexpr char confirm_menu_kana[] = {static_cast<char>(kana::one), static_cast<char>(kana::two),
                                      static_cast<char>(kana::three)};

// The menus switch on ASCII characters, so a kana key has to be converted before it gets there. A
// key that matches no case falls to the menu's default, which ends the dialog.
int read_menu_key(std::string_view kana_keys) { return convert_kana_key(read_key(), kana_keys); }

// What one run of the dialog works on: the target and the macro file it is
// registered into, and its own, the editor's name, which lasts only this run.
struct ReplyDialog {
  ReplyTarget& target;
  DosTextFile& macro;
  std::string_view page_location;  // the recorded location of the page the dialog started from
  EditorName editor_name{initial_editor_name};
  bool editing_memo = false;
};

ReplyDialogState edit_menu(ReplyDialog& dialog) {
  zero_mail_numbers_and_show_reply_panel(dialog.target, dialog.page_location);
  move_cursor(8, 0);
  set_color(36);
  print_format(" ◇[1] 編集　RES/MAIL[ %s ]する。\n", dialog.target.res_file_name.c_str());
  move_cursor(9, 0);
  set_color(37);
  print_text(" ◇[3] 編集　MEMO    [ memo.doc ]する。\n");
  move_cursor(10, 0);
  set_color(37);
  print_text(" ◇[0] 中止　STOP　　[cancel]する。\n");
  move_cursor(12, 0);
  set_color(37);
  print_format(" ◇[E] ｴﾃﾞｨﾀ 変更    [ %s ]を変更。\n", dialog.editor_name.c_str());
  move_cursor(15, 0);
  set_color(31);
  print_text("   [1]res [3]memo [0]stop  [E]dit ?");
  int key = read_menu_key({edit_menu_kana, sizeof edit_menu_kana});
  move_cursor(15, 0);
  print_blanks(35);
  set_color(0);
  switch (key) {
    case '1':
      dialog.editing_memo = false;
      return ReplyDialogState::run_editor;
    case '3':
      dialog.editing_memo = true;
      return ReplyDialogState::run_editor;
    case 'e':
    case 'E':
      return ReplyDialogState::editor_name_entry;
    default:
      return ReplyDialogState::finished;
  }
}

// Going back to edit_menu repaints the whole screen, which both removes this question and shows
// the new name in the menu.
ReplyDialogState editor_name_entry(ReplyDialog& dialog) {
  move_cursor(15, 0);
  set_color(33);
  print_format("  ★現在のｴﾃﾞｨﾀ名は [%s]です。\n", dialog.editor_name.c_str());
  move_cursor(16, 0);
  set_color(33);
  print_text("  　　 ---? >");
  read_word(dialog.editor_name);
  return ReplyDialogState::edit_menu;
}

ReplyDialogState run_editor_step(const ReplyDialog& dialog) {
  std::string_view file_name = dialog.editing_memo ? memo_file_name : dialog.target.res_file_name.view();
  move_cursor(18, 0);
  set_color(36);
  print_text("  エディター起動します。\n");
  run_editor(dialog.editor_name.view(), file_name);
  return dialog.editing_memo ? ReplyDialogState::finished : ReplyDialogState::after_edit_menu;
}

ReplyDialogState after_edit_menu(ReplyDialog& dialog) {
  zero_mail_numbers_and_show_reply_panel(dialog.target, dialog.page_location);
  move_cursor(8, 0);
  set_color(36);
  print_text(" ■ [1]編集完了 ok-----UP-MACRO(^o^)\n");
  move_cursor(9, 0);
  set_color(37);
  print_text(" ■ [2]編集訂正 not----またえでぃた(^^;\n");
  move_cursor(10, 0);
  set_color(37);
  print_text(" ■ [0]編集中止 stop---しくしく(;_;)\n");
  move_cursor(12, 0);
  print_text("        [1]ok  [2]not [3]stop ?");
  int key = read_menu_key({after_edit_menu_kana, sizeof after_edit_menu_kana});
  move_cursor(12, 0);
  print_blanks(34);
  switch (key) {
    case '1':
      return dialog.target.is_mail() ? ReplyDialogState::mail_form : ReplyDialogState::title_step;
    case '2':  // the reply file again: only it leads here
      return ReplyDialogState::run_editor;
    default:
      return ReplyDialogState::finished;
  }
}

// The title question, offering `offered` as the title, then the title on
// the panel.  `label` is the question's number on the form.
void ask_title(ReplyTarget& target, std::int16_t row, const char* label, std::string_view offered) {
  target.reply_title.assign(offered);
  move_cursor(row, 5);
  set_color(36);
  print_format("[%s] 発言題名[ %s ]", label, target.reply_title.c_str());
  print_format("\n---[%s]-->", target.reply_title.c_str());
  read_word(target.reply_title);
}

void show_title_on_panel(const ReplyTarget& target) {
  move_cursor(18, 50);
  set_color(36);
  print_format("■title[ %s ]\n", target.reply_title.c_str());
  set_color(0);
}

// A new message needs a title; a comment goes under the title it answers.
ReplyDialogState title_step(ReplyDialog& dialog) {
  ReplyTarget& target = dialog.target;
  if (target.reply_to_number == 0) ask_title(target, 20, "4", "resだよん");
  // The whole panel is drawn again right after: the title's row needs no
  // blanking.
  show_title_on_panel(target);
  zero_mail_numbers_and_show_reply_panel(target, dialog.page_location);
  return ReplyDialogState::confirm_menu;
}

ReplyDialogState forum_form(ReplyDialog& dialog) {
  ReplyTarget& target = dialog.target;
  target.mail_to_id.assign("(..)");
  zero_mail_numbers_and_show_reply_panel(target, dialog.page_location);

  move_cursor(8, 0);
  set_color(36);
  print_log_value("[1] ﾌｫｰﾗﾑ 先　[ ", target.reply_forum.c_str(), " ] など [MAIL]も可");
  print_log_value("\n---[", target.reply_forum.c_str(), "]-->");
  std::size_t old_forum_width = shown_log_width(target.reply_forum.c_str());
  read_word(target.reply_forum);
  if (target.reply_forum.empty()) read_line(target.reply_forum);
  ascii_upper(target.reply_forum);
  if (target.reply_forum.empty()) target.reply_forum.assign(default_forum);
  move_cursor(8, 50);
  set_color(36);
  blank_longer_panel_value(8, old_forum_width, shown_log_width(target.reply_forum.c_str()));
  print_log_value("■GO   [ ", target.reply_forum.c_str(), " ]\n");
  set_color(0);
  if (target.is_mail()) return ReplyDialogState::mail_form;

  move_cursor(12, 0);
  set_color(36);
  print_format("[2] 会議室(MES)の番号[ %s ]", decimal(target.conference_number).c_str());
  print_text("\n------[?]-->");
  std::size_t old_conference_width = printed_width(target.conference_number);
  read_number(target.conference_number);
  move_cursor(12, 50);
  set_color(36);
  blank_longer_panel_value(12, old_conference_width, printed_width(target.conference_number));
  print_format("■MES  [ %s ]\n", decimal(target.conference_number).c_str());
  set_color(0);

  move_cursor(16, 0);
  set_color(36);
  print_format("[3] (res)の番号　[ %s ]", decimal(target.reply_to_number).c_str());
  move_cursor(17, 0);
  set_color(37);
  print_text("  　新規は[0ｾﾞﾛ]、ｺﾒﾝﾄは[数字]");
  print_text("\n------[?]-->");
  std::size_t old_reply_width = printed_width(target.reply_to_number);
  read_number(target.reply_to_number, 5);
  move_cursor(14, 50);
  set_color(36);
  blank_longer_panel_value(14, old_reply_width, printed_width(target.reply_to_number));
  print_format("■RES  [ %s ]\n", decimal(target.reply_to_number).c_str());
  set_color(0);
  return ReplyDialogState::title_step;
}

}  // namespace

void ask_mail_recipient(ReplyTarget& target, std::string_view prompt_end) {
  move_cursor(8, 5);
  set_color(36);
  print_format("[1] MAIL送付先 id [ %s ]", target.mail_to_id.c_str());
  print_text(prompt_end);
  std::size_t old_id_width = printed_width(target.mail_to_id.c_str());
  read_word(target.mail_to_id);
  ascii_upper(target.mail_to_id);
  move_cursor(16, 50);
  set_color(36);
  blank_longer_panel_value(16, old_id_width, printed_width(target.mail_to_id.c_str()));
  print_format("■id   [ %s ]\n", target.mail_to_id.c_str());
  set_color(0);
}

namespace {

ReplyDialogState mail_form(ReplyDialog& dialog) {
  ReplyTarget& target = dialog.target;
  zero_mail_numbers_and_show_reply_panel(target, dialog.page_location);

  ask_mail_recipient(target, "\n------[?]-->");

  ask_title(target, 12, "2", "MAILだよん");
  show_title_on_panel(target);

  zero_mail_numbers_and_show_reply_panel(target, dialog.page_location);
  return ReplyDialogState::confirm_menu;
}

// The section appended to the macro file; the next registration gets the
// next number, and the reply file, now the macro's, is no longer the
// viewer's to delete.
void register_reply(DosTextFile& macro, ReplyTarget& target) {
  if (target.is_mail()) {
    write_mail_up_section(macro, target);
  } else {
    write_res_up_section(macro, target);
  }
  target.up_sequence = static_cast<std::int16_t>(target.up_sequence + 1);
  target.res_file_unregistered = false;
}

ReplyDialogState confirm_menu(ReplyDialog& dialog) {
  ReplyTarget& target = dialog.target;
  move_cursor(14, 0);
  set_color(37);
  print_text(" ■ [1]登録完了   ok 　up-MACRO(^o^)\n");
  move_cursor(15, 0);
  set_color(36);
  print_text(" ■ [2]RES 先変更 not  ちょっと(^^;\n");
  move_cursor(16, 0);
  set_color(36);
  print_text(" ■ [3]mail先変更 not  ちょっと(^^;\n");
  move_cursor(17, 0);
  set_color(37);
  print_text(" ■ [0]中止       stop　いらん(-.-)\n");
  move_cursor(19, 0);
  print_text("   [1]ok  [2]res [3]nail [0]stop ?");
  int key = read_menu_key({confirm_menu_kana, sizeof confirm_menu_kana});
  move_cursor(19, 0);
  print_blanks(35);
  switch (key) {
    case '1':
      register_reply(dialog.macro, target);
      return ReplyDialogState::finished;
    case '2':
      if (target.is_mail()) target.reply_forum.assign(default_forum);
      return ReplyDialogState::forum_form;
    case '3':
      return target.is_mail() ? ReplyDialogState::mail_form : ReplyDialogState::forum_form;
    default:
      return ReplyDialogState::finished;
  }
}

}  // namespace

void ask_reply_number(ReplyTarget& target) {
  move_cursor(24, 0);
  set_color(30);
  set_color(47);
  target.reply_to_number = suggested_reply_number;
  print_format("■ tobi482 ■ 新規は[0ｾﾞﾛ] ｺﾒﾝﾄは[%s数字] MAILは[0ｾﾞﾛ]を入力->", decimal(target.reply_to_number).c_str());
  set_color(0);
  read_number(target.reply_to_number, 5);
  set_color(0);
}

void zero_mail_numbers_and_show_reply_panel(ReplyTarget& target, std::string_view page_location) {
  const bool mail = target.is_mail();
  if (mail) {
    target.conference_number = 0;
    target.reply_to_number = 0;
  }
  clear_screen();
  show_version_line();
  show_title_line();

  move_cursor(4, 0);
  set_color(36);
  print_log_text(page_location.substr(0, page_location.find('\0')));
  move_cursor(6, 50);
  set_color(33);
  print_format("■ edit[ %s  ]\n", mail ? "メールアップ" : "会議室の返事");
  move_cursor(8, 50);
  set_color(33);
  print_log_value("■GO   [ ", target.reply_forum.c_str(), " ]\n");
  move_cursor(10, 50);
  set_color(0);
  print_format("■FILE [ %s ]\n", target.res_file_name.c_str());
  if (!mail) {
    move_cursor(12, 50);
    set_color(0);
    print_format("■MES  [ %s ]\n", decimal(target.conference_number).c_str());
    move_cursor(14, 50);
    set_color(0);
    print_format("■RES  [ %s ]\n", decimal(target.reply_to_number).c_str());
  } else {
    move_cursor(16, 50);
    set_color(0);
    print_format("■id   [ %s ]\n", target.mail_to_id.c_str());
  }
  move_cursor(18, 50);
  set_color(33);
  print_format("■title[ %s ]\n", target.reply_title.c_str());
}

void run_reply_dialog(DosTextFile& macro, ReplyTarget& target, std::string_view page_location) {
  ReplyDialog dialog{target, macro, page_location};
  ReplyDialogState step = ReplyDialogState::edit_menu;
  while (step != ReplyDialogState::finished) {
    switch (step) {
      case ReplyDialogState::edit_menu: step = edit_menu(dialog); break;
      case ReplyDialogState::editor_name_entry: step = editor_name_entry(dialog); break;
      case ReplyDialogState::run_editor: step = run_editor_step(dialog); break;
      case ReplyDialogState::after_edit_menu: step = after_edit_menu(dialog); break;
      case ReplyDialogState::title_step: step = title_step(dialog); break;
      case ReplyDialogState::forum_form: step = forum_form(dialog); break;
      case ReplyDialogState::mail_form: step = mail_form(dialog); break;
      case ReplyDialogState::confirm_menu: step = confirm_menu(dialog); break;
      case ReplyDialogState::finished: break;
    }
  }
}
