#include "forum/forum_sections.h"

#include <iterator>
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

// Written in place of the library rooms when none was chosen: back to the
// top menu.  The last line is held back for the room block's first line.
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

// The per-room block for room m, written at once; `held_line` keeps its
// last line.
void write_room_block(std::int16_t room, MacroLineBuffer& held_line) {
  MacroTemplate block = forum_template.subspan(room_block_first, room_block_last - room_block_first + 1);
  const DecimalText number = decimal(room);
  walk_template(block, [&](int offset, MacroLineBuffer& buffer) {
    int line = room_block_first + offset;
    if (line == room_block_first || line == room_block_last) {
      buffer.assign("     PRINTCR(\"■■■ LIB[");
      buffer.append(number.view());
      buffer.append(line == room_block_first ? "]START ■■\")\n" : "] END ■■\")\n");
    } else if (line == room_send_line) {
      buffer.assign("       SEND(\"");
      buffer.append(number.view());
      buffer.append("\\R\")\n");
    }
    if (line == room_block_last) held_line.assign(buffer.view());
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

// The library rooms: a block for every room chosen, or the way back to the
// top menu when none was.  Returns whether a room was chosen; `held_line`
// keeps the last line written.
bool write_rooms(MacroLineBuffer& held_line) {
  bool rooms_chosen = false;
  RoomSlot next_slot = RoomSlot::lower;
  const std::int16_t room_count = ask_room_count();
  for (std::int16_t room = 1; room <= room_count; ++room) {
    if (room_left_out(state.forum_go_name.view(), room)) continue;
    bool chosen = ask_room(room, next_slot);
    next_slot = other_slot(next_slot);
    if (!chosen) continue;
    rooms_chosen = true;
    write_room_block(room, held_line);
  }
  if (rooms_chosen) return true;
  for (std::size_t i = 0; i + 1 < std::size(no_room_lines); ++i) write_macro_line(no_room_lines[i]);
  held_line.assign(no_room_lines[std::size(no_room_lines) - 1]);
  return false;
}

// The library block; returns whether a room was chosen.
bool write_library_block(char digit) {
  write_forum_lines(library_anchor, room_block_first - 1, digit);
  MacroLineBuffer held_line;
  const bool rooms_chosen = write_rooms(held_line);
  // The last line of the rooms once more, in the place of the room block's
  // first line: after chosen rooms the END banner of the last room, without
  // a room the fallback's last line.
  write_macro_line(held_line.view());
  // Without a chosen room the fallback went back to the top menu: the
  // library's closing lines stay out.
  if (rooms_chosen) write_forum_lines(room_block_last + 1, charges_anchor - 1, digit);
  return rooms_chosen;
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

void write_forum_section(int forum_number) {
  const char digit = forum_digit(forum_number);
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
