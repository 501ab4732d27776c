// The status line on row 24: the log's name, the page and the page count,
// then what the viewer is doing.  Written from column 0; under a page and
// under a scrolled view the rest of the row is erased after it (those lines
// change length without a clear between them), while the index pass leaves
// the row's rest as it is.
#pragma once

#include <cstdint>
#include <string_view>

#include "viewer/viewer_state.h"

// While the log is indexed.
void show_index_status(const ViewerState& viewer, std::string_view text);
// Under a page.
void show_viewer_status(const ViewerState& viewer, std::string_view text);
// Under a view scrolled into the next page.
void show_scroll_status(const ViewerState& viewer, std::string_view text);
