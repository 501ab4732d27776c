// Faults of the file system under the program: a working directory it may
// not write to, names it writes that are taken by directories, a log it
// may not read, and a full disk (RLIMIT_FSIZE) for each file it writes.
// Every one must end soundly: the error screen of the file concerned and
// status 1 (or the normal end where the fault harms nothing), NIFTY.MAC
// with every whole section written so far and nothing else, a save that
// failed taken back whole, and the console given back (normal colours, the
// cursor shown).
//
// The permission faults need an ordinary user: when the tests run as root,
// which ignores permissions, the program runs as "nobody"
// (run_as_ordinary_user).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "support/byte_diagnostics.h"
#include "support/cp932_text.h"
#include "support/expected_screens.h"
#include "support/program_run.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"

namespace {

namespace fs = std::filesystem;
namespace st = expected_screens;

// Intro key, mail kept, [enter]; then "6" (to the top) draws the first page.
const std::string to_first_page = "x2x6";
const std::string leave_and_finish = "\x1b" "1x" + no_forums_script + "1";
// After a page: the reply key, a new message, edit, done, a title, register.
const std::string register_a_reply = "x0" "0\n" "1" "1" "title\n" "1";

constexpr char log_name[] = "NIF0904.LOG";

const std::string macro_error_text = " ★MACRO FILE [ NIFTY.MAC  ] が発生しなかった\n";
const std::string log_error_text = "  ★LOG-file[ NIF0904.LOG ]がありませんでした。\n";
std::string make_error_text(const std::string& name) { return "  ★MAKE-file[ " + name + " ]ができそこないました。\n"; }

// What NIFTY.MAC holds after the run.
enum class MacroAfter { none, start_section, start_and_res_up, complete, not_a_file };

// A file beside NIFTY.MAC and what it holds after the run, byte for byte.
struct FileAfter {
  std::string name;
  std::string bytes;
};

struct FileFaultCase {
  const char* name;
  std::function<void(const ProgramRun&)> setup;
  std::string keys;
  bool as_ordinary_user = false;
  long file_size_limit = -1;
  int status = 1;
  std::string screen_text;  // the error screen's message (status 1)
  MacroAfter macro = MacroAfter::start_section;
  std::vector<FileAfter> files_after = {};
};

void PrintTo(const FileFaultCase& c, std::ostream* out) { *out << c.name; }

void write_with_mode(const ProgramRun& run, const std::string& name, const std::string& bytes, fs::perms mode) {
  run.write_file(name, bytes);
  fs::permissions(run.directory() / name, mode);
}

// Lines of 80 bytes: a page's reply file is 21 * 83 bytes, its memo 21 * 82.
void write_log(const ProgramRun& run) { write_with_mode(run, log_name, numbered_log(60), fs::perms(0644)); }
// A memo of earlier runs that does not end in a whole line, as a save of a
// page that ends inside a long line leaves it: 10 * 82 + 4 bytes, which a
// limit of 2500 leaves no room to save a page (21 * 82) after.
const std::string earlier_memo = numbered_log(10, '-') + "half";
const std::string earlier_reply = "an earlier reply\r\n";
void read_only_directory(const ProgramRun& run) { fs::permissions(run.directory(), fs::perms(0555)); }
// A FIFO in the place of a file: opening it for reading waits for a writer,
// for writing for a reader, unless the open does not block.
void make_fifo(const ProgramRun& run, const std::string& name) {
  ASSERT_EQ(mkfifo((run.directory() / name).c_str(), 0666), 0);
}

std::vector<FileFaultCase> file_fault_cases() {
  auto log_in_read_only_directory = [](std::vector<std::string> writable) {
    return [writable](const ProgramRun& run) {
      write_log(run);
      for (const std::string& name : writable) write_with_mode(run, name, "", fs::perms(0666));
      read_only_directory(run);
    };
  };
  auto log_and_directory = [](std::string directory) {
    return [directory](const ProgramRun& run) {
      write_log(run);
      fs::create_directory(run.directory() / directory);
    };
  };
  return {
      {"read_only_directory_without_macro_file", read_only_directory, "xk", true, -1, 1, macro_error_text,
       MacroAfter::none},
      {"read_only_directory_reply_file", log_in_read_only_directory({"NIFTY.MAC"}), to_first_page + "k", true, -1, 1,
       make_error_text("RES1.res")},
      {"read_only_directory_memo", log_in_read_only_directory({"NIFTY.MAC", "RES1.res"}), to_first_page + "x8k",
       true, -1, 1, make_error_text("memo.doc")},
      // The files it needs are there: the run ends normally, and the reply
      // file that could not be deleted stays.
      {"read_only_directory_with_its_files", log_in_read_only_directory({"NIFTY.MAC", "RES1.res"}),
       to_first_page + leave_and_finish, true, -1, 0, "", MacroAfter::complete},
      {"unreadable_log",
       [](const ProgramRun& run) {
         write_with_mode(run, log_name, numbered_log(3), fs::perms::none);
         fs::permissions(run.directory(), fs::perms::all);
       },
       to_first_page + "k", true, -1, 1, log_error_text},
      {"reply_file_is_a_directory", log_and_directory("RES1.res"), to_first_page + "k", false, -1, 1,
       make_error_text("RES1.res")},
      {"next_reply_file_is_a_directory", log_and_directory("RES2.res"), to_first_page + register_a_reply + "k", false,
       -1, 1, make_error_text("RES2.res"), MacroAfter::start_and_res_up},
      {"memo_is_a_directory_at_save", log_and_directory("memo.doc"), to_first_page + "x8k", false, -1, 1,
       make_error_text("memo.doc")},
      {"memo_is_a_directory_at_clear", log_and_directory("memo.doc"), to_first_page + "x9k", false, -1, 1,
       make_error_text("memo.doc")},
      // The editor (true) is given the directory: nothing happens.
      {"memo_is_a_directory_in_the_editor", log_and_directory("memo.doc"), to_first_page + "x00\n3" + leave_and_finish,
       false, -1, 0, "", MacroAfter::complete},
      // FIFOs and devices where files are expected: the file's error screen
      // at once.  A link to a regular file is followed as before.
      {"macro_file_is_a_fifo", [](const ProgramRun& run) { make_fifo(run, "NIFTY.MAC"); }, "xk", false, -1, 1,
       macro_error_text, MacroAfter::not_a_file},
      {"macro_file_links_to_a_fifo",
       [](const ProgramRun& run) {
         make_fifo(run, "pipe");
         fs::create_symlink("pipe", run.directory() / "NIFTY.MAC");
       },
       "xk", false, -1, 1, macro_error_text, MacroAfter::not_a_file},
      {"macro_file_links_to_a_device",
       [](const ProgramRun& run) { fs::create_symlink("/dev/null", run.directory() / "NIFTY.MAC"); }, "xk", false, -1,
       1, macro_error_text, MacroAfter::not_a_file},
      {"macro_file_links_to_a_regular_file",
       [](const ProgramRun& run) {
         write_log(run);
         fs::create_directory(run.directory() / "wterm");
         run.write_file("wterm/NIFTY.MAC", "old");
         fs::create_symlink("wterm/NIFTY.MAC", run.directory() / "NIFTY.MAC");
       },
       to_first_page + leave_and_finish, false, -1, 0, "", MacroAfter::complete},
      {"log_is_a_fifo", [](const ProgramRun& run) { make_fifo(run, log_name); }, "x2xk", false, -1, 1, log_error_text},
      {"reply_file_is_a_fifo",
       [](const ProgramRun& run) {
         write_log(run);
         make_fifo(run, "RES1.res");
       },
       to_first_page + "k", false, -1, 1, make_error_text("RES1.res")},
      {"memo_is_a_fifo_at_save",
       [](const ProgramRun& run) {
         write_log(run);
         make_fifo(run, "memo.doc");
       },
       to_first_page + "x8k", false, -1, 1, make_error_text("memo.doc")},
      {"memo_is_a_fifo_at_clear",
       [](const ProgramRun& run) {
         write_log(run);
         make_fifo(run, "memo.doc");
       },
       to_first_page + "x9k", false, -1, 1, make_error_text("memo.doc")},
      // The limit lets the start section through, but not a page of the
      // reply file (21 * 83 bytes): the reply file is left empty, not half
      // a view to be edited and uploaded as if it were the view.
      {"disk_full_in_the_reply_file", [](const ProgramRun& run) { write_log(run); }, to_first_page + "k", false, 1650, 1,
       make_error_text("RES1.res"), MacroAfter::start_section, {{"RES1.res", ""}}},
      // A reply file left by an earlier run is emptied by the drawing, and
      // stays so.
      {"disk_full_in_a_reply_file_written_before",
       [](const ProgramRun& run) {
         write_log(run);
         run.write_file("RES1.res", earlier_reply);
       },
       to_first_page + "k", false, 1650, 1, make_error_text("RES1.res"), MacroAfter::start_section,
       {{"RES1.res", ""}}},
      // Room for a page's reply file and one memo save, not two.
      {"disk_full_in_the_memo", [](const ProgramRun& run) { write_log(run); }, to_first_page + "x8x8k", false, 2500, 1,
       make_error_text("memo.doc")},
      // The save that does not fit leaves memo.doc as it was, to the byte.
      {"disk_full_in_a_memo_written_before",
       [](const ProgramRun& run) {
         write_log(run);
         run.write_file("memo.doc", earlier_memo);
       },
       to_first_page + "x8k", false, 2500, 1, make_error_text("memo.doc"), MacroAfter::start_section,
       {{"memo.doc", earlier_memo}}},
      // The RES-up section does not fit after the start section: it is
      // taken back whole.
      {"disk_full_in_a_res_up_section", [](const ProgramRun& run) { write_log(run); },
       to_first_page + register_a_reply + "k", false, 1606 + 300, 1, macro_error_text, MacroAfter::start_section},
  };
}

class FileFault : public ::testing::TestWithParam<FileFaultCase> {};

TEST_P(FileFault, EndsSoundly) {
  const FileFaultCase& c = GetParam();
  ProgramRun run;
  c.setup(run);
  RunOptions options;
  options.arguments = {log_name};
  options.environment = quiet_environment(run.directory());
  options.file_size_limit = c.file_size_limit;
  ChildResult result;
  if (c.as_ordinary_user) {
    if (!run_as_ordinary_user(run, c.keys, options, result)) GTEST_SKIP() << "no ordinary user to run as";
  } else {
    result = run.run(c.keys, options);
  }
  EXPECT_EQ(result.signal_number, 0);
  EXPECT_EQ(result.exit_status, c.status);
  EXPECT_EQ(result.errors, "") << "the error screen, not the end of the input, ends the run";
  if (c.status == 1) {
    EXPECT_NE(result.output.find(c.screen_text), std::string::npos) << c_literal(result.output.substr(result.output.size() > 600 ? result.output.size() - 600 : 0));
    EXPECT_TRUE(result.output.ends_with(st::color(0) + st::cursor_shown + st::clear));
    EXPECT_EQ(result.output.find(st::closing_box[3]), std::string::npos);
  }
  // A FIFO or a device stays what it was (reading a FIFO would wait for a
  // writer).
  if (c.macro == MacroAfter::not_a_file) {
    EXPECT_FALSE(fs::is_regular_file(run.directory() / "NIFTY.MAC"));
    return;
  }
  std::string macro = run.read_file("NIFTY.MAC");
  switch (c.macro) {
    case MacroAfter::none: EXPECT_FALSE(run.has_file("NIFTY.MAC")); break;
    case MacroAfter::start_section: EXPECT_EQ(macro, start_section()); break;
    case MacroAfter::start_and_res_up:
      EXPECT_TRUE(macro.starts_with(start_section()));
      EXPECT_NE(macro.find("\r\nREND1:\r\n"), std::string::npos);
      break;
    case MacroAfter::complete: EXPECT_EQ(macro, plain_run_macro()); break;
    case MacroAfter::not_a_file: break;
  }
  if (c.macro != MacroAfter::none) {
    EXPECT_EQ(macro_line_fault(macro), "");
  }
  for (const FileAfter& file : c.files_after) {
    EXPECT_EQ(run.read_file(file.name), file.bytes) << file.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FileFault, ::testing::ValuesIn(file_fault_cases()),
                         [](const ::testing::TestParamInfo<FileFaultCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// What the faults leave of the files beside NIFTY.MAC.
TEST(FileFaultLeftovers, ReadOnlyDirectoryKeepsTheReplyFileItCouldNotDelete) {
  ProgramRun run;
  write_log(run);
  write_with_mode(run, "NIFTY.MAC", "", fs::perms(0666));
  write_with_mode(run, "RES1.res", "", fs::perms(0666));
  read_only_directory(run);
  RunOptions options;
  options.arguments = {log_name};
  options.environment = quiet_environment(run.directory());
  ChildResult result;
  if (!run_as_ordinary_user(run, to_first_page + leave_and_finish, options, result)) GTEST_SKIP();
  EXPECT_EQ(result.exit_status, 0);
  // The view last drawn, quoted: the first 21 lines of the log.
  std::string expected;
  std::string log = numbered_log(21);
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find('\n', at) + 1;
    expected += ">" + log.substr(at, end - at);
    at = end;
  }
  EXPECT_EQ(run.read_file("RES1.res"), expected);
}

TEST(FileFaultLeftovers, FullDiskKeepsTheMemoSavedBefore) {
  ProgramRun run;
  write_log(run);
  RunOptions options;
  options.arguments = {log_name};
  options.environment = quiet_environment(run.directory());
  options.file_size_limit = 2500;
  ChildResult result = run.run(to_first_page + "x8x8k", options);
  EXPECT_EQ(result.exit_status, 1);
  // The first save whole; the second, which did not fit, taken back whole.
  EXPECT_EQ(run.read_file("memo.doc"), numbered_log(21));
}

}  // namespace
