// The status line on row 24: the log's name, the page and the page count,
// then what the viewer is doing.  Written from column 0, not erasing the
// rest of the row.
#pragma once

#include <cstdint>
#include <string_view>

// While the log is indexed.
void show_index_status(std::string_view text);
// Under a page.
void show_viewer_status(std::string_view text);
// Under a view scrolled `count` reads into the next page.
void show_scroll_status(std::string_view text, std::int16_t count);
