// What the program is started with: closed standard streams, texts of the
// command line that hold escape sequences, a SHELL that names no program,
// and a standard input left non-blocking.  Neither may send the
// screen into a file, drive the terminal, end the run before a key came, or
// leave the shell key doing nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/byte_diagnostics.h"
#include "support/cp932_text.h"
#include "support/program_run.h"
#include "support/pty_screen.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"

namespace {

namespace fs = std::filesystem;

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char byte : text) quoted += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
  return quoted + "'";
}

// --- closed standard streams ----------------------------------------------

struct DescriptorCase {
  const char* name;
  std::string closing;  // the shell's redirections that close descriptors
  std::string keys;
};

void PrintTo(const DescriptorCase& c, std::ostream* out) { *out << c.name; }

// The run as a shell starts it, with `redirections` after the usual ones;
// its status, and NIFTY.MAC.
int run_redirected(const ProgramRun& run, const std::string& keys, const std::string& redirections) {
  run.write_file("keys", keys);
  std::string command = "cd " + shell_quoted(run.directory().string()) +
                        " && env -i LANG=C PATH=/usr/bin:/bin TERM=dumb " + shell_quoted(TOBI482_BINARY) +
                        " <keys >screen 2>errors " + redirections;
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ClosedDescriptor : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(ClosedDescriptor, NeverTakesTheMacroFile) {
  const DescriptorCase& c = GetParam();
  ProgramRun open_run, closed_run;
  int open_status = run_redirected(open_run, c.keys, "");
  int closed_status = run_redirected(closed_run, c.keys, c.closing);
  EXPECT_EQ(closed_status, open_status);
  std::string macro = closed_run.read_file("NIFTY.MAC");
  EXPECT_EQ(macro, open_run.read_file("NIFTY.MAC")) << c_literal(macro.substr(0, 200));
  EXPECT_EQ(macro.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedDescriptor,
    ::testing::Values(
        // The screen would go into NIFTY.MAC, descriptor 1.
        DescriptorCase{"standard_output_closed", ">&-", plain_run_script("2", "1")},
        DescriptorCase{"both_closed", ">&- 2>&-", "x1x" "x2"}),
    [](const ::testing::TestParamInfo<DescriptorCase>& param_info) { return std::string(param_info.param.name); });

// --- texts of the command line on the screen --------------------------------

struct ArgumentTextCase {
  const char* name;
  std::vector<std::string> arguments;
  bool log_exists;
  std::string keys;
  std::string shown;  // what the screen output must hold instead
};

void PrintTo(const ArgumentTextCase& c, std::ostream* out) { *out << c.name; }

class ArgumentText : public ::testing::TestWithParam<ArgumentTextCase> {};

TEST_P(ArgumentText, ReachesTheTerminalInCaretNotation) {
  const ArgumentTextCase& c = GetParam();
  ProgramRun run;
  if (c.log_exists) run.write_file(c.arguments[0], "- FGALAPA  MES(12):talk  95/09/04 -\r\n\x1b]52;c;SGVsbG8=\a\r\n");
  RunOptions options;
  options.arguments = c.arguments;
  options.environment = quiet_environment(run.directory());
  auto result = run.run(c.keys, options);
  // The program itself never writes an operating system command: any there
  // came from the command line.
  EXPECT_EQ(result.output.find("\x1b]"), std::string::npos) << c_literal(result.output);
  EXPECT_NE(result.output.find(c.shown), std::string::npos) << c_literal(result.output);
}

const std::string title_name = "\x1b]2;PWNED\a.LOG";
const std::string clipboard_word = "\x1b]52;c;SGVsbG8=\a";
const std::string to_first_page_and_out = "x2x6" "\x1b" "1x" + no_forums_script + "1";

INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentText,
    ::testing::Values(
        // The title of the terminal's window, set by the log's name.
        ArgumentTextCase{"log_name_sets_the_title", {title_name}, true, to_first_page_and_out,
                         "[ ^[]2;PWNED^G.LOG - P1/1 ]"},
        ArgumentTextCase{"missing_log_name_sets_the_title", {title_name}, false, "x2xk",
                         "[ ^[]2;PWNED^G.LOG ]"},
        // The clipboard, written by a search word: in the start screen's
        // list and in the mark of a page that holds the word.
        ArgumentTextCase{"search_word_writes_the_clipboard", {"NIF0904.LOG", clipboard_word}, true,
                         to_first_page_and_out, "[^[]52;c;SGVsbG8=^G]"},
        ArgumentTextCase{"search_word_in_the_list", {"NIF0904.LOG", clipboard_word}, true, to_first_page_and_out,
                         "謎の ^[]52;c;SGVsbG8=^G を求めて"},
        ArgumentTextCase{"missing_log_name_writes_the_clipboard", {clipboard_word}, false, "x2xk",
                         "[ ^[]52;c;SGVsbG8=^G ]"},
        // Cut to the 19 bytes of its field, the name would leave the
        // sequence open.
        ArgumentTextCase{"long_name_cut_inside_a_sequence", {"\x1b]2;" + std::string(30, 'A') + "\a"}, true,
                         to_first_page_and_out, "[ ^[]2;" + std::string(14, 'A') + " - P1/1 ]"}),
    [](const ::testing::TestParamInfo<ArgumentTextCase>& param_info) { return std::string(param_info.param.name); });

// On a terminal: the window title stays the terminal's, and the status line
// after a cut name is whole.
TEST(ArgumentTextOnATerminal, LongNameLeavesNoSequenceOpen) {
  const std::string name = "\x1b]2;" + std::string(30, 'A') + "\a";
  ScreenOptions options;
  options.environment = quiet_environment(fs::temp_directory_path(), "C.UTF-8");
  for (std::string& variable : options.environment) {
    if (variable.starts_with("TERM=")) variable = "TERM=xterm-256color";
  }
  options.arguments = {name};
  PtyScreen screen(options);
  screen.write_file(name, "- FGALAPA  MES(12):talk  95/09/04 -\r\n");
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  screen.send("x2x6");
  ASSERT_TRUE(screen.wait_for_text("[RES1.res]")) << screen.screen_dump();
  ASSERT_TRUE(screen.settle());
  EXPECT_EQ(screen.title(), "");
  EXPECT_NE(screen.row_text(24).find("[ ^[]2;" + std::string(14, 'A') + " - P1/1 ]"), std::string::npos)
      << screen.screen_dump();
  screen.send("\x1b" "1x" + no_forums_script + "1");
  ASSERT_TRUE(screen.wait_for_exit());
  EXPECT_EQ(screen.exit_status(), 0);
}

// --- standard input left non-blocking ------------------------------------------

// A launcher may leave standard input non-blocking (O_NONBLOCK): a read that
// finds no key yet is no end of the input.  The keys come after a pause, so
// that the program reads before any is there; the run goes through.
TEST(NonBlockingStandardInput, PipeWhoseKeysComeLater) {
  ProgramRun run;
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(fcntl(keys[0], F_SETFL, fcntl(keys[0], F_GETFL) | O_NONBLOCK), 0);
  ProgramCommand command({}, quiet_environment(run.directory()));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(run.directory().c_str()) != 0) _exit(126);
    int screen = open("screen", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errors = open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (screen < 0 || errors < 0) _exit(125);
    dup2(keys[0], STDIN_FILENO);
    dup2(screen, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    close(keys[1]);
    command.exec();
  }
  close(keys[0]);
  usleep(300 * 1000);
  // A program that ended already must fail the test, not end it.
  struct sigaction ignore {}, old_pipe {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  const std::string script = plain_run_script("2", "1");
  ssize_t written = write(keys[1], script.data(), script.size());
  close(keys[1]);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(written, static_cast<ssize_t>(script.size()));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(run.read_file("errors"), "");
  EXPECT_EQ(run.read_file("NIFTY.MAC"), plain_run_macro());
}

TEST(NonBlockingStandardInput, TerminalWaitsForTheFirstKey) {
  ScreenOptions options;
  options.environment = quiet_environment(fs::temp_directory_path(), "C.UTF-8");
  options.non_blocking = true;
  PtyScreen screen(options);
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】"))) << screen.screen_dump();
  ASSERT_TRUE(screen.settle());
  screen.send(plain_run_script("2", "1"));
  ASSERT_TRUE(screen.wait_for_exit()) << screen.screen_dump();
  EXPECT_EQ(screen.exit_status(), 0) << screen.screen_dump();
  EXPECT_EQ(screen.read_file("NIFTY.MAC"), plain_run_macro());
}

// --- SHELL ---------------------------------------------------------------------

class UnusableShell : public ::testing::TestWithParam<const char*> {};

TEST_P(UnusableShell, GivesTheSystemShell) {
  ScreenOptions options;
  options.arguments = {"NIF0904.LOG"};
  options.environment.push_back(std::string("SHELL=") + GetParam());
  PtyScreen screen(options);
  screen.write_file("NIF0904.LOG", "line 1\r\nline 2\r\n");
  fs::create_directory(screen.directory() / "shells");
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  screen.send("x2x6");
  ASSERT_TRUE(screen.wait_for_text("[RES1.res]")) << screen.screen_dump();
  ASSERT_TRUE(screen.settle());
  screen.send("*");
  ASSERT_TRUE(screen.wait_for_text(utf8("dosに落ちます")));
  screen.send("echo system-shell-$((40+2))\r");
  EXPECT_TRUE(screen.wait_for_text("system-shell-42")) << screen.screen_dump();
  screen.send("exit\r");
  ASSERT_TRUE(screen.wait_for_text("[RES1.res]")) << screen.screen_dump();
  screen.send("\x1b" "1x" + no_forums_script + "1");
  ASSERT_TRUE(screen.wait_for_exit());
}

// A directory can be searched (its x bit is set) but not run.
INSTANTIATE_TEST_SUITE_P(Table, UnusableShell, ::testing::Values("/", "./shells"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                           return std::string(param_info.param) == "/" ? "root_directory" : "relative_directory";
                         });

}  // namespace
