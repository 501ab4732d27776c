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

struct RoomStep {
  RoomSlot next_slot = RoomSlot::lower;
  bool rooms_chosen = false;
  MacroLineBuffer held_line;  // written once more in place of the room block's first line
};

// The library rooms: a block for every room chosen, or the way back to the
// top menu when none was.
void run_room_step(RoomStep& step) {
  const std::int16_t room_count = ask_room_count();
  for (std::int16_t room = 1; room <= room_count; ++room) {
    if (room_left_out(state.forum_go_name.view(), room)) continue;
    bool chosen = ask_room(room, step.next_slot);
    step.next_slot = other_slot(step.next_slot);
    if (!chosen) continue;
    step.rooms_chosen = true;
    write_room_block(room, step.held_line);
  }
  if (step.rooms_chosen) return;
  for (std::size_t i = 0; i + 1 < std::size(no_room_lines); ++i) write_macro_line(no_room_lines[i]);
  step.held_line.assign(no_room_lines[std::size(no_room_lines) - 1]);
}

void write_forum_section(int forum_number) {
  const char digit = forum_digit(forum_number);
  bool answer = false;       // of the question asked last
  bool ended = false;
  bool to_charges = false;   // forum number 2 not read: only charges and trailer
  RoomStep room_step;

  walk_template(forum_template, [&](int line, MacroLineBuffer& buffer) {
    if (ended) return LineAction::skip;
    if (to_charges && line < charges_anchor) return LineAction::skip;

    if (line == forum_anchor) {
      answer = ask_forum_read(forum_number);
      if (answer && ask_forum_name() == NameEntry::stop) {
        ended = true;
        return LineAction::skip;
      }
    }
    if (line == conference_anchor) answer = ask_block(ForumBlock::conference);
    if (line == board_anchor) answer = ask_block(ForumBlock::board);
    if (line == library_anchor) answer = ask_block(ForumBlock::library);
    if (forum_number == 1 && line >= charges_anchor) {
      ended = true;
      return LineAction::skip;
    }
    if (line == charges_anchor) answer = ask_block(ForumBlock::charges);
    if (line == forum_anchor && !answer) {
      if (forum_number == 1) {
        ended = true;
      } else {
        to_charges = true;
      }
      return LineAction::skip;
    }

    if (!answer && line >= conference_anchor && line <= charges_last_line) return LineAction::skip;
    if (answer && line > room_block_first && line <= room_block_last) return LineAction::skip;
    if (answer && line == room_block_first) run_room_step(room_step);
    // Without a chosen room the fallback went back to the top menu: the
    // library's closing lines, and the comment that follows them, stay out.
    if (line >= room_block_last && line <= charges_anchor && !room_step.rooms_chosen) return LineAction::skip;

    if (line == room_block_first) {
      // The last line of the room step once more: after chosen rooms the
      // END banner of the last room, without a room the fallback's last line.
      buffer.assign(room_step.held_line.view());
    } else {
      put_forum_into_line(line, digit, buffer);
    }
    return LineAction::write;
  });
}

}  // namespace

void write_forum_sections() {
  state.forum_go_name.fill(' ');
  state.label_prefix.fill(' ');
  write_forum_section(1);
  write_forum_section(2);
}
