#include "forum/forum_sections.h"

#include <cstdint>
#include <string_view>

#include "core/banners.h"
#include "core/console.h"
#include "core/fixed_text.h"
#include "forum/forum_library_table.h"
#include "text/cp932.h"
#include "host/decimal_text.h"
#include "macro/macro_file.h"

namespace {

// The forum questions: for forum number 1 and then 2, whether a forum is
// read, which one, which of its blocks, which library rooms, and (forum
// number 2 only) whether the day's charges are shown.  Each question draws
// its own part of the one screen of a forum number and returns the answer,
// and the section is written from the answers as they come.

using ForumName = FixedText<40>;

enum class NameEntry { confirmed, stop };
// The two places on the right half of the screen that the room questions
// take in turn.
enum class RoomSlot { upper, lower };

RoomSlot other_slot(RoomSlot slot) { return slot == RoomSlot::upper ? RoomSlot::lower : RoomSlot::upper; }

// The blocks of a forum that a yes/no question each chooses.
enum class ForumBlock { conference, board, library, charges };

constexpr std::string_view default_forum_name = "FGALEL";

// The kana key ﾇ stands for "1" at the block questions only.
constexpr char block_kana_keys[] = {static_cast<char>(kana::one)};

bool block_answer_is_yes(int key) {
  return convert_kana_key(key, std::string_view(block_kana_keys, sizeof block_kana_keys)) == '1';
}

void say_no(std::string_view no_text) {
  set_color(31);
  print_text(no_text);
  set_color(0);
}

struct RoomSlotPlace {
  std::int16_t question_row;
  std::int16_t prompt_row;
  std::string_view mark;     // blanks the prompt, points at the other slot
  std::string_view no_text;
};

constexpr std::int16_t right_half = 44;

const RoomSlotPlace& place_of(RoomSlot slot) {
  static const RoomSlotPlace upper{11, 12, "                   [↓]       ", "なしね。"};
  static const RoomSlotPlace lower{15, 16, "                   ［↑］      ", "なしね。\n"};
  return slot == RoomSlot::upper ? upper : lower;
}

// Clears the screen for the forum number and asks whether it is read.
bool ask_forum_read(int forum_number) {
  clear_screen();
  show_title_line();
  show_version_line();
  cursor_show();
  move_cursor(3, 0);
  set_color(37);
  print_text("■ これより[Nifty.mac]に ﾌｫ-ﾗﾑ 読みだし機能を組込みます。 \n");
  print_text("\n");
  move_cursor(5, 0);
  set_color(36);
  print_format("■ READ フォーラム NO.[ %s ] ■\n", decimal(forum_number).c_str());
  move_cursor(20, 10);
  print_text("[enter]だす。\n");
  read_key();
  move_cursor(20, 10);
  print_blanks(18);
  print_text("\n");

  move_cursor(7, 0);
  set_color(0);
  print_format("◇ no.%s ﾌｫｰﾗﾑ read ？ \n", decimal(forum_number).c_str());
  print_text("         [1]yes [2]no ?");
  int key = read_key();
  move_cursor(8, 0);
  set_color(0);
  print_blanks(24);
  if (block_answer_is_yes(key)) return true;
  say_no("なしね。\n");
  return false;
}

// The GO name, asked until it is confirmed or the user stops; `go_name`
// holds the last name typed.
NameEntry ask_forum_name(ForumName& go_name) {
  for (;;) {
    go_name.assign(default_forum_name);
    move_cursor(8, 0);
    set_color(36);
    print_format("◇　GOｺﾏﾝﾄﾞ[%s] \n", go_name.c_str());
    set_color(0);
    move_cursor(9, 0);
    set_color(37);
    print_text("   FGALWT  FGALEL FGUI   FGALGL FASCII \n");
    move_cursor(10, 0);
    set_color(37);
    print_text("   FGALISM FWINF  FWINMM FGALAM \n");
    move_cursor(11, 0);
    set_color(33);
    print_text("         [name] ?");
    // A name longer than the field is cut to what the field holds.
    read_word(go_name);
    ascii_upper(go_name);
    move_cursor(11, 0);
    set_color(36);
    print_blanks(25);
    print_text("\n");
    move_cursor(12, 0);
    set_color(36);
    print_format("◆ [ %s ]でok？\n", go_name.c_str());
    move_cursor(13, 0);
    set_color(37);
    print_text("    [1]ok [2]no [3]stop\n");

    int key = read_key();
    if (key == '3') {
      move_cursor(13, 0);
      set_color(36);
      print_blanks(21);
      print_text("\n");
      move_cursor(14, 0);
      set_color(37);
      print_format("[%s]は嫌われちゃった。\n", go_name.c_str());
      return NameEntry::stop;
    }
    if (key == '1') {
      move_cursor(14, 0);
      set_color(31);
      print_format("■ %s を見るんだってねぇ■\n", go_name.c_str());
      set_color(0);
      return NameEntry::confirmed;
    }
    say_no("ぴきっ。\n");
  }
}

// The four yes/no questions about a forum's blocks, each drawn in its own
// place of the screen: the question, the prompt under it, which is blanked
// when answered, and "なしね。" in its place for no.  The conference
// question alone places the cursor before it sets the colour (but for its
// "なしね。").
struct BlockQuestion {
  std::int16_t question_row;
  std::int16_t column;
  std::string_view question;
  std::int16_t prompt_colour;
  std::string_view prompt;
  int prompt_blanks;
  std::string_view no_text;
  bool moves_before_colour;
};

constexpr BlockQuestion block_questions[] = {
    {16, 0, "◆ 電子会議をread ？\n", 36, "        [1]yes [2]no ?\n", 22, "なしね。", true},
    {18, 0, "◆ 掲示板をﾀｲﾄﾙread？ \n", 37, "     [1]yes [2]no ?", 23, "なしね。", false},
    {20, 0, "◆ ﾗｲﾌﾞﾗﾘをﾀｲﾄﾙ-read  ？\n", 36, "     [1]yes [2]no ?", 23, "なしね。\n", false},
    {20, right_half, "◆ 接続料金を表示 ？\n", 36, "     [1]yes [2]no ?", 20, "なしね。\n", false},
};

void place(const BlockQuestion& question, std::int16_t row, std::int16_t colour) {
  if (question.moves_before_colour) {
    move_cursor(row, question.column);
    set_color(colour);
  } else {
    set_color(colour);
    move_cursor(row, question.column);
  }
}

// The board is "no" without a question for a forum that has no board.
bool ask_block(ForumBlock block, std::string_view forum_name) {
  if (block == ForumBlock::board && is_boardless_forum(forum_name)) {
    set_color(36);
    move_cursor(18, 0);
    print_text("◆ 掲示板がないの\n");
    return false;
  }
  const BlockQuestion& question = block_questions[static_cast<int>(block)];
  const std::int16_t prompt_row = static_cast<std::int16_t>(question.question_row + 1);
  place(question, question.question_row, 36);
  print_text(question.question);
  place(question, prompt_row, question.prompt_colour);
  print_text(question.prompt);
  int key = read_key();
  place(question, prompt_row, 36);
  print_blanks(question.prompt_blanks);
  print_text("\n");
  if (block_answer_is_yes(key)) return true;
  set_color(31);
  move_cursor(prompt_row, question.column);
  print_text(question.no_text);
  set_color(0);
  return false;
}

// The number of library rooms of the forum to go through; negative means
// none.
std::int16_t ask_room_count(std::string_view forum_name) {
  const std::int16_t default_count = forum_library_entry(forum_name).room_count;
  std::int16_t room_count = default_count;
  set_color(36);
  move_cursor(5, right_half);
  print_text("★ﾗｲﾌﾞﾗﾘ区分の部屋数？\n");
  set_color(37);
  move_cursor(7, right_half);
  const DecimalText default_text = decimal(default_count);
  print_format("  分類が%s個あれば%sを入れる。\n", default_text.c_str(), default_text.c_str());
  set_color(37);
  move_cursor(8, right_half);
  print_format("          [1]～[%s]?", default_text.c_str());
  read_number(room_count, 2);
  if (room_count == 0 || room_count > max_library_rooms) room_count = 1;
  set_color(33);
  move_cursor(9, right_half);
  print_format(" ﾗｲﾌﾞﾗﾘ区分の部屋数は[%s]。    ", decimal(room_count).c_str());
  set_color(33);
  move_cursor(8, right_half);
  print_blanks(31);
  return room_count;
}

bool ask_room(int room, RoomSlot slot) {
  const RoomSlotPlace& place = place_of(slot);
  set_color(36);
  move_cursor(place.question_row, right_half);
  print_format("◆ ﾗｲﾌﾞﾗﾘ no.[ %s ]ﾀｲﾄﾙread？", decimal(room).c_str());
  set_color(36);
  move_cursor(place.prompt_row, right_half);
  print_text("          [1]yes  [2]no ?");
  int key = read_key();
  set_color(31);
  move_cursor(place.prompt_row, right_half);
  print_text(place.mark);
  if (key == '1') return true;
  set_color(31);
  move_cursor(place.prompt_row, right_half);
  print_text(place.no_text);
  set_color(0);
  return false;
}

// The pieces of a forum section, in the order they are written.  {forum} is
// the GO name; {label} the stem of the section's labels: the label prefix
// and the forum digit, so that the labels of the two forum numbers, and
// those of the other sections, never clash; {room} a library room's number.

// The way into the forum, past its notices.  Its fifth line has no line feed:
// in the file it and the next are one line.
constexpr std::string_view forum_entry[] = {
    "     PRINTCR(\"■■■　{forum}  だよーん (..) ■■■\")\n",
    "     SEND(\"GO {forum}\\R\")\n",
    "{label}0:\n",
    "     SWITCH\n",
    "        CASE(\"続き (改行で表示　E:終了)\")",
    "            WAIT(\"＞\")\n",
    "            SEND(\"\\R\")\n",
    "            GOTO({label}0)\n",
    "        CASE(\":お知らせ\")\n",
    "            WAIT(\"E:終了\")\n",
    "            WAIT(\"＞\")\n",
    "            GOTO({label}1)\n",
    "        END\n",
    "            GOTO({label}0)\n",
    "{label}1:\n",
};
// The conferences: every new message of every room.
constexpr std::string_view forum_conference[] = {
    "#mcrset1[line 15]#\n",
    "     SEND(\"3\\R\")\n",
    "     PRINTCR(\"■■■  電子会議見に行くよーん (..)■■■\")\n",
    "{label}2:\n",
    "     SWITCH\n",
    "#    ###[ line.20 ]###\n",
    "        CASE(\"番号 (改行で次頁)\")\n",
    "            WAIT(\"＞\")\n",
    "            SEND(\"\\R\")\n",
    "        CASE(\"◆番号又はコマンドを入力して下さい◆\")\n",
    "            WAIT(\"\\010＞\")\n",
    "              GOTO({label}3)\n",
    "        CASE(\"\\010＞\")\n",
    "              GOTO({label}3)\n",
    "     END\n",
    "#    ###[ line.30 ]###\n",
    "             GOTO({label}2)\n",
    "{label}3:\n",
    "     SEND(\"MRE ROOM:ALL MODE:NEW \\R\")\n",
    "{label}4:\n",
    "     SWITCH\n",
    "        CASE(\"番号 (改行で次頁)\")\n",
    "            WAIT(\"\\010＞\")\n",
    "            SEND(\"\\R\")\n",
    "        CASE(\"◆番号又はコマンドを入力して下さい◆\")\n",
    "#    ###[ line.40 ]###\n",
    "            WAIT(\"\\010＞\")\n",
    "             GOTO({label}5)\n",
    "        CASE(\"◆現在未読の発言はありません◆\")\n",
    "            WAIT(\"\\010＞\")\n",
    "            SEND(\"E\\R\")\n",
    "             GOTO({label}5)\n",
    "        CASE(\"電子会議 (1:発\")\n",
    "            WAIT(\"\\010＞\")\n",
    "            SEND(\"E\\R\")\n",
    "#    ###[ line.50 ]###\n",
    "             GOTO({label}5)\n",
    "        CASE(\"◆次頁はありません◆\")\n",
    "            WAIT(\"\\010＞\")\n",
    "            SEND(\"M\\R\")\n",
    "             GOTO({label}5)\n",
    "        CASE(\"\\010＞\")\n",
    "             WAIT(\"\",1,{label}4)\n",
    "            SEND(\"E\\R\")\n",
    "             GOTO({label}5)\n",
    "     END\n",
    "             GOTO({label}4)\n",
    "#    ###[ line.62 ]###\n",
    "{label}5:\n",
    "     VCLEAR\n",
};
// The bulletin board's titles.
constexpr std::string_view forum_board[] = {
    "#    ###[ line 65----next ]###\n",
    "     PRINTCR(\"■■■  掲示板タイトル見に行くよーん (..)■■■\")\n",
    "     SEND(\"2\\R\")\n",
    "     WAIT(\"掲示板 (1:閲覧  2:登録  3:アップロード  \")\n",
    "     WAIT(\"4:ダウンロード  5:削除  6:検索  E:終了)\")\n",
    "     WAIT(\"\\010＞\")\n",
    "     SEND(\"1\\R\")\n",
    "#    ###[ line.72 ]###\n",
    "     WAIT(\"掲示文書\")\n",
    "   SWITCH\n",
    "     CASE(\"番号 (改行で次頁)\")\n",
    "          WAIT(\"\\010＞\")\n",
    "          SEND(\"E\\R\")\n",
    "     CASE(\"\\010＞\")\n",
    "          SEND(\"E\\R\")\n",
    "   END\n",
    "     WAIT(\"掲示板 (1:閲覧  2:登録  3:アップロード  \")\n",
    "#    ###[ line.82 ]###\n",
    "     WAIT(\"4:ダウンロード  5:削除  6:検索  E:終了)\")\n",
    "     WAIT(\"\\010＞\")\n",
    "     SEND(\"E\\R\")\n",
    "     WAIT(\":お知らせ\")\n",
    "     WAIT(\"E:終了\")\n",
    "     WAIT(\"\\010＞\")\n",
};
// Into the library.
constexpr std::string_view library_head[] = {
    "#    #[ line 89-----next]#\n",
    "     PRINTCR(\"■■■  ライブラリ見に行くよーん (..)■■■\")\n",
    "     SEND(\"4\\R\")\n",
};
// One library room's titles.
constexpr std::string_view library_room[] = {
    "     PRINTCR(\"■■■ LIB[{room}]START ■■\")\n",
    "     WAIT(\"番号　総数　登録済　最新　　ライブラリ名\")\n",
    "     WAIT(\"\\010＞\")\n",
    "       SEND(\"{room}\\R\")\n",
    "# SET line 96   #\n",
    "     WAIT(\"データライブラリ (1:データ一覧  2:検索\")\n",
    "     WAIT(\"3:ｱｯﾌﾟﾛｰﾄﾞ（無料）  4:ﾀﾞｳﾝﾛｰﾄﾞ  E:終了)\")\n",
    "     WAIT(\"\\010＞\")\n",
    "     SEND(\"1\\R\")\n",
    "   SWITCH\n",
    "#    ###[ line.102 ]###\n",
    "     CASE(\"番号 (改行で次頁)\")\n",
    "          WAIT(\"\\010＞\")\n",
    "          SEND(\"E\\R\")\n",
    "     CASE(\"\\010＞\")\n",
    "          SEND(\"E\\R\")\n",
    "   END\n",
    "     WAIT(\"データライブラリ (1:データ一覧  2:検索\")\n",
    "     WAIT(\"3:ｱｯﾌﾟﾛｰﾄﾞ（無料）  4:ﾀﾞｳﾝﾛｰﾄﾞ  E:終了)\")\n",
    "     WAIT(\"\\010＞\")\n",
    "     SEND(\"E\\R\")\n",
    "     PRINTCR(\"■■■ LIB[{room}] END ■■\")\n",
};
// Out of the library, after the END banner of the last room once more.
constexpr std::string_view library_tail[] = {
    "     WAIT(\"番号　総数　登録済　最新　　ライブラリ名\")\n",
    "     WAIT(\"\\010＞\")\n",
    "     SEND(\"E\\R\")\n",
    "     WAIT(\":お知らせ\")\n",
    "     WAIT(\"E:終了\")\n",
    "     WAIT(\"\\010＞\")\n",
    "     VCLEAR\n",
};
// The charges block's opening comment, which follows the library's closing
// lines and stays out with them.
constexpr std::string_view charges_comment[] = {
    "#    ###[LINE 121---next]###\n",
};
// The day's charges.
constexpr std::string_view charges[] = {
    "     PRINTCR(\"■■■ ＮＩＦＴＹ いくらかなぁ～ (..)■■■\")\n",
    "     SEND(\"go BILL\\R\")\n",
    "     WAIT(\"利用料金情報    BILL\")\n",
    "     WAIT(\"利用料金明細\")\n",
    "     WAIT(\"\\010＞\")\n",
    "     SEND(\"2\\R\")\n",
    "     WAIT(\"日毎情報 (改行で表示  E:終了)\")\n",
    "     WAIT(\"\\010＞\")\n",
    "     SEND(\"\\R\")\n",
    "#    ###[ line.137]###\n",
    "BILLOOP:\n",
    "     SWITCH\n",
    "         CASE(\"続き (改行で表示  E:終了)\")\n",
    "             WAIT(\"\\010＞\")\n",
    "             SEND(\"\\R\")\n",
    "             GOTO(\"BILLOOP\")\n",
    "         CASE(\"利用料金情報    BILL\")\n",
    "             WAIT(\"利用料金明細\")\n",
    "             WAIT(\"\\010＞\")\n",
    "             SEND(\"TT\\R\")\n",
    "     END\n",
    "     VCLEAR\n",
};
// The line that ends the forum part of the macro.
constexpr std::string_view forum_part_end[] = {
    "####[ TOBI482.EXE & NIFTY.MAC ]###\n",
};

// Written in place of the library rooms and the library's closing lines
// when no room was chosen: back to the top menu.
constexpr std::string_view no_room_lines[] = {
    "     PRINTCR(\"■　なーも LIBを見なかった ■　\")\n",
    "SEND(\"TT\\R\")\n",
    "WAIT(\"NIFTY-Serve     TOP\")\n",
    "WAIT(\"＞\")\n",
};

static_assert(fits_line_buffer(forum_entry, 39) && fits_line_buffer(forum_conference, 39) &&
              fits_line_buffer(library_room, 39));

// The GO name without its first character, cut to this, is the label
// prefix.
constexpr std::size_t label_prefix_length = 6;

// What the section is written for: the confirmed GO name and the stem of
// its labels.
struct ForumNames {
  ForumName go_name;
  FixedText<16> label;
};

// The label stem: the name from its second character on, at most six
// bytes, never ending in half a double-byte character, then the forum
// digit.
FixedText<16> label_stem(std::string_view name, int forum_number) {
  std::size_t first_width = (!name.empty() && is_cp932_lead_byte(static_cast<unsigned char>(name[0]))) ? 2 : 1;
  FixedText<16> stem(name.size() > first_width ? name.substr(first_width) : std::string_view{});
  stem.cut(label_prefix_length);
  stem.append(forum_number == 1 ? "0" : "1");
  return stem;
}

void write_forum_piece(DosTextFile& macro, MacroTemplate piece, const ForumNames& names) {
  write_macro_lines(macro, piece, {{"forum", names.go_name.view()}, {"label", names.label.view()}});
}

void write_room_piece(DosTextFile& macro, MacroTemplate piece, std::int16_t room) {
  write_macro_lines(macro, piece, {{"room", decimal(room).view()}});
}

// The room questions, each room's block written as soon as it is chosen.
// Returns the last room chosen, 0 when none was.
std::int16_t write_chosen_rooms(DosTextFile& macro, const ForumNames& names) {
  std::int16_t last_chosen = 0;
  RoomSlot next_slot = RoomSlot::lower;
  const std::int16_t room_count = ask_room_count(names.go_name.view());
  for (std::int16_t room = 1; room <= room_count; ++room) {
    if (room_left_out(names.go_name.view(), room)) continue;
    bool chosen = ask_room(room, next_slot);
    next_slot = other_slot(next_slot);
    if (!chosen) continue;
    write_room_piece(macro, library_room, room);
    last_chosen = room;
  }
  return last_chosen;
}

// The library block; returns whether a room was chosen.
bool write_library_block(DosTextFile& macro, const ForumNames& names) {
  write_macro_lines(macro, library_head);
  const std::int16_t last_chosen = write_chosen_rooms(macro, names);
  if (last_chosen == 0) {
    write_macro_lines(macro, no_room_lines);
    return false;
  }
  // The END banner of the last room once more, then the library's closing
  // lines.
  write_room_piece(macro, MacroTemplate(library_room).last(1), last_chosen);
  write_macro_lines(macro, library_tail);
  return true;
}

// A forum that is read: its entry block, then each block the user chooses.
// Returns whether a library room was chosen.
bool write_forum_blocks(DosTextFile& macro, const ForumNames& names) {
  write_forum_piece(macro, forum_entry, names);
  if (ask_block(ForumBlock::conference, names.go_name.view())) write_forum_piece(macro, forum_conference, names);
  if (ask_block(ForumBlock::board, names.go_name.view())) write_macro_lines(macro, forum_board);
  if (!ask_block(ForumBlock::library, names.go_name.view())) return false;
  return write_library_block(macro, names);
}

// Forum number 2's end: the charges block when chosen, then the line that
// ends the forum part.
void write_charges_and_part_end(DosTextFile& macro, const ForumNames& names, bool rooms_chosen) {
  if (ask_block(ForumBlock::charges, names.go_name.view())) {
    if (rooms_chosen) write_macro_lines(macro, charges_comment);
    write_macro_lines(macro, charges);
  }
  write_macro_lines(macro, forum_part_end);
}

// One section, its blocks written as they are chosen.
void write_forum_section(DosTextFile& macro, int forum_number) {
  ForumNames names;
  begin_macro_section(macro);
  const bool forum_read = ask_forum_read(forum_number);
  // A stop at the name ends the forum part: not even its end line follows.
  if (forum_read && ask_forum_name(names.go_name) == NameEntry::stop) return;
  names.label = label_stem(names.go_name.view(), forum_number);
  bool rooms_chosen = false;
  if (forum_read) rooms_chosen = write_forum_blocks(macro, names);
  if (forum_number == 2) write_charges_and_part_end(macro, names, rooms_chosen);
}

}  // namespace

void write_forum_sections(DosTextFile& macro) {
  write_forum_section(macro, 1);
  write_forum_section(macro, 2);
}
