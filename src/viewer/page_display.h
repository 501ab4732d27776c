// Drawing a page of the capture log: 21 reads from the current position of
// the log on rows 3 to 23, the location on row 1, the search marks at the
// right margin, message headers in cyan, a quoted copy of the view in the
// reply file, and the status line on row 24.
#pragma once

#include <cstdint>
#include <string_view>

#include "reply/reply_target.h"
#include "viewer/viewer_state.h"

// Draws the page from the log's current position, classifying each read
// (the location and the reply target follow it), and creates the reply file
// `res_file_name` anew with the view quoted; the error screen ends the run
// when the file cannot be written.
void draw_page_and_write_reply_file(ViewerState& viewer, ReplyTarget& target);
// The log positioned `scroll_lines` reads after the start of `current_page`.
void seek_scrolled_view(ViewerState& viewer);

// Sets `res_file_name` to the reply file of the next registration:
// "RES" n ".res" for `up_sequence` n.
void name_reply_file(ReplyTarget& target);
