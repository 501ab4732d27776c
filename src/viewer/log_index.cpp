#include "viewer/log_index.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/console.h"
#include "core/program_state.h"
#include "viewer/location.h"
#include "viewer/log_reader.h"
#include "viewer/viewer_state.h"

namespace {

// The index pass writes the same few texts for every page: the counter on
// row 16, the limit messages beyond the 500th page, and the colours that
// tracking the page's reads leaves.  A long log has hundreds of thousands
// of pages, so these are put together once, with the very bytes that
// move_cursor, set_color and print_format write, and only the page number
// is formatted per page.
std::string cursor_bytes(int row, int column) {
  char bytes[24];
  int length = std::snprintf(bytes, sizeof bytes, "%c[%d;%dH", 27, row, column);
  return {bytes, static_cast<std::size_t>(length)};
}

std::string color_bytes(int code) {
  char bytes[16];
  int length = std::snprintf(bytes, sizeof bytes, "%c[%dm", 27, code);
  return {bytes, static_cast<std::size_t>(length)};
}

struct IndexTexts {
  std::string limit_messages = cursor_bytes(18, 20) + "わぉ～５００ページを越えてしまった" + cursor_bytes(19, 10) +
                               "暴走させないためこれ以降はすべて５００頁です";
  std::string counter_start = cursor_bytes(16, 20) + color_bytes(37) + color_bytes(44) + "index [ p - ";
  std::string counter_end = " ]\n";
  // Tracking a read sets normal colours, then red; nothing is drawn in
  // between while the log is indexed, so once per page gives the same screen.
  std::string after_tracked_reads = color_bytes(0) + color_bytes(31);
};

void print_page_number(int number) {
  char digits[12];
  int length = std::snprintf(digits, sizeof digits, "%d", number);
  print_text({digits, static_cast<std::size_t>(length)});
}

}  // namespace

void show_index_status(std::string_view text) {
  set_color(37);
  set_color(46);
  move_cursor(24, 0);
  print_format("■ tobi482 ■ [ %s - P%d/%d ] %.*s ", state.log_file_name.c_str(), state.current_page,
               state.page_count, static_cast<int>(text.size()), text.data());
  set_color(0);
}

void index_log() {
  static const IndexTexts texts;
  LogReader& log = *state.log_file;
  log.set_marks(location_marker_signs());
  while (!log.at_end()) {
    ++state.current_page;
    if (state.current_page > page_limit) {
      state.current_page = page_limit;
      print_text(texts.limit_messages);
    }
    state.page_offsets[static_cast<std::size_t>(state.current_page)] = log.position();
    print_text(texts.counter_start);
    print_page_number(state.current_page);
    print_text(texts.counter_end);

    // Each read is tracked.  Most reads cannot change the location: the
    // reader tells which hold none of the signs of a marker.
    bool page_has_lines = log.skip_plain_reads(reads_per_page);
    for (int read = page_has_lines ? reads_per_page : 0; read < reads_per_page && !log.at_end(); ++read) {
      bool cr_lf = false;
      std::string_view raw = log.read_raw(cr_lf);
      if (raw.empty()) continue;
      page_has_lines = true;
      if (!log.last_read_marked()) continue;
      char line[LogReader::read_limit];
      std::size_t length = cr_lf ? raw.size() - 1 : raw.size();
      std::memcpy(line, raw.data(), length);
      if (cr_lf) line[length - 1] = '\n';
      update_location({line, length});
    }
    if (page_has_lines) {
      record_location();
      print_text(texts.after_tracked_reads);
    }
  }
  log.set_marks({});
  state.page_count = state.current_page;
}
