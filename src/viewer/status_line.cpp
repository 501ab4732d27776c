#include "viewer/status_line.h"

#include <initializer_list>

#include "core/console.h"
#include "host/decimal_text.h"

namespace {

// The viewer's and the scroll's lines differ in length from one drawing to
// the next without a clear in between: the rest of the row is blanked
// after them, so that no end of a longer one stays behind.
enum class RestOfRow { left, blanked };

void show_status_line(const ViewerState& viewer, std::int16_t foreground, std::int16_t background, RestOfRow rest,
                      std::initializer_list<std::string_view> tail) {
  set_color(foreground);
  set_color(background);
  move_cursor(24, 0);
  print_text("■ tobi482 ■ [ ");
  print_text(std::string_view(viewer.log_file_name.c_str()));  // up to a NUL, as printf took it
  print_text(" - P");
  print_text(decimal(viewer.current_page).view());
  print_text("/");
  print_text(decimal(viewer.page_count).view());
  print_text(" ] ");
  for (std::string_view piece : tail) print_text(piece);
  set_color(0);
  if (rest == RestOfRow::blanked) clear_to_end_of_row();
}

}  // namespace

void show_index_status(const ViewerState& viewer, std::string_view text) {
  show_status_line(viewer, 37, 46, RestOfRow::left, {text, " "});
}

void show_viewer_status(const ViewerState& viewer, std::string_view text) {
  show_status_line(viewer, 37, 44, RestOfRow::blanked, {"[Next]次頁 ", text, " "});
}

void show_scroll_status(const ViewerState& viewer, std::string_view text) {
  show_status_line(viewer, 33, 44, RestOfRow::blanked,
                   {"次頁に", decimal(viewer.scroll_lines).view(), "行めりこみ ", text});
}
