#include "viewer/log_viewer.h"

#include <string>
#include <string_view>

#include "core/banners.h"
#include "core/console.h"
#include "core/program_end.h"
#include "core/screen_text.h"
#include "core/screens.h"
#include "host/console_encoding.h"
#include "host/console_output.h"
#include "host/decimal_text.h"
#include "viewer/log_display_name.h"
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
// it: the file's own name, cut to its field, its control bytes in caret
// notation as the log's own, so that no escape sequence of the name reaches
// the terminal.  The file opened is the one the user named, whatever its
// length.
//
// A packed log is read as the log it unpacks to; the name is the
// archive's, with the file read after it when the archive holds several
// and both fit.
void open_log(ViewerState& viewer, const char* path, LogEncodingChoice log_encoding, ConsoleCodeset codeset,
              PackedLog* packed_log) {
  constexpr std::size_t name_limit = decltype(viewer.log_file_name)::max_length;
  const std::string path_text = argument_as_cp932(path, codeset);
  std::string name(log_file_part(path_text));
  if (packed_log && !packed_log_member_of_several(*packed_log).empty()) {
    std::string with_member = name + ":" + std::string(packed_log_member_of_several(*packed_log));
    if (shown_log_text_length(with_member) <= name_limit) name = with_member;
  }
  viewer.log_file_name.assign(shown_log_text(name, name_limit));
  if (packed_log) {
    viewer.log.open_packed(*packed_log, log_encoding);
  } else if (!viewer.log.open(path, log_encoding)) {
    fail_log_open(viewer.log_file_name.c_str());
  }
}

// After the index pass of a packed log: where a damaged one ends, on the
// index screen (and on the start screen after it); past the room of its
// temporary file, the end of the run.
void check_unpacked_log(ViewerState& viewer, const PackedLog& packed_log, const char* path) {
  const UnpackProgress& progress = packed_log_progress(packed_log);
  std::string length = decimal(progress.length).c_str();
  if (progress.end == UnpackProgress::End::out_of_room) {
    end_program(1, "tobi482: " + std::string(path) + " unpacks to more than " + progress.directory +
                       " can hold (stopped after " + length + " bytes: " + progress.reason +
                       "); make room there or set TMPDIR to a larger place");
  }
  if (progress.end != UnpackProgress::End::damaged) return;
  std::string head = "★LOG は " + length + " バイトまで (こわれています: ";
  constexpr std::size_t row_limit = 79;  // the last column stays free: no wrap
  viewer.log_end_notice = head + shown_log_text(progress.reason, row_limit - head.size() - 1) + ")";
  show_log_end_notice(viewer);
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

// The start of the viewer up to the end of the index pass: the start screen,
// the search words, the log opened and indexed.
void start_log_viewer(ViewerState& viewer, ReplyTarget& reply, int argument_count, char** arguments,
                      LogEncodingChoice log_encoding, PackedLog* packed_log) {
  ConsoleCodeset codeset = console_output_codeset();
  open_log(viewer, arguments[1], log_encoding, codeset, packed_log);
  viewer.current_page = 0;
  for (int index = 2; index < argument_count; ++index) {
    viewer.search_words.push_back(argument_as_cp932(arguments[index], codeset));
  }
  show_start_screen(viewer);
  viewer.view_start = viewer.log.position();
  set_color(37);
  set_color(44);
  show_index_status(viewer, " Indexをしてるらしい。");
  index_log(viewer, reply);
  if (packed_log) check_unpacked_log(viewer, *packed_log, arguments[1]);
  set_color(0);
}

}  // namespace

void run_log_viewer(int argument_count, char** arguments, LogEncodingChoice log_encoding, PackedLog* packed_log,
                    DosTextFile& macro, ReplyTarget& reply) {
  ViewerState viewer;
  start_log_viewer(viewer, reply, argument_count, arguments, log_encoding, packed_log);
  run_viewer_commands(viewer, macro, reply);
}
