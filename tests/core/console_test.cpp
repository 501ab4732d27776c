// The console operations write exactly these bytes (cp932, with ESC being
// byte 27), and a whole screen reaches the terminal in one write.
#include <gtest/gtest.h>

#include <string>

#include "core/banners.h"
#include "core/console.h"
#include "core/screens.h"
#include "host/console_output.h"
#include "macro/fixed_sections.h"
#include "support/child_run.h"
#include "support/console_capture.h"
#include "support/cp932_text.h"
#include "support/expected_screens.h"

namespace {

using expected_screens::closing_box;
using expected_screens::title;
using expected_screens::version;

struct ConsoleCase {
  const char* name;
  std::function<void()> draw;
  std::string bytes;
};

const std::string long_text(600, 'x');

const ConsoleCase console_cases[] = {
    {"move_cursor_24_0", [] { move_cursor(24, 0); }, "\x1b[24;0H"},
    {"move_cursor_1_0", [] { move_cursor(1, 0); }, "\x1b[1;0H"},
    {"move_cursor_plain_decimal", [] { move_cursor(7, 105); }, "\x1b[7;105H"},
    {"set_color_0", [] { set_color(0); }, "\x1b[0m"},
    {"set_color_36", [] { set_color(36); }, "\x1b[36m"},
    {"set_color_47", [] { set_color(47); }, "\x1b[47m"},
    {"clear_screen", [] { clear_screen(); }, "\x1b[2J"},
    {"cursor_hide", [] { cursor_hide(); }, "\x1b[>5h"},
    {"cursor_show", [] { cursor_show(); }, "\x1b[>5l"},
    {"console_mode_reset", [] { console_mode_reset(); }, "\x1b[>3l"},
    {"print_blanks", [] { print_blanks(34); }, std::string(34, ' ')},
    {"print_blanks_none", [] { print_blanks(0); }, ""},
    {"print_blanks_longer_than_a_row", [] { print_blanks(170); }, std::string(170, ' ')},
    {"print_format_right_aligned", [] { print_format("%79s", "ab"); }, std::string(77, ' ') + "ab"},
    {"print_format_long_result", [] { print_format("<%s>", long_text.c_str()); }, "<" + long_text + ">"},
    // A batch holds whatever is put in it, and is empty after printing.
    {"batch_longer_than_any_piece_of_the_program",
     [] {
       ConsoleBatch batch;
       batch.move_cursor(16, 20).text(long_text).number(-32768).set_color(44).print();
       batch.text("after").print();
     },
     "\x1b[16;20H" + long_text + "-32768\x1b[44mafter"},
    {"print_text_keeps_nul", [] { print_text(std::string_view("a\0b", 3)); }, std::string("a\0b", 3)},
    {"title_line",
     [] { show_title_line(); },
     std::string("\x1b[36m\x1b[44m\x1b[1;0H") + "   " + title + "\x1b[37m\x1b[0m\x1b[1;0H"},
    {"version_line",
     [] { show_version_line(); },
     std::string("\x1b[30m\x1b[46m\x1b[24;0H") + "    " + version + "\x1b[37m\x1b[0m\x1b[1;0H"},
    {"closing_box",
     [] { show_closing_box(); },
     std::string(closing_box[0]) + "\n" + closing_box[1] + "\n" + closing_box[2] + "\n" + closing_box[3] + "\n" +
         closing_box[4] + "\n" + closing_box[5] + "\n" + closing_box[6] + "\n"},
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class ConsoleOperations : public testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleOperations, WriteExactBytes) {
  const ConsoleCase& c = GetParam();
  EXPECT_EQ(console_output_of(c.draw), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleOperations, testing::ValuesIn(console_cases),
                         [](const testing::TestParamInfo<ConsoleCase>& case_info) { return case_info.param.name; });

TEST(ConsoleTexts, BannersFillSeventyNineColumnsAndTheBoxThirtyNine) {
  // Bytes are columns on the console: both banners are 79 wide.
  std::string title_bytes = console_output_of(show_title_line);
  std::string version_bytes = console_output_of(show_version_line);
  EXPECT_EQ(title_bytes.substr(title_bytes.find('H') + 1, 79), std::string("   ") + title);
  EXPECT_EQ(version_bytes.substr(version_bytes.find('H') + 1, 79), std::string("    ") + version);
  for (const char* line : closing_box) EXPECT_EQ(std::string(line).size(), 39u) << line;
}

// The screen before the first key and the mail question each reach the
// terminal in one write: the output is collected and written when the
// program waits for a key.
TEST(ConsoleOutput, EachScreenIsOneWrite) {
  for (ConsoleCodeset codeset : {ConsoleCodeset::passthrough, ConsoleCodeset::utf8}) {
    ChildResult child = run_in_child("x1x", [codeset] {
      console_output_setup(codeset);
      output_flush();
      OutputCounters before = output_counters();  // earlier tests wrote too
      console_mode_reset();
      clear_screen();
      cursor_hide();
      show_intro_screen();
      OutputCounters intro = output_counters();
      DosTextFile macro;  // not open: the section's lines go nowhere
      write_start_section(macro, ask_mail_handling_or_stop());
      OutputCounters mail = output_counters();
      mail.bytes += 4;  // the closing set_color(0), still waiting in the buffer
      output_flush();
      return std::to_string(intro.write_calls - before.write_calls) + " " +
             std::to_string(intro.bytes - before.bytes) + " " + std::to_string(mail.write_calls - before.write_calls) +
             " " + std::to_string(mail.bytes - before.bytes);
    });
    ASSERT_EQ(child.exit_status, 0) << child.errors;
    unsigned long long intro_writes = 0, intro_bytes = 0, all_writes = 0, all_bytes = 0;
    ASSERT_EQ(std::sscanf(child.report.c_str(), "%llu %llu %llu %llu", &intro_writes, &intro_bytes, &all_writes,
                          &all_bytes),
              4);
    EXPECT_EQ(intro_writes, 1u);
    EXPECT_LT(intro_bytes, all_bytes);
    // The mail question, then its answer with "[enter]してね。": one write each.
    EXPECT_EQ(all_writes, 3u);
    EXPECT_EQ(all_bytes, child.output.size());
    EXPECT_TRUE(child.output.ends_with("\x1b[0m"));
    if (codeset == ConsoleCodeset::utf8) {
      EXPECT_NE(child.output.find(utf8("Niftyぽろ")), std::string::npos);
    } else {
      EXPECT_NE(child.output.find("Niftyぽろ"), std::string::npos);
    }
  }
}

}  // namespace
