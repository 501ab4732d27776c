/*
 * Draws full-screen texts for the start of the program and for its endings. The intro clears the
 * console, prints a table of coloured rows and returns after a key. The failure screens draw their
 * message, then share one ending that waits for a key, restores the console and leaves with status
 * 1, so control does not come back to the caller. Three of them also share a head that places the
 * red lines and sets the colour of the message after it.
 */
#include "core/screens.h"

#include <string_view>

#include "core/banners.h"
#include "core/console.h"
#include "core/program_end.h"

namespace {

// One line of the intro with the colour it is drawn in; 0 is the normal colour.
struct IntroRow {
  std::int16_t color;
  const char* text;
};

// The position in this table decides the screen row: the 22 entries land on rows 2 to 23, so an
// added entry pushes the later ones down.
constexpr IntroRow intro_rows[] = {
    {0, " 【Niftyぽろ】  　                                                 (ﾌﾘｰｳｴｱ) "},
    {0, "    [1]Wtermで、NiftyをLOGする[Nifty.mac]を作成します。+-----【注意】------+"},
    {0, "    [2]MAIL を、MAIL-READ & MAIL-UPできます。          |未読LOGは500頁まで |"},
    {0, "    [3]ﾌｫｰﾗﾑを、２カ所-READ & RES できます。           |作成MACは1000行まで|"},
    {0, "    [4]ﾌｫｰﾗﾑの、掲示板と、ﾗｲﾌﾞﾗﾘを覗くだけはできます。 |tobi482基本のお約束|"},
    {0, "    [5]ﾌｫｰﾗﾑの、ﾗｲﾌﾞﾗﾘｰを doun & upはできません。      +-------------------+"},
    {33, " 【Nifty.macの作り方】 　                                                   "},
    {0, "    [1] tobi482 [enter]する。だけ。                 (読むlogが無い時)       "},
    {0, "    [2] tobi482 NIF0904.LOG [enter]するだけ。       (読むlogがある時)       "},
    {0, "    [3] tobi482 NIF0904.LOG mizuku [enter]するだけ。(検索文字mizukuがある時)"},
    {33, " 【Niftyへの接続方法】　　　　　　　　　　　　　　　　　　                 "},
    {0, "    [1] Wtermのｵｰﾄﾛｸﾞｲﾝ列のid & pasの後ろに[\\#nifty.mac]を加えてください。  "},
    {33, " 【Niftyでの前処置】                                                       "},
    {0, "    Niftyは、素人用でｴｷｽﾊﾟｰﾄﾓｰﾄﾞに対応していません。改頁制御はなしだよん。  "},
    {0, "    Niftyの会議室は、お好みの部屋の自分で登録を済ませておいてね。　         "},
    {0, "    Niftyは、見読をRC ALL しておいてください。ぶっちぎると大変でしゅ。(^^;  "},
    {0, "  　存在しないﾌｫｰﾗﾑと掲示板と架空のﾗｲﾌﾞﾗﾘｰでは、お役に立ちません。          "},
    {31, " 【特別注意事項】                                                          "},
    {0, "    TOBI482.EXE を 起動する度に　Nifty.mac & res & mail のデータは、　      "},
    {0, "    常に新規になります。前の作成分をアップする場合は起動しないでください。  "},
    {0, "    知らないと、レスを書いても書いても、アップできません。（笑）　　　　　　"},
    {31, " 【おわび】マクロが止まっても、あなたの機械が止まっても救済できません。    "},
};

// The common end of every error screen: a key, then status 1.
[[noreturn]] void wait_and_end() {
  // The key comes first, because the clear below wipes the message the user has to read.
  read_key();
  set_color(0);
  cursor_show();
  clear_screen();
  end_program(1);
}

// The cursor is placed once, so the lines must carry their own line feeds to move down from row
// 10. Colour 36 stays set for the message the caller prints next: after three red lines it stands
// on row 13.
void error_screen_head(std::initializer_list<const char*> red_lines) {
  clear_screen();
  show_title_line();
  show_version_line();
  move_cursor(10, 0);
  set_color(31);
  for (const char* line : red_lines) print_text(line);
  set_color(36);
}

}  // namespace

// Returns after the key without clearing the screen or resetting the colour, so the next screen
// has to do both.
void show_intro_screen() {
  console_mode_reset();
  clear_screen();
  std::int16_t row = 2;
  for (const IntroRow& intro_row : intro_rows) {
    set_color(intro_row.color);
    move_cursor(row++, 0);
    print_right_aligned(intro_row.text, 79);
  }
  show_version_line();
  show_title_line();
  read_key();
}

// Lays out its own screen in normal colours, without the red head of the other failures.
void fail_macro_create(const char* macro_file_name) {
  clear_screen();
  show_title_line();
  show_version_line();
  set_color(0);
  // Five pieces of 37 bytes, one on each of rows 2 to 6; the message then
  // stands on row 7.
  constexpr std::string_view blank_piece = "                                     ";
  constexpr std::string_view pieces[] = {blank_piece, "   げーん、良くわかんなぁ～～～い    ", blank_piece,
                                         "     誰かおせ～～～てちょうだい。    ", blank_piece};
  std::int16_t row = 2;
  for (std::string_view piece : pieces) {
    move_cursor(row++, 0);
    print_text(piece);
  }
  // The name as a field of ten held it: a blank after its nine bytes.
  print_format("\n ★MACRO FILE [ %s  ] が発生しなかった\n", macro_file_name);
  wait_and_end();
}

void fail_log_open(const char* log_file_name) {
  // The fourth, blank line moves the message down to row 14.
  error_screen_head({"  tobi482に、ぱらめーたとして渡して\n", "  頂いたフアィルをこの近くで発見で \n",
                     "  きずに路頭に迷いました。　　　　 \n", "  \n"});
  print_format("  ★LOG-file[ %s ]がありませんでした。\n", log_file_name);
  print_text("\n\n   [enter]\n");
  wait_and_end();
}

void fail_res_create(const char* res_file_name) {
  error_screen_head({"  tobi482は、内部処理で勝手に作る　\n", "      フアィルがありますが         \n",
                     "  作り方を忘れて路頭に迷いました。 \n"});
  print_format("  ★MAKE-file[ %s ]ができそこないました。\n", res_file_name);
  wait_and_end();
}

void fail_memo_create() {
  error_screen_head({" tobi482は、内部処理で勝手に作る　\n", " [memo.doc] フアィルがありますが  \n",
                     " 作り方を忘れて路頭に迷いました。 \n"});
  print_format("  ★MAKE-file[ %s ]ができそこないました。\n", "memo.doc");
  wait_and_end();
}

// Unlike the failure screens it waits for no key, as there is no message to read.
void end_at_user_stop() {
  clear_screen();
  cursor_show();
  set_color(0);
  end_program(1);
}
