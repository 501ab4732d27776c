#include "forum/forum_sections.h"

#include <string_view>

#include "forum/forum_dialog.h"
#include "forum/forum_library_table.h"
#include "host/cp932.h"
#include "host/decimal_text.h"
#include "macro/macro_file.h"
#include "macro/macro_template.h"

namespace {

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

void write_forum_section(DosTextFile& macro, int forum_number) {
  ForumNames names;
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
