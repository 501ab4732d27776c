#include "forum/forum_sections.h"

#include <string_view>

#include "core/decimal_text.h"
#include "core/program_state.h"
#include "forum/forum_dialog.h"
#include "forum/forum_library_table.h"
#include "forum/forum_template.h"
#include "macro/macro_file.h"
#include "macro/macro_template.h"
#include "macro/macro_value.h"

namespace {

// A line that carries a label of the section: the label is the label
// prefix, the forum digit and the label's number, so that the labels of
// the two forum numbers, and those of the other sections, never clash.
struct LabelLine {
  int line;
  std::string_view before;
  char label_number;
  std::string_view after;
};

constexpr std::string_view goto_12 = "            GOTO(";
constexpr std::string_view goto_13 = "             GOTO(";
constexpr std::string_view goto_14 = "              GOTO(";

constexpr LabelLine label_lines[] = {
    {2, "", '0', ":\n"},
    {7, goto_12, '0', ")\n"},
    {11, goto_12, '1', ")\n"},
    {13, goto_12, '0', ")\n"},
    {14, "", '1', ":\n"},
    {18, "", '2', ":\n"},
    {26, goto_14, '3', ")\n"},
    {28, goto_14, '3', ")\n"},
    {31, goto_13, '2', ")\n"},
    {32, "", '3', ":\n"},
    {34, "", '4', ":\n"},
    {42, goto_13, '5', ")\n"},
    {46, goto_13, '5', ")\n"},
    {51, goto_13, '5', ")\n"},
    {55, goto_13, '5', ")\n"},
    {57, "             WAIT(\"\",1,", '4', ")\n"},
    {59, goto_13, '5', ")\n"},
    {61, goto_13, '4', ")\n"},
    {63, "", '5', ":\n"},
};

// Written in place of the library rooms and the library's closing lines
// when no room was chosen: back to the top menu.
constexpr std::string_view no_room_lines[] = {
    "     PRINTCR(\"■　なーも LIBを見なかった ■　\")\n",
    "SEND(\"TT\\R\")\n",
    "WAIT(\"NIFTY-Serve     TOP\")\n",
    "WAIT(\"＞\")\n",
};

char forum_digit(int forum_number) { return forum_number == 1 ? '0' : '1'; }

// The forum's own form of a line of the entry and conference blocks; other
// lines stay as the template has them.
void put_forum_into_line(int line, char digit, MacroLineBuffer& buffer) {
  if (line == 0) {
    buffer.assign("     PRINTCR(\"■■■　");
    append_macro_value(buffer, state.forum_go_name.view());
    buffer.append("  だよーん (..) ■■■\")\n");
    return;
  }
  if (line == 1) {
    buffer.assign("     SEND(\"GO ");
    append_macro_value(buffer, state.forum_go_name.view());
    buffer.append("\\R\")\n");
    return;
  }
  for (const LabelLine& label : label_lines) {
    if (label.line != line) continue;
    const char stem_digit[] = {digit, label.label_number};
    buffer.assign(label.before);
    append_macro_value(buffer, state.label_prefix.view());
    buffer.append({stem_digit, sizeof stem_digit});
    buffer.append(label.after);
    return;
  }
}

enum class RoomBanner { start, end };

// The line that opens or closes the block of a room.
MacroLineBuffer room_banner(std::int16_t room, RoomBanner banner) {
  MacroLineBuffer line("     PRINTCR(\"■■■ LIB[");
  line.append(decimal(room).view());
  line.append(banner == RoomBanner::start ? "]START ■■\")\n" : "] END ■■\")\n");
  return line;
}

// The per-room block for a room.
void write_room_block(std::int16_t room) {
  MacroTemplate block = forum_template.subspan(room_block_first, room_block_last - room_block_first + 1);
  walk_template(block, [room](int offset, MacroLineBuffer& buffer) {
    int line = room_block_first + offset;
    if (line == room_block_first) {
      buffer = room_banner(room, RoomBanner::start);
    } else if (line == room_block_last) {
      buffer = room_banner(room, RoomBanner::end);
    } else if (line == room_send_line) {
      buffer.assign("       SEND(\"");
      buffer.append(decimal(room).view());
      buffer.append("\\R\")\n");
    }
    return LineAction::write;
  });
}

// Lines `first` to `last` of the forum template, in the forum's form.
void write_forum_lines(int first, int last, char digit) {
  MacroTemplate lines =
      forum_template.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
  walk_template(lines, [&](int offset, MacroLineBuffer& buffer) {
    put_forum_into_line(first + offset, digit, buffer);
    return LineAction::write;
  });
}

// The room questions, each room's block written as soon as it is chosen.
// Returns the last room chosen, 0 when none was.
std::int16_t write_chosen_rooms() {
  std::int16_t last_chosen = 0;
  RoomSlot next_slot = RoomSlot::lower;
  const std::int16_t room_count = ask_room_count();
  for (std::int16_t room = 1; room <= room_count; ++room) {
    if (room_left_out(state.forum_go_name.view(), room)) continue;
    bool chosen = ask_room(room, next_slot);
    next_slot = other_slot(next_slot);
    if (!chosen) continue;
    write_room_block(room);
    last_chosen = room;
  }
  return last_chosen;
}

// The library block; returns whether a room was chosen.
bool write_library_block(char digit) {
  write_forum_lines(library_anchor, room_block_first - 1, digit);
  const std::int16_t last_chosen = write_chosen_rooms();
  if (last_chosen == 0) {
    for (std::string_view line : no_room_lines) write_macro_line(line);
    return false;
  }
  // The END banner of the last room once more, then the library's closing
  // lines.
  write_macro_line(room_banner(last_chosen, RoomBanner::end).view());
  write_forum_lines(room_block_last + 1, charges_anchor - 1, digit);
  return true;
}

// A forum that is read: its entry block, then each block the user chooses.
// Returns whether a library room was chosen.
bool write_forum_blocks(char digit) {
  write_forum_lines(forum_anchor, conference_anchor - 1, digit);
  if (ask_block(ForumBlock::conference)) write_forum_lines(conference_anchor, board_anchor - 1, digit);
  if (ask_block(ForumBlock::board)) write_forum_lines(board_anchor, library_anchor - 1, digit);
  if (!ask_block(ForumBlock::library)) return false;
  return write_library_block(digit);
}

// Forum number 2's end: the charges block when chosen, then the trailer
// line.  The block's opening comment follows the library's closing lines,
// so it stays out with them when no library room was chosen.
void write_charges_and_trailer(char digit, bool rooms_chosen) {
  if (ask_block(ForumBlock::charges)) {
    write_forum_lines(rooms_chosen ? charges_anchor : charges_anchor + 1, charges_last_line, digit);
  }
  write_forum_lines(trailer_line, trailer_line, digit);
}

// One section, its blocks written as they are chosen.
void write_forum_section(int forum_number) {
  const char digit = forum_digit(forum_number);
  begin_macro_section();
  const bool forum_read = ask_forum_read(forum_number);
  // A stop at the name ends the forum part: not even the trailer follows.
  if (forum_read && ask_forum_name() == NameEntry::stop) return;
  bool rooms_chosen = false;
  if (forum_read) rooms_chosen = write_forum_blocks(digit);
  if (forum_number == 2) write_charges_and_trailer(digit, rooms_chosen);
}

}  // namespace

void write_forum_sections() {
  state.forum_go_name.fill(' ');
  state.label_prefix.fill(' ');
  write_forum_section(1);
  write_forum_section(2);
}
