#include "viewer/log_index.h"

#include <cstdint>
#include <string_view>

#include "core/console.h"
#include "viewer/location.h"
#include "viewer/log_reader.h"
#include "viewer/status_line.h"
#include "viewer/viewer_state.h"

void index_log(ViewerState& viewer) {
  LogReader& log = viewer.log;
  log.set_marks(location_marker_signs(log.encoding()));
  // What the pass shows goes out in one piece per page: the colours that
  // end a page and the counter of the next one.  The fixed parts are put
  // together once.
  ConsoleBatch limit_notice, counter_head, page_end;
  limit_notice.move_cursor(18, 20).text("わぉ～５００ページを越えてしまった");
  limit_notice.move_cursor(19, 10).text("暴走させないためこれ以降はすべて５００頁です");
  counter_head.move_cursor(16, 20).set_color(37).set_color(44).text("index [ p - ");
  page_end.set_color(0).set_color(31);
  ConsoleBatch page_output;
  while (!log.at_end()) {
    ++viewer.current_page;
    if (viewer.current_page > page_limit) {
      viewer.current_page = page_limit;
      page_output.text(limit_notice.view());
    }
    viewer.page_offsets[static_cast<std::size_t>(viewer.current_page)] = log.position();
    page_output.text(counter_head.view()).number(viewer.current_page).text(" ]\n").print();

    // Each read is tracked.  Most reads cannot change the location: the
    // reader takes them in runs and stops at one that holds a sign of a
    // marker, whose rule is then looked for.
    bool page_has_lines = false;
    for (int left = reads_per_page; left > 0 && !log.at_end();) {
      LogReader::ReadRun run = log.take_reads(left);
      left -= run.taken;
      page_has_lines |= run.data;
      if (!run.marked) continue;
      bool cr_lf = false;
      std::string_view raw = log.last_read_raw(cr_lf);
      std::string_view read = log.delivered(raw, cr_lf);
      LocationRule rule = location_rule(read);
      if (rule != no_location) apply_location_rule_and_reply_target(rule, read, viewer);
    }
    // Tracking a read sets normal colours, then red, and records the
    // location for the page; nothing is drawn in between while the log is
    // indexed, so doing it once per page leaves the same screen and table.
    if (page_has_lines) {
      record_page_location(viewer);
      page_output.text(page_end.view());
    }
  }
  page_output.print();
  log.set_marks({});
  viewer.page_count = viewer.current_page;
}
