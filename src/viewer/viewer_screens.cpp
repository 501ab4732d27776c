/*
 * Draws text that stands outside the log's pages: two full screens built from constants and one
 * line taken from the viewer's state. The full screens run the same course: clear, title and
 * version lines, text from row 3, a wait for a key, clear again. They don't bring back what was on
 * screen before, so the caller has to draw its view anew. The single line neither clears nor
 * waits, and is laid over whatever screen is already there.
 */
#include "viewer/viewer_screens.h"

#include <string>
#include <string_view>

#include "core/banners.h"
#include "core/console.h"

namespace {

// One printed row and the colour set just before it; 0 also resets what earlier rows set.
struct HelpRow {
  std::int16_t color;
  std::string_view text;
};

// Nothing ties these texts to the command table that maps the keys, so a changed key must be
// changed here by hand. The 19 rows fill rows 3 to 21.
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

}  // namespace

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
  // The key only ends the wait: its value is dropped and selects no command.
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
  // Follows the greeting on row 3, so its 17 lines take rows 4 to 20.
  print_text(notice_text);
  set_color(0);
  read_key();
  clear_screen();
}

void show_log_end_notice(const ViewerState& viewer) {
  // With no notice, cursor and colours stay as the caller set them.
  if (viewer.log_end_notice.empty()) return;
  move_cursor(21, 0);
  set_color(0);  // red on the screen's black, whatever background was set before
  set_color(31);
  print_text(viewer.log_end_notice);
  set_color(0);
}
