// The editor's UTF-8 copy on a UTF-8 terminal: where it is made, how the
// edits come back, and what an ending signal leaves.  The file itself, in
// cp932, never goes to the editor; an edit is never written where the user
// may not write, nor lost when it cannot be stored; a symbolic link stays a
// link; a copy that does not fit on the disk is none; and no copy is left
// behind by HUP or TERM.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "support/byte_diagnostics.h"
#include "support/cp932_text.h"
#include "support/program_run.h"
#include "support/pty_screen.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"

namespace {

namespace fs = std::filesystem;

constexpr char log_name[] = "NIF0904.LOG";
const std::string memo_text = "メモです\r\n";  // cp932
// The editor notes the file it was given and adds a line to it.
const std::string editor_script = "printf '%s' \"$1\" > editor_copy.txt\nprintf 'added\\r\\n' >> \"$1\"\n";

struct EditorCopyCase {
  const char* name;
  std::function<void(const ProgramRun&)> setup;
  std::string temporary;  // TMPDIR below the run's directory; empty: the directory itself
  bool as_ordinary_user;
  std::string copy_in;    // where the editor's file must be: "TMPDIR", or another
                          // directory; empty: no editor runs
  std::string memo_after;
  bool memo_stays_a_link = false;
  std::string notice;     // cp932; empty: none
  bool copy_kept = false;
  long file_size_limit = -1;  // RLIMIT_FSIZE, when not -1
};

void PrintTo(const EditorCopyCase& c, std::ostream* out) { *out << c.name; }

class EditorCopy : public ::testing::TestWithParam<EditorCopyCase> {};

TEST_P(EditorCopy, NeverGivesTheEditorTheFileNorLosesTheEdit) {
  const EditorCopyCase& c = GetParam();
  ProgramRun run;
  run.write_file(log_name, "line 1\r\nline 2\r\n");
  run.write_file("memo.doc", memo_text);
  run.write_file("editor.sh", editor_script);
  fs::permissions(run.directory() / "editor.sh", fs::perms(0755));
  c.setup(run);
  RunOptions options;
  options.arguments = {log_name};
  options.environment = quiet_environment(run.directory(), "C.UTF-8");
  const std::string editor = (run.directory() / "editor.sh").string();
  for (std::string& variable : options.environment) {
    if (variable.starts_with("EDITOR=") || variable.starts_with("VISUAL=")) variable.resize(variable.find('=') + 1);
    if (variable.starts_with("EDITOR=")) variable += editor;
    if (variable.starts_with("TMPDIR=")) variable = "TMPDIR=" + (run.directory() / c.temporary).string();
  }
  options.timeout_seconds = 10;
  options.file_size_limit = c.file_size_limit;
  // To the first page; the reply key, a new message; [3] edits memo.doc;
  // a key for any notice; leave, no forums, log-off.
  std::string keys = "x2x6" "x0" "0\n" "3" "k" "\x1b" "1x" + no_forums_script + "1";
  ChildResult result;
  if (c.as_ordinary_user) {
    if (!run_as_ordinary_user(run, keys, options, result)) GTEST_SKIP() << "no ordinary user to run as";
  } else {
    result = run.run(keys, options);
  }
  EXPECT_EQ(result.exit_status, 0) << result.errors;

  std::string copy = run.has_file("editor_copy.txt") ? run.read_file("editor_copy.txt") : "";
  if (c.copy_in.empty()) {
    EXPECT_EQ(copy, "") << "the editor ran";
  } else {
    std::string directory = c.copy_in == "TMPDIR" ? (run.directory() / c.temporary).string() : c.copy_in;
    EXPECT_TRUE(copy.starts_with(directory + "/tobi482-")) << copy;
    EXPECT_TRUE(copy.ends_with("-memo.doc")) << copy;
  }
  if (c.memo_after == "<fifo>") {
    EXPECT_TRUE(fs::is_fifo(run.directory() / "memo.doc"));  // reading it would wait for a writer
  } else {
    EXPECT_EQ(run.read_file("memo.doc"), c.memo_after);
  }
  EXPECT_EQ(fs::is_symlink(run.directory() / "memo.doc"), c.memo_stays_a_link);
  if (!c.notice.empty()) {
    EXPECT_NE(result.output.find(utf8(c.notice)), std::string::npos) << result.output;
  }
  if (!copy.empty()) {
    EXPECT_EQ(fs::exists(copy), c.copy_kept);
    if (c.copy_kept) {
      EXPECT_EQ(read_whole_file(copy), utf8(memo_text) + "added\r\n");
      EXPECT_NE(result.output.find(utf8("編集した内容は[") + copy + utf8("]に残してあります。")), std::string::npos);
      fs::remove(copy);
    }
  }
  EXPECT_EQ(macro_line_fault(run.read_file("NIFTY.MAC")), "");
  // No copy left in TMPDIR, whole or cut.
  const fs::path temporary = run.directory() / c.temporary;
  for (const auto& entry : fs::directory_iterator(fs::is_directory(temporary) ? temporary : run.directory())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("tobi482-")) << entry.path();
  }
}

void open_directory(const ProgramRun& run) { fs::permissions(run.directory(), fs::perms::all); }

INSTANTIATE_TEST_SUITE_P(
    TemporaryDirectory, EditorCopy,
    ::testing::Values(
        // An unusable TMPDIR: the copy is made in /tmp, and the file is not
        // handed to the editor as it is.
        EditorCopyCase{"missing", [](const ProgramRun&) {}, "no-such-directory", false, "/tmp",
                       memo_text + "added\r\n", false, ""},
        EditorCopyCase{"a_plain_file", [](const ProgramRun& run) { run.write_file("plain", ""); }, "plain", false,
                       "/tmp", memo_text + "added\r\n", false, ""},
        EditorCopyCase{"not_writable",
                       [](const ProgramRun& run) {
                         open_directory(run);
                         fs::permissions(run.directory() / "memo.doc", fs::perms(0666));
                         fs::create_directory(run.directory() / "read-only");
                         fs::permissions(run.directory() / "read-only", fs::perms(0555));
                       },
                       "read-only", true, "/tmp", memo_text + "added\r\n", false, ""},
        // No copy can be made of a file that cannot be read: the editor
        // does not start on the file itself.
        EditorCopyCase{"memo_unreadable",
                       [](const ProgramRun& run) {
                         open_directory(run);
                         fs::permissions(run.directory() / "memo.doc", fs::perms(0222));
                       },
                       "", true, "", memo_text, false, "[memo.doc]の編集用の写しが作れないので"},
        EditorCopyCase{"memo_is_a_fifo",
                       [](const ProgramRun& run) {
                         fs::remove(run.directory() / "memo.doc");
                         ASSERT_EQ(mkfifo((run.directory() / "memo.doc").c_str(), 0666), 0);
                       },
                       "", false, "", "<fifo>", false, "[memo.doc]の編集用の写しが作れないので"}),
    [](const ::testing::TestParamInfo<EditorCopyCase>& param_info) { return std::string(param_info.param.name); });

// A memo of 4000 cp932 bytes is 6000 in UTF-8: its copy does not fit
// under a limit of 5000, which every other file does.  No part of a copy
// stays, and no editor starts.
const std::string long_memo = repeated("メモです\r\n", 400);

INSTANTIATE_TEST_SUITE_P(
    FullDisk, EditorCopy,
    ::testing::Values(EditorCopyCase{"copy_does_not_fit",
                                     [](const ProgramRun& run) { run.write_file("memo.doc", long_memo); }, "", false,
                                     "", long_memo, false, "[memo.doc]の編集用の写しが作れないので", false, 5000}),
    [](const ::testing::TestParamInfo<EditorCopyCase>& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    WriteBack, EditorCopy,
    ::testing::Values(
        // Through the link into its target; the link stays.
        EditorCopyCase{"through_a_symbolic_link",
                       [](const ProgramRun& run) {
                         fs::create_directory(run.directory() / "notes");
                         fs::rename(run.directory() / "memo.doc", run.directory() / "notes" / "memo.doc");
                         fs::create_symlink("notes/memo.doc", run.directory() / "memo.doc");
                       },
                       "", false, "TMPDIR", memo_text + "added\r\n", true, ""},
        // A file the user may not write keeps its bytes; the copy keeps the
        // edit and is named.
        EditorCopyCase{"not_writable",
                       [](const ProgramRun& run) {
                         open_directory(run);
                         fs::permissions(run.directory() / "memo.doc", fs::perms(0444));
                       },
                       "", true, "TMPDIR", memo_text, false, "編集した内容を[memo.doc]に書き戻せませんでした。", true},
        EditorCopyCase{"link_to_a_file_not_writable",
                       [](const ProgramRun& run) {
                         open_directory(run);
                         fs::create_directory(run.directory() / "notes");
                         fs::permissions(run.directory() / "notes", fs::perms::all);
                         fs::rename(run.directory() / "memo.doc", run.directory() / "notes" / "memo.doc");
                         fs::permissions(run.directory() / "notes" / "memo.doc", fs::perms(0444));
                         fs::create_symlink("notes/memo.doc", run.directory() / "memo.doc");
                       },
                       "", true, "TMPDIR", memo_text, true, "編集した内容を[memo.doc]に書き戻せませんでした。", true}),
    [](const ::testing::TestParamInfo<EditorCopyCase>& param_info) { return std::string(param_info.param.name); });

// An ending signal while the editor runs: the copy goes with the program.
class SignalWhileEditing : public ::testing::TestWithParam<int> {};

TEST_P(SignalWhileEditing, RemovesTheCopy) {
  ScreenOptions options;
  options.arguments = {log_name};
  // The editor notes its file and waits until the test lets it end.
  options.environment.push_back("EDITOR=./editor.sh");
  PtyScreen editing(options);
  editing.write_file(log_name, "line 1\r\nline 2\r\n");
  editing.write_file("editor.sh", "printf '%s' \"$1\" > editor_copy.txt\nwhile [ ! -e stop ]; do sleep 0.05; done\n");
  fs::permissions(editing.directory() / "editor.sh", fs::perms(0755));
  editing.start();
  ASSERT_TRUE(editing.wait_for_text(utf8("【おわび】")));
  editing.send("x2x6");
  ASSERT_TRUE(editing.wait_for_text("[RES1.res]"));
  editing.send("x0");
  ASSERT_TRUE(editing.wait_for_text(utf8("を入力->")));
  editing.send("0\r");
  ASSERT_TRUE(editing.wait_for_text("[E]dit ?"));
  editing.send("1");
  const fs::path noted = editing.directory() / "editor_copy.txt";
  for (int wait = 0; wait < 100 && !fs::exists(noted); ++wait) usleep(50000);
  ASSERT_TRUE(fs::exists(noted));
  usleep(50000);
  std::string copy = read_whole_file(noted);
  ASSERT_TRUE(fs::exists(copy)) << copy;

  kill(editing.pid(), GetParam());
  bool ended = editing.wait_for_exit();
  editing.write_file("stop", "");
  ASSERT_TRUE(ended);
  EXPECT_EQ(editing.signal_number(), GetParam());
  EXPECT_FALSE(fs::exists(copy)) << copy;
}

INSTANTIATE_TEST_SUITE_P(Table, SignalWhileEditing, ::testing::Values(SIGHUP, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return std::string(param_info.param == SIGHUP ? "hup" : "term");
                         });

}  // namespace
