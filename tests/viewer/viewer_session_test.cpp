// Whole viewer sessions: scripted keys over a capture log, from the first
// command after the index pass to the exit menu.  Each session is checked by
// what it leaves on disk — the reply files, memo.doc and NIFTY.MAC, byte for
// byte — and by the page number and reply file of every drawing, read from
// the status line.  The expected bytes are composed from the log's reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/cp932_text.h"
#include "support/dos_text_model.h"
#include "support/expected_up_sections.h"
#include "support/program_run.h"
#include "support/run_scripts.h"
#include "support/viewer_fixture.h"

namespace fs = std::filesystem;

namespace {

// Intro key, mail answer 2 (keep), [enter].
const std::string up_to_viewer = "x2x";
// After exit answer 1: the forum questions answered "no", log-off "1".
const std::string after_viewer = no_forums_script + "1";

// Keys as the keyboard delivers them: a PC's two-byte keys are a 0 byte and
// the scan code.
std::string pc_key(int code) { return std::string{'\0', static_cast<char>(code)}; }
std::string function_key(int number) { return pc_key(0x3A + number); }
const std::string f1 = function_key(1), f2 = function_key(2), f3 = function_key(3),
                  f8 = function_key(8), f9 = function_key(9), f10 = function_key(10);
const std::string home = pc_key(0x47), up = pc_key(0x48), page_up = pc_key(0x49), left = pc_key(0x4B),
                  right = pc_key(0x4D), end_key = pc_key(0x4F), down = pc_key(0x50), page_down = pc_key(0x51),
                  insert = pc_key(0x52), del = pc_key(0x53);
const std::string backspace = "\x08", tab = "\t", enter = "\r", esc = "\x1b";

// A view: 21 reads from read `first` (counted from 1), fewer at the end of
// the log, none beyond it.
std::vector<std::string> view_reads(const std::vector<std::string>& reads, int first) {
  std::vector<std::string> view;
  for (int k = first; k < first + 21 && k <= static_cast<int>(reads.size()); ++k) view.push_back(reads[k - 1]);
  return view;
}

// The reply file of a view: each read after ">", as DOS text.
std::string quoted_view(const std::vector<std::string>& reads, int first) {
  std::string text;
  for (const std::string& read : view_reads(reads, first)) text += ">" + read;
  return dos_lines(text);
}

// A view saved to memo.doc: the reads unchanged, as DOS text.
std::string memo_view(const std::vector<std::string>& reads, int first) {
  std::string text;
  for (const std::string& read : view_reads(reads, first)) text += read;
  return dos_lines(text);
}

// Every drawing ends with the status line "... - P<page>/<count> ] [Next]次頁
// ★[<reply file>] "; this lists "<page>/<count> <reply file>" for each.
std::vector<std::string> drawings(const std::string& output) {
  const std::string marker = " ] [Next]次頁 ★[";
  std::vector<std::string> found;
  for (std::size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
    std::size_t page = output.rfind(" - P", at) + 4;
    std::size_t name = at + marker.size();
    std::size_t name_end = output.find(']', name);
    found.push_back(output.substr(page, at - page) + " " + output.substr(name, name_end - name));
  }
  return found;
}

struct ReplyFile {
  std::string name;
  int first_read;  // the first read of the view it quotes; 0: no such file
};

struct SessionCase {
  const char* name;
  std::string keys;                // from the first command on; the last ones leave the viewer
  bool back_to_main = false;       // left with exit answer 1: the run goes on to the forum questions
  std::vector<std::string> pages;  // "<page>/<count> <reply file>" of each drawing
  std::vector<ReplyFile> reply_files;
  std::optional<std::vector<int>> memo_views = {};  // first reads of the views in memo.doc; none: no memo.doc
  std::string memo_before = {};    // memo.doc before the run, when not empty
  std::string memo_kept = {};      // what of it memo.doc still holds before the views
  std::vector<std::vector<std::string>> up_sections = {};  // registered, in order
  std::vector<std::string> output_has = {};  // texts that the screens show
  int shell_runs = 0;
  std::string log = "seventy_lines.log";
};

void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

// The seventy-line log: its first line is a conference header line, so
// every page's reply target is forum FGALAPA, conference 12.  Pages 1 to 4
// begin at reads 1, 22, 43 and 64; page 4 has 7 reads.  Views are named by
// their first read; 71 is the empty view after the end.
const std::string leave_with_3 = esc + "3x";
const std::string leave_with_1 = esc + "1x";

ResUpTarget reply_to_forum(int section, int reply_to, const std::string& title = " ") {
  ResUpTarget target;
  target.forum = "FGALAPA";
  target.conference = 12;
  target.reply_to = reply_to;
  target.section = section;
  target.file_name = "RES" + std::to_string(section) + ".res";
  target.title = title;
  return target;
}

// A reply dialog that edits the reply file with "true" (which changes
// nothing) and confirms each step: the number question, then [E] with the
// editor's name, [1] edit, [1] ok, then `middle` (the title or the mail
// form), then [1] register.
std::string reply_keys(const std::string& number, const std::string& middle) {
  return number + "\n" + "Etrue\n" + "1" + "1" + middle + "1";
}

std::vector<SessionCase> session_cases() {
  const std::vector<std::string> page_1(1, "1/4 RES1.res");
  return {
      // The first command after the index pass.
      {.name = "first_key_f3_rest_screen_then_page_1",
       .keys = f3 + f8 + f3 + f8 + leave_with_3,
       .pages = {"1/4 RES1.res", "1/4 RES1.res", "2/4 RES1.res", "2/4 RES1.res"},
       .reply_files = {{"RES1.res", 22}},
       .memo_views = std::vector<int>{1, 22},
       .output_has = {"ふぅ、疲れた、ちょっとひと休み。(^^;"}},
      {.name = "first_key_blank_shows_the_first_reads_as_page_2",
       .keys = " " + f8 + " " + f8 + leave_with_3,
       .pages = {"2/4 RES1.res", "2/4 RES1.res", "3/4 RES1.res", "3/4 RES1.res"},
       .reply_files = {{"RES1.res", 22}},
       .memo_views = std::vector<int>{1, 22}},
      {.name = "digits_act_as_the_second_byte",
       .keys = "63" + enter + "x" + f8 + "33" + f8 + leave_with_3,
       .pages = {"1/4 RES1.res", "1/4 RES1.res", "1/4 RES1.res", "2/4 RES1.res", "2/4 RES1.res"},
       .reply_files = {{"RES1.res", 22}},
       .memo_views = std::vector<int>{1, 22},
       .output_has = {"[F1]か[Enter]    で、このへるぷを表示します。(謎)"}},
      // Paging.
      {.name = "next_page_at_the_last_page_goes_on_to_an_empty_view",
       .keys = backspace + "3\n" + page_down + f8 + " " + f8 + right + left + f8 + leave_with_3,
       .pages = {"3/4 RES1.res", "4/4 RES1.res", "4/4 RES1.res", "4/4 RES1.res", "4/4 RES1.res", "4/4 RES1.res",
                 "3/4 RES1.res", "3/4 RES1.res"},
       .reply_files = {{"RES1.res", 43}},
       .memo_views = std::vector<int>{64, 71, 43}},
      {.name = "three_line_downs_then_next_page_starts_24_reads_on",
       .keys = "6" + repeated(down, 3) + f8 + page_down + f8 + left + right + f8 + leave_with_3,
       .pages = {"1/4 RES1.res", "1/4 RES1.res", "1/4 RES1.res", "1/4 RES1.res", "1/4 RES1.res", "2/4 RES1.res",
                 "2/4 RES1.res", "1/4 RES1.res", "2/4 RES1.res", "2/4 RES1.res"},
       .reply_files = {{"RES1.res", 22}},
       .memo_views = std::vector<int>{4, 25, 22},
       .output_has = {"次頁に3行めりこみ ［↓］"}},
      {.name = "twenty_three_line_downs_stop_at_22",
       .keys = "6" + repeated(down, 23) + f8 + up + f8 + leave_with_3,
       .pages = std::vector<std::string>(27, "1/4 RES1.res"),
       .reply_files = {{"RES1.res", 22}},
       .memo_views = std::vector<int>{23, 22},
       .output_has = {"次頁に22行めりこみ ［↓］", "次頁に21行めりこみ ［↑］"}},
      {.name = "line_up_at_0_stays",
       .keys = "6" + up + f8 + leave_with_3,
       .pages = std::vector<std::string>(3, "1/4 RES1.res"),
       .reply_files = {{"RES1.res", 1}},
       .memo_views = std::vector<int>{1},
       .output_has = {"次頁に0行めりこみ ［↑］"}},
      {.name = "previous_page_at_page_1",
       .keys = "5" + f8 + page_up + f8 + leave_with_3,
       .pages = std::vector<std::string>(4, "1/4 RES1.res"),
       .reply_files = {{"RES1.res", 1}},
       .memo_views = std::vector<int>{1, 1},
       .output_has = {"★もどってる"}},
      {.name = "top_after_paging",
       .keys = "   " + home + f8 + leave_with_3,
       .pages = {"2/4 RES1.res", "3/4 RES1.res", "4/4 RES1.res", "1/4 RES1.res", "1/4 RES1.res"},
       .reply_files = {{"RES1.res", 1}},
       .memo_views = std::vector<int>{1}},
      // The jump dialog.
      {.name = "jump_with_0_shows_the_current_page_from_its_start",
       .keys = "  " + down + f8 + backspace + "0\n" + f8 + down + f8 + leave_with_3,
       .pages = {"2/4 RES1.res", "3/4 RES1.res", "3/4 RES1.res", "3/4 RES1.res", "3/4 RES1.res", "3/4 RES1.res",
                 "3/4 RES1.res", "3/4 RES1.res"},
       .reply_files = {{"RES1.res", 23}},
       .memo_views = std::vector<int>{23, 22, 23},
       .output_has = {"■ 今日のlogは p-[ 1 ] から　p-[ 4 ]　あります。", "■ 現在のページは p-[ 3 ]だす。"}},
      {.name = "jump_beyond_the_last_page_shows_the_last",
       .keys = backspace + "99\n" + f8 + leave_with_3,
       .pages = {"4/4 RES1.res", "4/4 RES1.res"},
       .reply_files = {{"RES1.res", 64}},
       .memo_views = std::vector<int>{64}},
      {.name = "jump_with_letters_repeats_the_last_target",
       .keys = backspace + "abc\n" + f8 + backspace + "3\n" + " " + backspace + "zz\n" + f8 + leave_with_3,
       .pages = {"1/4 RES1.res", "1/4 RES1.res", "3/4 RES1.res", "4/4 RES1.res", "3/4 RES1.res", "3/4 RES1.res"},
       .reply_files = {{"RES1.res", 43}},
       .memo_views = std::vector<int>{1, 43}},
      {.name = "jump_to_a_negative_number_shows_page_1",
       .keys = "  " + backspace + "-5\n" + f8 + leave_with_3,
       .pages = {"2/4 RES1.res", "3/4 RES1.res", "1/4 RES1.res", "1/4 RES1.res"},
       .reply_files = {{"RES1.res", 1}},
       .memo_views = std::vector<int>{1}},
      // Screens that return to the same view, scrolled as it was; "*" runs
      // the shell of SHELL, which notes that it ran.
      {.name = "help_notice_rest_and_shell_return_to_the_scrolled_view",
       .keys = "6" + down + f1 + "x" + f2 + "x" + pc_key('z') + "x" + "*" + f8 + leave_with_3,
       .pages = std::vector<std::string>(7, "1/4 RES1.res"),
       .reply_files = {{"RES1.res", 2}},
       .memo_views = std::vector<int>{2},
       .output_has = {"[ESC]か[E]　     で、tobi482を終了します。",
                      "はぁい、毎度ご利用ありがとうございます。mizuku (..)です。",
                      "ふぅ、疲れた、ちょっとひと休み。(^^;", "★tobi482から、一時、dosに落ちます----[戻りはEXIT]"},
       .shell_runs = 1},
      // memo.doc.
      {.name = "memo_saved_twice_holds_the_view_twice_after_what_was_there",
       .keys = "6" + f8 + insert + leave_with_3,
       .pages = std::vector<std::string>(3, "1/4 RES1.res"),
       .reply_files = {{"RES1.res", 1}},
       .memo_views = std::vector<int>{1, 1},
       .memo_before = "old memo\r\n",
       .memo_kept = "old memo\r\n"},
      {.name = "memo_cleared_then_saved_holds_only_the_save",
       .keys = "6" + f9 + " " + f8 + leave_with_3,
       .pages = {"1/4 RES1.res", "1/4 RES1.res", "2/4 RES1.res", "2/4 RES1.res"},
       .reply_files = {{"RES1.res", 22}},
       .memo_views = std::vector<int>{22},
       .memo_before = "old memo\r\n"},
      {.name = "memo_cleared_last_is_empty",
       .keys = "6" + f8 + del + leave_with_3,
       .pages = std::vector<std::string>(3, "1/4 RES1.res"),
       .reply_files = {{"RES1.res", 1}},
       .memo_views = std::vector<int>{}},
      {.name = "memo_of_a_dos_log_keeps_its_lines_and_a_lone_cr",
       .keys = "6" + f8 + leave_with_3,
       .pages = {"1/1 RES1.res", "1/1 RES1.res"},
       .reply_files = {{"RES1.res", 1}},
       .memo_views = std::vector<int>{1},
       .log = "crlf_eof.log"},
      // The exit menu.
      {.name = "exit_1_deletes_the_reply_file_of_the_last_view",
       .keys = "6" + leave_with_1,
       .back_to_main = true,
       .pages = page_1,
       .reply_files = {{"RES1.res", 0}},
       .output_has = {" ■　 あらら、今日は収穫なかったの？"}},
      {.name = "exit_by_e_and_answer_1",
       .keys = " E1x",
       .back_to_main = true,
       .pages = {"2/4 RES1.res"},
       .reply_files = {{"RES1.res", 0}}},
      {.name = "exit_3_ends_the_program_and_keeps_the_reply_file",
       .keys = "6 e3x",
       .pages = {"1/4 RES1.res", "2/4 RES1.res"},
       .reply_files = {{"RES1.res", 22}},
       .output_has = {" ■　とっとと、終わらせていただきます。"}},
      {.name = "exit_other_answers_go_on_with_the_following_reads",
       .keys = "6" + esc + "2" + f8 + "e\xC7" + f8 + "Ex" + leave_with_3,
       .pages = std::vector<std::string>(6, "1/4 RES1.res"),
       .reply_files = {{"RES1.res", 64}},
       .memo_views = std::vector<int>{22, 43}},
      // Registrations.
      {.name = "two_replies_registered_as_sections_1_and_2",
       .keys = "6" + f10 + reply_keys("0", "title1\n") + " " + end_key + reply_keys("1682", "") + leave_with_1,
       .back_to_main = true,
       .pages = {"1/4 RES1.res", "1/4 RES2.res", "2/4 RES2.res", "2/4 RES3.res"},
       .reply_files = {{"RES1.res", 1}, {"RES2.res", 22}, {"RES3.res", 0}},
       .up_sections = {res_up_lines(reply_to_forum(1, 0, "title1")), res_up_lines(reply_to_forum(2, 1682))}},
      {.name = "mail_cancelled_with_an_exclamation_mark",
       .keys = "6" + tab + "!\n" + f8 + f10 + reply_keys("0", "abc\nhello\n") + leave_with_1,
       .back_to_main = true,
       .pages = {"1/4 RES1.res", "1/4 RES1.res", "1/4 RES1.res", "1/4 RES2.res"},
       .reply_files = {{"RES1.res", 22}, {"RES2.res", 0}},
       .memo_views = std::vector<int>{22},
       // The target stays a mail after the cancel: the reply key registers a mail.
       .up_sections = {mail_up_lines({"ABC", "hello", 1, "RES1.res"})},
       .output_has = {"[1] MAIL送付先 id [ QZX48105 ]", "■id   [ ! ]", "[1] MAIL送付先 id [ ! ]"}},
      {.name = "mail_registered",
       .keys = "6" + tab + "qzx00001\n" + "Etrue\n" + "1" + "1" + "qzx00001\n" + "hi\n" + "1" + leave_with_1,
       .back_to_main = true,
       .pages = {"1/4 RES1.res", "1/4 RES2.res"},
       .reply_files = {{"RES1.res", 1}, {"RES2.res", 0}},
       .up_sections = {mail_up_lines({"QZX00001", "hi", 1, "RES1.res"})}},
      {.name = "mail_recipient_longer_than_its_field_is_cut_to_39_bytes",
       .keys = "6" + tab + std::string(45, 'a') + "\n" + "Etrue\n" + "1" + "1" + std::string(45, 'b') + "\n" + "hi\n" +
               "1" + leave_with_1,
       .back_to_main = true,
       .pages = {"1/4 RES1.res", "1/4 RES2.res"},
       .reply_files = {{"RES1.res", 1}, {"RES2.res", 0}},
       .up_sections = {mail_up_lines({std::string(39, 'B'), "hi", 1, "RES1.res"})},
       .output_has = {"■id   [ " + std::string(39, 'A') + " ]", "[1] MAIL送付先 id [ " + std::string(39, 'A') + " ]"}},
  };
}

class ViewerSession : public testing::TestWithParam<SessionCase> {};

TEST_P(ViewerSession, LeavesTheFilesOfItsViews) {
  const SessionCase& c = GetParam();
  const std::string log_bytes = read_whole_file(fixture_log(c.log));
  const std::vector<std::string> reads = dos_text_reads(log_bytes);
  ASSERT_FALSE(reads.empty());

  ProgramRun run;
  run.write_file("NIF0904.LOG", log_bytes);
  if (!c.memo_before.empty()) run.write_file("memo.doc", c.memo_before);
  run.write_file("shell.sh", "#!/bin/sh\necho ran >> shell.log\n");
  fs::permissions(run.directory() / "shell.sh", fs::perms::owner_all);
  RunOptions options;
  options.arguments = {"NIF0904.LOG"};
  options.environment.push_back("SHELL=" + (run.directory() / "shell.sh").string());
  ChildResult result = run.run(up_to_viewer + c.keys + (c.back_to_main ? after_viewer : ""), options);

  EXPECT_EQ(result.exit_status, c.back_to_main ? 0 : 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(drawings(result.output), c.pages);
  for (const ReplyFile& file : c.reply_files) {
    if (file.first_read == 0) {
      EXPECT_FALSE(run.has_file(file.name)) << file.name;
    } else {
      EXPECT_EQ(run.read_file(file.name), quoted_view(reads, file.first_read)) << file.name;
    }
  }
  if (c.memo_views) {
    std::string memo = c.memo_kept;
    for (int first : *c.memo_views) memo += memo_view(reads, first);
    EXPECT_EQ(run.read_file("memo.doc"), memo);
  } else {
    EXPECT_FALSE(run.has_file("memo.doc"));
  }

  std::string macro = golden_macro_text("start_section.txt");
  for (const std::vector<std::string>& section : c.up_sections) macro += dos_text(section);
  if (c.back_to_main) macro += no_forums_section + "ENDSET:\r\n" + golden_macro_text("logoff_section.txt");
  EXPECT_EQ(run.read_file("NIFTY.MAC"), macro);

  for (const std::string& text : c.output_has) EXPECT_NE(result.output.find(text), std::string::npos) << utf8(text);
  EXPECT_EQ(run.has_file("shell.log") ? run.read_file("shell.log") : "", repeated("ran\n", c.shell_runs));
}

// Leaving at the first command, before any page is drawn: the viewer made
// no reply file, so none is deleted, neither one of an earlier run nor a
// file that happens to carry the reply file name the program starts with.
TEST(ViewerSessionEnd, LeavingBeforeAnyPageDeletesNoFile) {
  ProgramRun run;
  run.write_file("NIF0904.LOG", read_whole_file(fixture_log("seventy_lines.log")));
  run.write_file("RES.RES", "mine\r\n");
  run.write_file("RES1.res", "an earlier reply\r\n");
  RunOptions options;
  options.arguments = {"NIF0904.LOG"};
  ChildResult result = run.run(up_to_viewer + leave_with_1 + after_viewer, options);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(drawings(result.output).empty());
  EXPECT_EQ(run.read_file("RES.RES"), "mine\r\n");
  EXPECT_EQ(run.read_file("RES1.res"), "an earlier reply\r\n");
  EXPECT_EQ(run.read_file("NIFTY.MAC"), golden_macro_text("start_section.txt") + no_forums_section + "ENDSET:\r\n" +
                                            golden_macro_text("logoff_section.txt"));
}

// memo.doc that cannot be opened, for the save and for the clear: the
// memo error screen, a key, status 1; the reply file of the view stays.
TEST(ViewerSessionEnd, MemoThatCannotBeOpenedEndsOnItsScreen) {
  for (const std::string& memo_key : {f8, f9}) {
    SCOPED_TRACE(memo_key == f8 ? "save" : "clear");
    ProgramRun run;
    run.write_file("NIF0904.LOG", read_whole_file(fixture_log("seventy_lines.log")));
    fs::create_directory(run.directory() / "memo.doc");
    RunOptions options;
    options.arguments = {"NIF0904.LOG"};
    ChildResult result = run.run(up_to_viewer + "6" + memo_key + "k", options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.errors, "");
    EXPECT_NE(result.output.find(" [memo.doc] フアィルがありますが  \n"), std::string::npos);
    EXPECT_NE(result.output.find("  ★MAKE-file[ memo.doc ]ができそこないました。\n"), std::string::npos);
    EXPECT_EQ(run.read_file("RES1.res"), quoted_view(dos_text_reads(read_whole_file(fixture_log("seventy_lines.log"))), 1));
    EXPECT_EQ(run.read_file("NIFTY.MAC"), golden_macro_text("start_section.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerSession, testing::ValuesIn(session_cases()),
                         [](const testing::TestParamInfo<SessionCase>& case_info) { return case_info.param.name; });

}  // namespace
