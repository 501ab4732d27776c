#include "viewer/log_index.h"

#include <cstdint>
#include <string_view>

#include "core/console.h"
#include "host/console_output.h"
#include "viewer/location.h"
#include "log/log_reader.h"
#include "viewer/status_line.h"
#include "viewer/viewer_state.h"

namespace {

// Past page 500 every page is page 500: only the start of the last one is
// kept, so those pages are read in batches of this many, and only the
// batch that holds the end of the log is read again to find where its
// last page starts.
constexpr int pages_per_batch = 64;

// What the pass shows goes out in one piece per page: the colours that
// ended the page before, the limit notice past page 500 and the page's
// counter.  The fixed parts are put together once.
struct PagePieces {
  ConsoleBatch limit_notice, counter_head, page_end;
  ConsoleBatch piece;  // a page's, put together in the room of the last one
  bool end_owed = false;  // the colours that ended the last page are still to be written
};

void put_pieces_together(PagePieces& pieces) {
  pieces.limit_notice.move_cursor(18, 20).text("わぉ～５００ページを越えてしまった");
  pieces.limit_notice.move_cursor(19, 10).text("暴走させないためこれ以降はすべて５００頁です");
  pieces.counter_head.move_cursor(16, 20).set_color(37).set_color(44).text("index [ p - ");
  pieces.page_end.set_color(0).set_color(31);
}

// The pieces of `pages` pages just read, all of them with lines but
// perhaps the last.  Nothing is drawn while the reads are tracked, so the
// pieces may follow the reads.  A terminal is shown the screen at most 30
// times a second: there the pieces are left out unless the screen is shown
// now or the log is at its end.  Each piece draws over the one before it
// whole (the same places, the same colours, a count as long or longer), and
// all but the last page end in the same colours, so the screen is the one
// that every piece written would leave.  A file or a pipe gets every piece.
void show_pages(PagePieces& pieces, const ViewerState& viewer, int pages, bool past_limit, bool last_has_lines) {
  bool log_at_end = viewer.log.at_end();
  bool shown_now = output_would_be_shown_now();
  if (shown_now) output_paint_next_output();
  if (shown_now || log_at_end) {
    ConsoleBatch& piece = pieces.piece;
    // On a terminal the last piece alone leaves that screen.
    int first_page = output_is_terminal() ? pages : 1;
    for (int page = first_page; page <= pages; ++page) {
      if (pieces.end_owed) piece.text(pieces.page_end.view());
      if (past_limit) piece.text(pieces.limit_notice.view());
      piece.text(pieces.counter_head.view()).number(viewer.current_page).text(" ]\n").print();
      pieces.end_owed = page < pages;
    }
  }
  // Tracking a read sets normal colours, then red: doing it once per page
  // leaves the same screen.
  pieces.end_owed = last_has_lines;
}

struct ReadsTaken {
  int taken = 0;
  bool data = false;  // some read delivered bytes
};

// Up to `count` reads, fewer at the end of the data.  Tracked, each read is
// looked at for the location.  Most reads cannot change it: the reader
// takes them in runs and stops at one that holds a sign of a marker, whose
// rule is then looked for.
ReadsTaken take_log_reads(ViewerState& viewer, ReplyTarget& target, int count, bool tracked) {
  LogReader& log = viewer.log;
  ReadsTaken reads;
  while (reads.taken < count && !log.at_end()) {
    LogReader::ReadRun run = log.take_reads(count - reads.taken);
    reads.taken += run.taken;
    reads.data |= run.data;
    if (!run.marked || !tracked) continue;
    bool cr_lf = false;
    std::string_view raw = log.last_read_raw(cr_lf);
    std::string_view read = log.delivered(raw, cr_lf);
    LocationRule rule = location_rule(read);
    if (rule != LocationRule::none) apply_location_rule_and_reply_target(rule, read, viewer, target);
  }
  return reads;
}

// One of the first 500 pages: its start, its location and its piece.
void index_page(ViewerState& viewer, ReplyTarget& target, PagePieces& pieces) {
  ++viewer.current_page;
  viewer.page_offsets[static_cast<std::size_t>(viewer.current_page)] = viewer.log.position();
  bool has_lines = take_log_reads(viewer, target, reads_per_page, true).data;
  // Recording the location of a page once, at its end, leaves the same
  // table as recording it after each read.
  if (has_lines) record_page_location(viewer);
  show_pages(pieces, viewer, 1, false, has_lines);
}

// A batch of pages past the 500th.
void index_pages_past_limit(ViewerState& viewer, ReplyTarget& target, PagePieces& pieces) {
  LogReader& log = viewer.log;
  LogPosition batch_start = log.position();
  ReadsTaken batch = take_log_reads(viewer, target, pages_per_batch * reads_per_page, true);
  int pages = (batch.taken + reads_per_page - 1) / reads_per_page;
  bool last_has_lines = true;  // only the page of the end can have none
  if (log.at_end()) {
    log.seek(batch_start);
    for (int page = 1; page < pages; ++page) take_log_reads(viewer, target, reads_per_page, false);
    viewer.page_offsets[page_limit] = log.position();
    last_has_lines = take_log_reads(viewer, target, reads_per_page, false).data;
  }
  // An empty last page changes no location: what the page before it
  // recorded is the location after every read.
  if (batch.data) record_page_location(viewer);
  show_pages(pieces, viewer, pages, true, last_has_lines);
}

}  // namespace

void index_log(ViewerState& viewer, ReplyTarget& target) {
  LogReader& log = viewer.log;
  log.set_signs(location_marker_signs());
  PagePieces pieces;
  put_pieces_together(pieces);
  while (!log.at_end()) {
    if (viewer.current_page < page_limit) {
      index_page(viewer, target, pieces);
    } else {
      index_pages_past_limit(viewer, target, pieces);
    }
  }
  if (pieces.end_owed) pieces.page_end.print();
  log.set_marks({});
  viewer.page_count = viewer.current_page;
}
