// The forum questions: for forum number 1 and then 2, whether a forum is
// read, which one, which of its blocks, which library rooms, and (forum
// number 2 only) whether the day's charges are shown.  Each question draws
// its own part of the one screen of a forum number and returns the answer.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"

using ForumName = FixedText<40>;

enum class NameEntry { confirmed, stop };
// The two places on the right half of the screen that the room questions
// take in turn.
enum class RoomSlot { upper, lower };

inline RoomSlot other_slot(RoomSlot slot) { return slot == RoomSlot::upper ? RoomSlot::lower : RoomSlot::upper; }

// Clears the screen for the forum number and asks whether it is read.
bool ask_forum_read(int forum_number);
// The GO name, asked until it is confirmed or the user stops; `go_name`
// holds the last name typed.
NameEntry ask_forum_name(ForumName& go_name);
// The blocks of a forum that a yes/no question each chooses.
enum class ForumBlock { conference, board, library, charges };
// The board is "no" without a question for a forum that has no board.
bool ask_block(ForumBlock block, std::string_view forum_name);
// The number of library rooms of the forum to go through; negative means
// none.
std::int16_t ask_room_count(std::string_view forum_name);
bool ask_room(int room, RoomSlot slot);
