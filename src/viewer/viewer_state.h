// What the log viewer owns while it runs: the capture log and its pages,
// the location tracked through it, the view on screen and the texts of the
// current read.  run_log_viewer holds the one instance and passes it to the
// index pass, the page display and the commands.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fixed_text.h"
#include "log/log_position.h"
#include "log/log_reader.h"

using LogLine = FixedText<90>;
using LocationText = FixedText<90>;

constexpr int page_table_size = 502;  // pages 1 to 500, plus entries 0 and 501
constexpr int page_limit = 500;
// True when `page` has an entry in the page tables.
constexpr bool page_in_tables(int page) { return page >= 0 && page < page_table_size; }

constexpr std::int16_t scroll_limit = 22;
constexpr int reads_per_page = 21;

struct ViewerState {
  // The log and its pages.
  LogReader log;
  FixedText<20> log_file_name{"NIF0000.LOG"};  // as the screens show it
  std::int16_t current_page = 0;
  std::int16_t page_count = 0;  // set when the index pass ends
  std::array<LogPosition, page_table_size> page_offsets{};
  std::array<LocationText, page_table_size> page_locations = initial_locations();
  // Where on the service the last read tracked was captured.
  LocationText location_text{" "};
  // Where a damaged packed log ends and why, as the start screens show it
  // (cp932); empty for a log read to its end.
  std::string log_end_notice;

  // The view.
  LogPosition view_start{};        // stream position where the view on screen begins
  std::int16_t scroll_lines = 0;   // reads skipped after the page start, 0 to 22
  std::int16_t jump_target = 0;    // the page the jump dialog went to last; kept for an answer that is no number
  FixedText<40> status_text{" "};  // "★[" reply file name "]"
  LogLine quote_line{" "};         // ">" and the current read: one line of the reply file
  LogLine log_line{" "};           // the current read
  // The arguments after the log's name, as cp932; word k is marked on row k + 2.
  std::vector<std::string> search_words;

  // The recorded location of the current page ("" outside the tables).
  std::string_view current_page_location() const {
    return page_in_tables(current_page) ? page_locations[static_cast<std::size_t>(current_page)].view()
                                        : std::string_view{};
  }

 private:
  static std::array<LocationText, page_table_size> initial_locations() {
    std::array<LocationText, page_table_size> locations{};
    locations[0].assign(" ");
    return locations;
  }
};
