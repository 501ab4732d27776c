// Drawing a page of the capture log: 21 reads from the current position of
// the log on rows 3 to 23, the location on row 1, the search marks at the
// right margin, message headers in cyan, a quoted copy of the view in the
// reply file, and the status line on row 24.
#pragma once

#include <cstdint>
#include <string_view>

#include "viewer/viewer_state.h"

void render_page(ViewerState& viewer);
// The log positioned `scroll_lines` reads after the start of `current_page`.
void seek_scrolled_view(ViewerState& viewer);

// The marks of the search words that occur in the current read, and the
// colour they leave: yellow when the last word occurs, normal otherwise.
void draw_search_marks(const ViewerState& viewer);
// The reply file's name for the current `up_sequence`: "RES" n ".res".
void build_reply_file_name();
