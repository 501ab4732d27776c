// The texts of the program's screens, as the tests expect to see them
// (cp932 at run time, like every narrow literal of the build).
#pragma once

#include <cstdint>
#include <string>

namespace expected_screens {

// No line end here: title_line places the text and pads it on the left.
constexpr char title[] = "   ■ mizuku の　Niftyぽろ (..) ■                    msdos  [QZX48105]     ";
constexpr char version[] = "  [tobi482] mizuku.(..)                       ver.no.137      1995.12.26.  ";
// The sizes hold only when narrow literals are cp932, where a full-width character is two bytes
// and a half-width one is one, so bytes equal screen columns. A UTF-8 build stops here instead of
// giving wrong padding.
static_assert(sizeof title - 1 == 76);
static_assert(sizeof version - 1 == 75);

// Rows carry no line end; closing_box_text adds one to each.
constexpr const char* closing_box[] = {
    "+-------------------------------------+",
    "|   ■ mizuku の　Niftyぽろ (..) ■   |",
    "+-------------------------------------+",
    "|  新しく[Nifty.mac]が、でけちゃった。|",
    "|  ほんぢゃWTERMを起こしてみるか。    |",
    "|  [tobi482] (..)  msdos 1995.12.26.  |",
    "+-------------------------------------+",
};

struct IntroRow {
  std::int16_t color;
  const char* text;
};

// Rows 2 to 23 of the intro screen.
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

// The mail question (rows 4 to 12) and its answers (row 16).
constexpr char mail_intro[] = "  ■ これより[Nifty.mac]に MAIL 読みだし機能を組込みます。 \n";
// The line end belongs to the expected bytes, although the next cursor move makes it invisible on
// screen.
constexpr char mail_delete[] = "  ■ [1] MAILは読んだら削除します｡ \n";
constexpr char mail_keep[] = "  ■ [2] MAILは読んでも削除しない。\n";
constexpr char mail_stop[] = "  ■ [3] ほんなこたぁ、いいから終了(MSDOS)する。\n";
constexpr char mail_prompt[] = "           [1]yes [2]no  [3]END  ?";
// The three answers are meant as the argument of mail_answer_screen, which sets their row and
// colour.
constexpr char mail_answer_delete[] = "  ■ MAILは読んだら、消してしまうんだぁ～～～\n";
constexpr char mail_answer_keep[] = "  ■ MAILは読んでも消さずにまた見るんだぁ～～～\n";
constexpr char mail_answer_stop[] = "  ■ お上からの圧力に負けて、緊急停止いたします。（笑）\n";
constexpr char press_enter[] = "   [enter]してね。";

// The log-off question.
constexpr char logoff_head[] = " ■　Nifty を　ばいびぃ(AUTO-OFF)マクロを付加します";
// Written directly before logoff_prompt on row 7, so neither text may end its line.
constexpr char logoff_ask[] = "    OFFしますか？";
constexpr char logoff_prompt[] = "    [1]yes [2]no ?";

// The macro-file error screen.
constexpr char macro_error_first[] = "   げーん、良くわかんなぁ～～～い    ";
constexpr char macro_error_second[] = "     誰かおせ～～～てちょうだい。    ";
// The leading line end is needed because the cursor still stands at the end of row 6, after the
// last blank piece.
constexpr char macro_error_message[] = "\n ★MACRO FILE [ NIFTY.MAC  ] が発生しなかった\n";
// 37 is also the width of the blank rows in macro_error_screen; the two must change together.
static_assert(sizeof macro_error_first - 1 == 37);
static_assert(sizeof macro_error_second - 1 == 37);

// The console sequences, ESC being byte 27.
inline std::string at(int row, int column = 0) {
  // The default column is sent as an explicit 0, so at(1) is ESC [1;0H. Terminals take that as
  // column 1, but the tests compare bytes, so leaving the 0 out would not match.
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}
inline std::string color(int code) { return "\x1b[" + std::to_string(code) + "m"; }
// These are strings, not char arrays, so that sums such as mode_reset + clear compile.
inline const std::string clear = "\x1b[2J";
inline const std::string cursor_hidden = "\x1b[>5h";
inline const std::string cursor_shown = "\x1b[>5l";
inline const std::string mode_reset = "\x1b[>3l";

// Needs a text of at most 79 bytes: the subtraction is unsigned, and a longer text would wrap to a
// huge count and make the string constructor throw. The 76 bytes of title get 3 blanks, the 75 of
// version 4.
inline std::string right_aligned_79(const std::string& text) { return std::string(79 - text.size(), ' ') + text; }

// Ends with the colours reset and the cursor back on row 1, so whatever follows has to set its own
// position and colour.
inline std::string title_line() {
  return color(36) + color(44) + at(1) + right_aligned_79(title) + color(37) + color(0) + at(1);
}
inline std::string version_line() {
  return color(30) + color(46) + at(24) + right_aligned_79(version) + color(37) + color(0) + at(1);
}
// Contains no cursor moves: the box flows down from wherever the cursor stands.
inline std::string closing_box_text() {
  std::string box;
  for (const char* line : closing_box) box += std::string(line) + "\n";
  return box;
}

// What main writes up to the first key: its console set-up, then the intro.
inline std::string start_and_intro_screen() {
  // The reset and clear stand on both sides of cursor_hidden. The second clear shows nothing new,
  // yet it is part of the byte stream and must stay.
  std::string bytes = mode_reset + clear + cursor_hidden + mode_reset + clear;
  int row = 2;
  for (const IntroRow& intro_row : intro_rows) {
    // The colour is sent for each row, even when it equals the one before. That is also what ends
    // a heading's colour: after a row in 33, the next row's 0 resets it.
    bytes += color(intro_row.color) + at(row++) + right_aligned_79(intro_row.text);
  }
  // The version line comes before the title here, while the question screens send the title first.
  return bytes + version_line() + title_line();
}

inline std::string mail_question_screen() {
  // Only the second choice is coloured; the color(0) before mail_stop ends that, and the prompt on
  // row 12 inherits the plain state.
  return clear + title_line() + version_line() + color(0) + at(4) + mail_intro + at(6) + color(0) + mail_delete +
         at(8) + color(36) + mail_keep + at(10) + color(0) + mail_stop + at(12) + mail_prompt;
}

// After the mail key: the prompt blanked and the answer on row 16.
inline std::string mail_answer_screen(const char* answer) {
  // The 34 blanks are exactly the length of mail_prompt (11 blanks and 23 characters), so a longer
  // prompt needs more of them or its tail stays visible.
  return at(12) + std::string(34, ' ') + at(16) + color(33) + answer + at(20) + color(0) + press_enter;
}

inline std::string logoff_question_screen() {
  return clear + title_line() + version_line() + at(5) + color(36) + logoff_head + color(0) + at(7) + color(37) +
         logoff_ask + logoff_prompt;
}

inline std::string macro_error_screen() {
  std::string bytes = clear + title_line() + version_line() + color(0);
  const std::string blanks(37, ' ');
  const std::string pieces[] = {blanks, macro_error_first, blanks, macro_error_second, blanks};
  int row = 2;
  // Five pieces of equal width fill rows 2 to 6, the blank ones framing the two texts.
  for (const std::string& piece : pieces) bytes += at(row++) + piece;
  return bytes + macro_error_message;
}

}  // namespace expected_screens
