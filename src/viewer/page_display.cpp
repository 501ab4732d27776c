#include "viewer/page_display.h"

#include <string>

#include "core/console.h"
#include "host/decimal_text.h"
#include "core/screens.h"
#include "host/dos_text_file.h"
#include "viewer/location.h"
#include "log/log_reader.h"
#include "core/screen_text.h"
#include "viewer/status_line.h"
#include "viewer/viewer_state.h"

namespace {

constexpr std::int16_t first_view_row = 3;
constexpr std::int16_t last_view_row = 23;
constexpr std::int16_t mark_end_column = 78;   // a mark ends at column 79
constexpr std::size_t longest_marked_word = 77;  // its mark then starts at column 1

}  // namespace

void name_reply_file(ReplyTarget& target) {
  target.res_file_name.assign("RES");
  target.res_file_name.append(decimal(target.up_sequence).view());
  target.res_file_name.append(".res");
}

namespace {

// The marks of the search words that occur in the current read, and the
// colour they leave: yellow when the last word occurs, normal otherwise.
void draw_search_marks(const ViewerState& viewer) {
  std::string_view line = viewer.log_line.view();
  std::size_t word_number = 0;
  for (const std::string& word : viewer.search_words) {
    ++word_number;
    if (line.find(word) == std::string_view::npos) {
      set_color(0);
      continue;
    }
    set_color(31);
    // A word's mark stands on row k + 2 and ends at column 79.  Words whose
    // row is beyond the view (the 22nd on) or whose mark would not fit
    // into the row keep their colour rule but get no mark.
    auto row = static_cast<std::int16_t>(first_view_row - 1 + static_cast<std::int16_t>(word_number));
    // A word from the command line is shown as the log's text is.
    std::size_t shown_length = shown_log_text_length(word);
    if (word_number <= static_cast<std::size_t>(last_view_row - first_view_row + 1) &&
        shown_length <= longest_marked_word) {
      move_cursor(row, static_cast<std::int16_t>(mark_end_column - static_cast<int>(shown_length)));
      print_text("[");
      print_log_text(word);
      print_text("]");
    }
    set_color(33);
  }
}

// The view's reads, drawn on rows 3 to 23; returns them quoted with ">",
// as the reply file holds them.
std::string draw_view(ViewerState& viewer, ReplyTarget& target) {
  std::string quoted;
  for (int place = 1; place <= reads_per_page; ++place) {
    std::string_view piece = viewer.log.read();
    if (piece.empty()) continue;
    viewer.log_line.assign(piece);
    set_color(0);
    LocationRule rule = classify_read_of_page(viewer.log_line.view(), viewer, target);
    draw_location_row(viewer, rule);
    draw_search_marks(viewer);
    viewer.quote_line.assign(">");
    viewer.quote_line.append(viewer.log_line.view());
    quoted.append(viewer.quote_line.view());
    move_cursor(static_cast<std::int16_t>(place + first_view_row - 1), 0);
    if (is_message_header(viewer.log_line.view())) set_color(36);
    print_log_text(viewer.log_line.view());
    set_color(0);
  }
  return quoted;
}

}  // namespace

void draw_page_and_write_reply_file(ViewerState& viewer, ReplyTarget& target) {
  viewer.view_start = viewer.log.position();
  viewer.status_text.assign("★[");
  viewer.status_text.append(target.res_file_name.view());
  viewer.status_text.append("]");

  DosTextFile reply_file;
  if (!reply_file.create(target.res_file_name.c_str())) fail_res_create(target.res_file_name.c_str());
  reply_file.append(draw_view(viewer, target));
  // A reply file cut short (a full disk) would be edited and uploaded as
  // if it were the view: it is left empty, and counts as one that could
  // not be made.
  if (!reply_file.close()) fail_res_create(target.res_file_name.c_str());
  set_color(31);
  show_viewer_status(viewer, viewer.status_text.view());
  set_color(0);
}

void seek_scrolled_view(ViewerState& viewer) {
  if (page_in_tables(viewer.current_page)) viewer.log.seek(viewer.page_offsets[static_cast<std::size_t>(viewer.current_page)]);
  for (int skipped = 0; skipped < viewer.scroll_lines; ++skipped) viewer.log.read();
}
