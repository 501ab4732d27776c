#include "viewer/log_viewer.h"

#include <string>
#include <string_view>

#include "core/banners.h"
#include "core/console.h"
#include "core/decimal_text.h"
#include "core/program_state.h"
#include "core/screen_text.h"
#include "core/screens.h"
#include "host/console_encoding.h"
#include "host/console_output.h"
#include "viewer/log_index.h"
#include "log/log_reader.h"
#include "viewer/page_display.h"
#include "viewer/status_line.h"
#include "viewer/viewer_commands.h"
#include "viewer/viewer_state.h"

namespace {

constexpr const char* start_screen_rows[] = {
    "  ■　これより LOG をびゅあします。",
    "  ■  [Exec]で　RES すると　RES -up macro を付加します。",
    "  ■  [Tab ]で　RES すると　MAIL-up macro を付加します。",
    "  ■  [ f1 ]で、helpします。",
    "  ■  [prev]  &  [next]してください。",
};
constexpr std::int16_t first_start_row = 3;
constexpr std::int16_t search_list_row = 12;

// Arguments come in the terminal's encoding; the log and the screens are
// cp932.  Bytes that are not UTF-8 pass unchanged, so cp932 arguments work
// on any terminal.
std::string argument_as_cp932(const char* argument, ConsoleCodeset codeset) {
  std::string text(argument);
  if (codeset != ConsoleCodeset::utf8) return text;
  std::string converted;
  utf8_to_cp932(text, converted, true);
  return converted;
}

// The log named on the command line, opened; its name as the screens show
// it: cut to its field, its control bytes in caret notation as the log's
// own, so that no escape sequence of the name reaches the terminal.  The
// file opened is the one the user named, whatever its length.
void open_log(ViewerState& viewer, const char* path, LogEncodingChoice log_encoding, ConsoleCodeset codeset) {
  viewer.log_file_name.assign(shown_log_text(argument_as_cp932(path, codeset), decltype(viewer.log_file_name)::max_length));
  if (!viewer.log.open(path, log_encoding)) fail_log_open(viewer.log_file_name.c_str());
}

void show_start_screen(const ViewerState& viewer) {
  clear_screen();
  show_title_line();
  set_color(0);
  std::int16_t row = first_start_row;
  for (const char* text : start_screen_rows) {
    move_cursor(row++, 0);
    print_text(text);
  }
  show_title_line();
  set_color(33);
  set_color(44);
  move_cursor(1, 40);
  print_format("[ %s ]", viewer.log_file_name.c_str());
  move_cursor(search_list_row, 0);
  set_color(33);
  int word_number = 0;
  for (const std::string& word : viewer.search_words) {
    print_format("  ■ 特集[ %s ]！！謎の ", decimal(++word_number).c_str());
    print_log_text(word);
    print_text(" を求めて・・・\n");
  }
}

}  // namespace

void start_log_viewer(ViewerState& viewer, int argument_count, char** arguments, LogEncodingChoice log_encoding) {
  ConsoleCodeset codeset = console_output_codeset();
  state.res_file_pending = 1;
  open_log(viewer, arguments[1], log_encoding, codeset);
  viewer.current_page = 0;
  for (int index = 2; index < argument_count; ++index) {
    viewer.search_words.push_back(argument_as_cp932(arguments[index], codeset));
  }
  show_start_screen(viewer);
  viewer.view_start = viewer.log.position();
  state.up_sequence = 1;
  set_color(37);
  set_color(44);
  show_index_status(viewer, " Indexをしてるらしい。");
  index_log(viewer);
  set_color(0);
}

void run_log_viewer(int argument_count, char** arguments, LogEncodingChoice log_encoding) {
  ViewerState viewer;
  start_log_viewer(viewer, argument_count, arguments, log_encoding);
  run_viewer_commands(viewer);
}
