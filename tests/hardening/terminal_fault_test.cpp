// Faults seen on a terminal: INT, TERM and HUP in every stage of a run,
// signals typed at the terminal, sent while it takes no output or ignored
// from the start, the log removed or cut off while the viewer shows it, and
// a terminal far smaller than the screens.  The program runs on a pseudo-terminal; after
// it ends, the terminal's modes must be as they were before, the cursor
// shown, and NIFTY.MAC must hold the whole lines written up to then.
#include <gtest/gtest.h>

#include <cstdio>

#include <csignal>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "host/console_io.h"
#include "support/byte_diagnostics.h"
#include "support/cp932_text.h"
#include "support/pty_screen.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"
#include "support/terminal_mode_checks.h"

namespace {

namespace fs = std::filesystem;

constexpr char log_name[] = "NIF0904.LOG";

std::vector<std::string> terminal_environment() {
  std::vector<std::string> environment = quiet_environment(fs::temp_directory_path(), "C.UTF-8");
  for (std::string& variable : environment) {
    if (variable.starts_with("TERM=")) variable = "TERM=xterm-256color";
  }
  return environment;
}

enum class Stage { intro, mail_question, viewer, reply_dialog, forum_questions, logoff_question };

// How the signal reaches the program.
enum class Sent {
  kill,                // kill() from outside
  keys,                // keys typed at the terminal (Ctrl-C, Ctrl-\\, Ctrl-Z)
  kill_output_unread,  // kill() while the terminal's output is not being read
};

struct SignalCase {
  std::string name;
  Stage stage;
  int signal_number;
  Sent sent = Sent::kill;
  std::string keys = "";          // for Sent::keys
  bool ignored_at_start = false;  // as nohup or a script's background job starts it
  bool as_job = false;            // a job of a shell, which Ctrl-Z stops
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

// Sends what leads to the stage and waits until it is on screen.
bool go_to_stage(PtyScreen& screen, Stage stage) {
  if (!screen.wait_for_text(utf8("【おわび】"))) return false;
  switch (stage) {
    case Stage::intro: return true;
    case Stage::mail_question:
      screen.send("x");
      return screen.wait_for_text("[3]END");
    case Stage::viewer:
    case Stage::reply_dialog:
      screen.send("x2x6");
      if (!screen.wait_for_text("[RES1.res]")) return false;
      if (stage == Stage::viewer) return true;
      screen.send("x0");
      if (!screen.wait_for_text(utf8("を入力->"))) return false;
      screen.send("0\r");
      return screen.wait_for_text("[E]dit ?");
    case Stage::forum_questions:
      screen.send("x2x");
      return screen.wait_for_text(utf8("[enter]だす。"));
    case Stage::logoff_question:
      screen.send("x2x" + no_forums_script);
      return screen.wait_for_text(utf8("OFFしますか"));
  }
  return false;
}

// The keys that take a run from the stage to its normal end (the stages
// the ignored signals are sent at).
std::string keys_to_the_end(Stage stage) {
  switch (stage) {
    case Stage::intro: return "x2x" + no_forums_script + "1";
    case Stage::viewer: return "\x1b" "1x" + no_forums_script + "1";
    case Stage::logoff_question: return "1";
    default: return "";
  }
}

std::string whole_macro() {
  return start_section() + no_forums_section + "ENDSET:\r\n" + golden_macro_text("logoff_section.txt");
}

// NIFTY.MAC after a signal ended the run at the stage: the whole lines
// written up to then.
std::string macro_at(Stage stage) {
  switch (stage) {
    case Stage::intro: return "<missing NIFTY.MAC>";
    case Stage::mail_question: return "";
    case Stage::viewer:
    case Stage::reply_dialog:
    case Stage::forum_questions: return start_section();
    case Stage::logoff_question: return start_section() + no_forums_section;
  }
  return "";
}

// A signal that ends the program ends it by that signal, with the terminal's
// modes as they were, the cursor shown and NIFTY.MAC holding the whole lines
// written so far; it does so even when the terminal does not take the
// program's output.  One that was ignored when the program started stays
// ignored, and the run goes on to its end.
class TerminalSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminalSignal, EndsTheRunAsTheSignalOrIsIgnoredAsAtStart) {
  const SignalCase& c = GetParam();
  bool with_log = c.stage == Stage::viewer || c.stage == Stage::reply_dialog;
  ScreenOptions options;
  options.environment = terminal_environment();
  options.as_job = c.as_job;
  if (with_log) options.arguments = {log_name};
  if (c.ignored_at_start) options.ignored_signals = {c.signal_number};
  PtyScreen screen(options);
  if (with_log) screen.write_file(log_name, numbered_log(50));
  termios before = screen.terminal_modes();
  screen.start();
  ASSERT_TRUE(go_to_stage(screen, c.stage)) << screen.screen_dump();
  ASSERT_TRUE(screen.settle());
  expect_key_mode(screen.terminal_modes());
  // Hidden from the start; the forum questions show it again.
  if (c.stage == Stage::intro) {
    EXPECT_FALSE(screen.cursor_visible());
  } else if (c.stage == Stage::logoff_question) {
    EXPECT_TRUE(screen.cursor_visible());
  }

  switch (c.sent) {
    case Sent::kill: kill(screen.pid(), c.signal_number); break;
    case Sent::keys: screen.send(c.keys); break;
    case Sent::kill_output_unread:
      // Another key for the rest screen, and one to leave it, and the
      // page drawn again: 200 times both screens whole, far more than the
      // terminal holds unread.
      screen.send(repeated("z", 600));
      ASSERT_TRUE(screen.wait_until_output_stalls());
      kill(screen.pid(), c.signal_number);
      ASSERT_TRUE(screen.wait_for_exit_unread(3000)) << "the program waits for the terminal to take its output";
      EXPECT_EQ(screen.signal_number(), c.signal_number);
      expect_same_modes(before, screen.terminal_modes());
      EXPECT_EQ(screen.read_file("NIFTY.MAC"), macro_at(c.stage));
      return;
  }
  if (c.ignored_at_start) {
    ASSERT_TRUE(screen.settle());
    screen.send(keys_to_the_end(c.stage));
    ASSERT_TRUE(screen.wait_for_exit()) << screen.screen_dump();
    EXPECT_EQ(screen.signal_number(), 0);
    EXPECT_EQ(screen.exit_status(), 0);
    EXPECT_EQ(screen.read_file("NIFTY.MAC"), whole_macro());
  } else {
    ASSERT_TRUE(screen.wait_for_exit());
    EXPECT_EQ(screen.signal_number(), c.signal_number);
    EXPECT_EQ(screen.read_file("NIFTY.MAC"), macro_at(c.stage));
  }
  expect_same_modes(before, screen.terminal_modes());
  EXPECT_TRUE(screen.cursor_visible());
}

std::vector<SignalCase> signal_cases() {
  static const char* const stage_names[] = {"intro", "mail_question", "viewer", "reply_dialog", "forum_questions",
                                            "logoff_question"};
  struct Named {
    const char* name;
    int number;
  };
  std::vector<SignalCase> cases;
  for (Named signal_case : {Named{"int", SIGINT}, Named{"term", SIGTERM}, Named{"hup", SIGHUP}}) {
    for (int stage = 0; stage < 6; ++stage) {
      cases.push_back({std::string(signal_case.name) + "_at_" + stage_names[stage], static_cast<Stage>(stage),
                       signal_case.number});
    }
  }
  std::vector<SignalCase> more = {
      // Typed at the terminal, which makes them signals.
      {"ctrl_c_at_intro", Stage::intro, SIGINT, Sent::keys, "\x03"},
      {"ctrl_c_at_logoff_question", Stage::logoff_question, SIGINT, Sent::keys, "\x03"},
      {"ctrl_backslash_at_logoff_question", Stage::logoff_question, SIGQUIT, Sent::keys, "\x1c"},
      // The terminal takes no output (flow control, a stalled remote login).
      {"int_output_unread", Stage::viewer, SIGINT, Sent::kill_output_unread},
      {"term_output_unread", Stage::viewer, SIGTERM, Sent::kill_output_unread},
      {"hup_output_unread", Stage::viewer, SIGHUP, Sent::kill_output_unread},
      // Ignored at start: nohup, a background job of a script.
      {"hup_ignored_at_start", Stage::viewer, SIGHUP, Sent::kill, "", true},
      {"term_ignored_at_start", Stage::viewer, SIGTERM, Sent::kill, "", true},
      {"ctrl_c_ignored_at_start", Stage::intro, SIGINT, Sent::keys, "\x03", true},
      {"ctrl_backslash_ignored_at_start", Stage::logoff_question, SIGQUIT, Sent::keys, "\x1c", true},
      {"ctrl_z_ignored_at_start", Stage::intro, SIGTSTP, Sent::keys, "\x1a", true, true},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalSignal, ::testing::ValuesIn(signal_cases()),
                         [](const ::testing::TestParamInfo<SignalCase>& param_info) {
                           return param_info.param.name;
                         });

// Key storms on page 1: bytes of a cp932 source that start a UTF-8
// sequence, each followed at once by an ASCII byte that cannot go on with
// it.  In a UTF-8 locale they are decided as soon as they are read: a storm
// of 1500 pieces is taken in under a second, where waiting 50 ms for each
// such byte took more than 75 s (the deadline below is far from both).
struct KeyStormCase {
  const char* name;
  std::string piece;  // 1500 of them are a whole number of rest screens,
                      // each a key for it, one to leave it and the key read
                      // after the page
};

void PrintTo(const KeyStormCase& c, std::ostream* out) { *out << c.name; }

// Seconds from the storm's last byte until the exit menu it is followed by
// is on screen; -1 when it did not come within 30 s.
double seconds_to_take_storm(const std::string& lang, const std::string& storm) {
  ScreenOptions options;
  options.environment = quiet_environment(fs::temp_directory_path(), lang);
  for (std::string& variable : options.environment) {
    if (variable.starts_with("TERM=")) variable = "TERM=xterm-256color";
  }
  options.arguments = {log_name};
  PtyScreen screen(options);
  screen.write_file(log_name, numbered_log(50));
  screen.start();
  // ASCII texts only: in the C locale the screen comes as cp932.
  if (!screen.wait_for_text("[1]Wterm")) return -1;
  screen.send("x2x6");
  if (!screen.wait_for_text("[RES1.res]") || !screen.settle()) return -1;
  screen.send(storm);
  double sent = monotonic_seconds();
  screen.send("z" "\x1b");  // a key the page reads first, then the exit menu
  if (!screen.wait_for_text("END(MSDOS)", 30000)) return -1;
  return monotonic_seconds() - sent;
}

class KeyStorm : public ::testing::TestWithParam<KeyStormCase> {};

TEST_P(KeyStorm, IsTakenInAUtf8LocaleWithoutWaitingForEachKey) {
  std::string storm = repeated(GetParam().piece, 1500);
  double utf8_locale = seconds_to_take_storm("C.UTF-8", storm);
  ASSERT_GE(utf8_locale, 0) << "the storm was not taken within 30 s";
  std::printf("%s: taken %.2f s after its last key\n", GetParam().name, utf8_locale);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyStorm,
                         ::testing::Values(KeyStormCase{"kana_then_ascii", "\xc7q"},
                                           KeyStormCase{"cut_sequence_then_ascii", "\xe3\x81q"}),
                         [](const ::testing::TestParamInfo<KeyStormCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The log goes away under the viewer: removed, it stays readable through
// the open file, and paging goes on over its pages; cut to nothing, views
// beyond what the reader holds come back empty.  Either way the run ends
// normally.
enum class LogLoss { removed, truncated };

class LogLostWhileViewing : public ::testing::TestWithParam<LogLoss> {};

TEST_P(LogLostWhileViewing, TheViewerGoesOnAndTheRunEndsNormally) {
  ScreenOptions options;
  options.environment = terminal_environment();
  options.arguments = {log_name};
  PtyScreen screen(options);
  // More than the reader takes in one block (256 KiB): pages far on are
  // read from the file afresh.
  screen.write_file(log_name, numbered_log(4000));
  termios before = screen.terminal_modes();
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  screen.send("x2x6");
  ASSERT_TRUE(screen.wait_for_text("line 20 ")) << screen.screen_dump();

  if (GetParam() == LogLoss::removed) {
    fs::remove(screen.directory() / log_name);
  } else {
    fs::resize_file(screen.directory() / log_name, 0);
  }
  screen.send(" ");  // the next page
  ASSERT_TRUE(screen.settle());
  if (GetParam() == LogLoss::removed) {
    EXPECT_TRUE(screen.wait_for_text("line 41 ")) << screen.screen_dump();
  }
  // A far page, then back to the top, and a memo of the view.
  screen.send("\b");
  ASSERT_TRUE(screen.wait_for_text("[page ?]"));
  screen.send("180\r");
  ASSERT_TRUE(screen.wait_for_text(utf8("★[RES1.res]")));
  ASSERT_TRUE(screen.settle());
  if (GetParam() == LogLoss::removed) {
    EXPECT_TRUE(screen.wait_for_text("line 3759 ")) << screen.screen_dump();  // page 180 starts at read 3759
  } else {
    EXPECT_EQ(screen.row_text_trimmed(3), "") << screen.screen_dump();
  }
  screen.send("x6x8");
  ASSERT_TRUE(screen.settle());
  screen.send("\x1b" "1x" + no_forums_script + "1");
  ASSERT_TRUE(screen.wait_for_exit());
  EXPECT_EQ(screen.exit_status(), 0);
  expect_same_modes(before, screen.terminal_modes());
  EXPECT_TRUE(screen.cursor_visible());
  std::string macro = screen.read_file("NIFTY.MAC");
  EXPECT_TRUE(macro.starts_with(start_section()));
  EXPECT_EQ(macro_line_fault(macro), "");
  if (GetParam() == LogLoss::removed) {
    EXPECT_EQ(screen.read_file("memo.doc"), numbered_log(21));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LogLostWhileViewing, ::testing::Values(LogLoss::removed, LogLoss::truncated),
                         [](const ::testing::TestParamInfo<LogLoss>& param_info) {
                           return std::string(param_info.param == LogLoss::removed ? "removed" : "truncated");
                         });

// An error screen on a terminal: after its key the terminal is as before.
TEST(ErrorScreenOnATerminal, ReplyFileTakenByADirectoryRestoresTheTerminal) {
  ScreenOptions options;
  options.environment = terminal_environment();
  options.arguments = {log_name};
  PtyScreen screen(options);
  screen.write_file(log_name, numbered_log(30));
  fs::create_directory(screen.directory() / "RES1.res");
  termios before = screen.terminal_modes();
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  screen.send("x2x6");
  ASSERT_TRUE(screen.wait_for_text(utf8("★MAKE-file[ RES1.res ]ができそこないました。"))) << screen.screen_dump();
  screen.send("k");
  ASSERT_TRUE(screen.wait_for_exit());
  EXPECT_EQ(screen.exit_status(), 1);
  expect_same_modes(before, screen.terminal_modes());
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.read_file("NIFTY.MAC"), start_section());
}

// A terminal of 40 columns by 10 rows: the screens do not fit, so it shows
// a notice of the size it must have; the run still goes through every stage
// (the keys are read as usual) and ends as on a large one.
TEST(SmallTerminal, FortyColumnsByTenRowsRunsThrough) {
  ScreenOptions options;
  options.environment = terminal_environment();
  options.arguments = {log_name, "line"};
  options.rows = 10;
  options.columns = 40;
  PtyScreen screen(options);
  screen.write_file(log_name, numbered_log(50));
  termios before = screen.terminal_modes();
  screen.start();
  ASSERT_TRUE(screen.settle());
  const std::string notice = utf8("端末を 80x24 以上にしてください（いまは 40x10）");
  EXPECT_EQ(screen.row_text(1) + screen.row_text_trimmed(2), notice) << screen.screen_dump();
  for (int row = 3; row <= 10; ++row) EXPECT_EQ(screen.row_text_trimmed(row), "") << screen.screen_dump();
  // Intro, mail, [enter]; the top, two pages on, one back, the help and
  // its key; leave the viewer; no forums; log-off.
  screen.send("x2x6" " " " " "x5" "\r" "x" "\x1b" "1x" + no_forums_script + "1");
  ASSERT_TRUE(screen.wait_for_exit(10000));
  EXPECT_EQ(screen.exit_status(), 0);
  expect_same_modes(before, screen.terminal_modes());
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.read_file("NIFTY.MAC"), start_section() + no_forums_section + "ENDSET:\r\n" +
                                              golden_macro_text("logoff_section.txt"));
  EXPECT_EQ(screen.row_text(1) + screen.row_text_trimmed(2), notice) << screen.screen_dump();
}

}  // namespace
