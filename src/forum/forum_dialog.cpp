/*
 * Asks the user which forum, blocks and library rooms to read, with answers going back as return
 * values. The questions share no variables, but they do share the screen: ask_forum_read clears it
 * and so has to come first, while the others overwrite fixed rows and leave the rest standing.
 * Forum and block questions use the left half; the room count, the rooms and the charges use the
 * right half. The forum table supplies the default room count and tells which forums skip the
 * board question.
 */
#include "forum/forum_dialog.h"

#include <string_view>

#include "core/banners.h"
#include "core/console.h"
#include "host/decimal_text.h"
#include "core/text_case.h"
#include "forum/forum_library_table.h"

namespace {

constexpr std::string_view default_forum_name = "FGALEL";

// The kana key ﾇ stands for "1" at the block questions only.
constexpr char block_kana_keys[] = {static_cast<char>(kana::one)};

// Any key that does not convert to "1" counts as no. The view is given its length because the key
// array has no terminating zero.
bool block_answer_is_yes(int key) {
  return convert_kana_key(key, std::string_view(block_kana_keys, sizeof block_kana_keys)) == '1';
}

// Prints wherever the cursor stands, so the caller must have placed it.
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

// Column where the right half of the screen starts.
constexpr std::int16_t right_half = 44;

// The places are static, so the returned reference stays valid after the call.
const RoomSlotPlace& place_of(RoomSlot slot) {
  static const RoomSlotPlace upper{11, 12, "                   [↓]       ", "なしね。"};
  static const RoomSlotPlace lower{15, 16, "                   ［↑］      ", "なしね。\n"};
  return slot == RoomSlot::upper ? upper : lower;
}

}  // namespace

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
  // Wipes the [enter] hint before the real question appears on row 7.
  print_blanks(18);
  print_text("\n");

  move_cursor(7, 0);
  set_color(0);
  print_format("◇ no.%s ﾌｫｰﾗﾑ read ？ \n", decimal(forum_number).c_str());
  print_text("         [1]yes [2]no ?");
  int key = read_key();
  move_cursor(8, 0);
  set_color(0);
  // The prompt is 23 columns wide, so 24 blanks cover it; a "no" is then printed right after them
  // on row 8.
  print_blanks(24);
  if (block_answer_is_yes(key)) return true;
  say_no("なしね。\n");
  return false;
}

NameEntry ask_forum_name(ForumName& go_name) {
  for (;;) {
    // Set again on each pass, so after a refusal the prompt offers FGALEL and not the refused
    // name.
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
    // The forum table matches upper-case names exactly: "fgalel" has to become "FGALEL" to find
    // its entry.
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

    // The raw key is compared here, without the kana conversion of the block questions. Keys other
    // than 1 and 3 refuse the name and ask again from row 8.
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

namespace {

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
  // Must be at least the width of the prompt: the conference prompt takes 22 columns, the other
  // three 19.
  int prompt_blanks;
  std::string_view no_text;
  bool moves_before_colour;
};

// Indexed by the value of ForumBlock, so the order here must follow the enumerators. Library and
// charges share row 20, at columns 0 and 44.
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

}  // namespace

// The forum name matters for the board question alone.
bool ask_block(ForumBlock block, std::string_view forum_name) {
  // Returns before any key is read, with the notice standing where the question would have been.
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
  // The blanking ended with a line feed, so the cursor has to go back up to the prompt row.
  move_cursor(prompt_row, question.column);
  print_text(question.no_text);
  set_color(0);
  return false;
}

// The count offered comes from the forum table, 15 for FGALWT for example, but the answer is held
// to the overall limit of 20, so 18 is accepted there too.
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
  // 0 and anything above 20 become 1, while a negative number passes through as the answer for no
  // rooms.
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
  // Drawn for both answers. For no, the text printed over it covers just its first eight columns,
  // so the arrow to the other slot stays visible.
  print_text(place.mark);
  // Only the plain "1" key means yes; the kana key is not converted here.
  if (key == '1') return true;
  set_color(31);
  move_cursor(place.prompt_row, right_half);
  print_text(place.no_text);
  set_color(0);
  return false;
}
