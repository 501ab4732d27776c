// What the log viewer keeps between its steps: the view on screen, the line
// scroll, the texts of the current read and the search words.  One instance,
// `viewer`, shared by the index pass, the page display and the commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/fixed_text.h"
#include "host/log_position.h"

using LogLine = FixedText<90>;

struct ViewerState {
  LogPosition view_start{};        // stream position where the view on screen begins
  std::int16_t scroll_lines = 0;   // reads skipped after the page start, 0 to 22
  std::int16_t jump_target = 0;    // the page the jump dialog went to last; kept for an answer that is no number
  FixedText<40> status_text{" "};  // "★[" reply file name "]"
  LogLine quote_line{" "};         // ">" and the current read: one line of the reply file
  LogLine log_line{" "};           // the current read
  // The arguments after the log's name, as cp932; word k is marked on row k + 2.
  std::vector<std::string> search_words;
};

extern ViewerState viewer;

constexpr std::int16_t scroll_limit = 22;
constexpr int reads_per_page = 21;
