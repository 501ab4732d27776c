// The template of a forum section and the lines at which its blocks start
// or which the section writer treats specially.
#pragma once

#include "macro/macro_template.h"

constexpr int forum_template_size = 145;

extern const MacroTemplate forum_template;

constexpr int forum_anchor = 0;           // entry block, lines 0 to 14
constexpr int conference_anchor = 15;     // conference block, lines 15 to 64
constexpr int board_anchor = 65;          // bulletin-board block, lines 65 to 88
constexpr int library_anchor = 89;        // library block, lines 89 to 120
constexpr int room_block_first = 92;      // per-room block, lines 92 to 113
constexpr int room_send_line = 95;        // the line that enters the room
constexpr int room_block_last = 113;
constexpr int charges_anchor = 121;       // charges block, lines 121 to 143
constexpr int charges_last_line = 143;
constexpr int trailer_line = 144;         // ends the forum part of the macro
