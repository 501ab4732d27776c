// What reaches NIFTY.MAC from outside: the forum word of a conference
// header in the capture log, and the values the user types (a title, a
// recipient, a forum name).  None of them may write a macro command of its
// own, end a string or the file early, or leave a byte that takes the next
// one along; a control byte never reaches the file but in its CR LF line
// ends.
#include <gtest/gtest.h>

#include <string>

#include "support/byte_diagnostics.h"
#include "support/cp932_text.h"
#include "support/program_run.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"

namespace {

// A whole run with a capture log: intro key, mail kept, [enter], then
// `viewer_keys` from the viewer's start screen; leave the viewer, no
// forums, log-off.
std::string run_with_log(const std::string& log, const std::string& viewer_keys) {
  ProgramRun run;
  run.write_file("NIF0904.LOG", log);
  RunOptions options;
  options.arguments = {"NIF0904.LOG"};
  options.environment = quiet_environment(run.directory());
  auto result = run.run("x2x" + viewer_keys + "\x1b" "1x" + no_forums_script + "1", options);
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  return run.read_file("NIFTY.MAC");
}

void expect_sound_macro(const std::string& macro) {
  EXPECT_EQ(macro_line_fault(macro), "") << c_literal(macro);
  EXPECT_TRUE(macro.ends_with("ENDSET:\r\n" + golden_macro_text("logoff_section.txt"))) << c_literal(macro);
}

// --- the forum word of the log ------------------------------------------

struct LogValueCase {
  const char* name;
  std::string header_line;  // as it stands in the log
  std::string go_line;      // the RES-up line that sends the forum name
};

void PrintTo(const LogValueCase& c, std::ostream* out) { *out << c.name; }

class LogValue : public ::testing::TestWithParam<LogValueCase> {};

TEST_P(LogValue, GivesOnlyAGoNameToTheMacro) {
  const LogValueCase& c = GetParam();
  // The reply key, a new message, edit (the editor is `true`), done, a
  // title, register.
  std::string macro = run_with_log(c.header_line + "\r\ntoday\r\n", "0" "0\n" "1" "1" "title\n" "1");
  expect_sound_macro(macro);
  EXPECT_NE(macro.find("\r\n" + c.go_line + "\r\n"), std::string::npos) << c_literal(macro);
  EXPECT_EQ(macro.find("EVIL"), std::string::npos);
  EXPECT_EQ(macro.find("OFF\\R\\R"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogValue,
    ::testing::Values(
        // Macro escapes in the word: the log would send its own commands.
        LogValueCase{"escapes_in_the_word", "- FOO\\ROFF\\R  MES(12):talk  95/09/04 -", "   SEND(\"GO FOO\\R\")"},
        // A quote in the word: the string would end and a command follow.
        LogValueCase{"quote_in_the_word", "- FGAL\"),SEND(\"EVIL  MES(12):talk  95/09/04 -",
                     "   SEND(\"GO FGAL\\R\")"},
        LogValueCase{"escape_sequence_in_the_word", "- FG\x1b[2JAL  MES(12):talk  95/09/04 -",
                     "   SEND(\"GO FG\\R\")"},
        // A lead byte at the word's end would take the backslash of \R.
        LogValueCase{"lead_byte_at_the_end_of_the_word", "- FGAL\x81  MES(12):talk  95/09/04 -",
                     "   SEND(\"GO FGAL\\R\")"}),
    [](const ::testing::TestParamInfo<LogValueCase>& param_info) { return std::string(param_info.param.name); });

// --- typed values -----------------------------------------------------------

struct TypedValueCase {
  const char* name;
  std::string viewer_keys;  // from the viewer's start screen (empty: no log)
  std::string forum_keys;   // the forum questions
  std::string line;         // a line the macro must hold, with the value in it
};

void PrintTo(const TypedValueCase& c, std::ostream* out) { *out << c.name; }

// A reply to a new message with `title`; a mail to `recipient` titled `title`.
std::string new_message_titled(const std::string& title) { return "0" "0\n" "1" "1" + title + "\n" "1"; }
std::string mail(const std::string& recipient, const std::string& title) {
  return "\t" "ID\n" "1" "1" + recipient + "\n" + title + "\n" "1";
}
// Forum number 1 read with `typed_name`, its conferences only; forum
// number 2 not read; no charges.
std::string forum_named(const std::string& typed_name) { return "x1" + typed_name + "\n1" "122" "x2" "2"; }

class TypedValue : public ::testing::TestWithParam<TypedValueCase> {};

TEST_P(TypedValue, StaysInsideItsLine) {
  const TypedValueCase& c = GetParam();
  ProgramRun run;
  run.write_file("NIF0904.LOG", "- FGALAPA  MES(12):talk  95/09/04 -\r\ntoday\r\n");
  RunOptions options;
  options.arguments = {"NIF0904.LOG"};
  options.environment = quiet_environment(run.directory());
  auto result = run.run("x2x" + c.viewer_keys + "\x1b" "1x" + c.forum_keys + "1", options);
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  std::string macro = run.read_file("NIFTY.MAC");
  expect_sound_macro(macro);
  EXPECT_NE(macro.find("\r\n" + c.line + "\r\n"), std::string::npos) << c_literal(macro);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedValue,
    ::testing::Values(
        // 1Ah ends a DOS text file: the lines after it would be lost.
        TypedValueCase{"title_with_the_end_of_file_byte", new_message_titled("ti\x1atle"), no_forums_script,
                       "        SEND(\"title\\R\")"},
        TypedValueCase{"title_with_nul_and_escape", new_message_titled(std::string("a\0b\x1b[2Jc", 8)),
                       no_forums_script, "        SEND(\"ab[2Jc\\R\")"},
        // A lone lead byte at the end would take the backslash of \R.
        TypedValueCase{"title_ending_in_a_lead_byte", new_message_titled("abc\x81"), no_forums_script,
                       "        SEND(\"abc\\R\")"},
        // A quote would end the string: it becomes the full-width one.
        TypedValueCase{"title_with_quotes", new_message_titled("ti\"),SEND(\"EVIL"), no_forums_script,
                       "        SEND(\"ti\x81\x68),SEND(\x81\x68" "EVIL\\R\")"},
        // A backslash stays as typed: a macro escape may be meant.
        TypedValueCase{"title_with_a_macro_escape", new_message_titled("one\\rtwo"), no_forums_script,
                       "        SEND(\"one\\rtwo\\R\")"},
        TypedValueCase{"mail_recipient_with_a_quote", mail("ab\"c\x7f", "hi"), no_forums_script,
                       "        SEND(\"AB\x81\x68" "C\\R\")"},
        TypedValueCase{"mail_title_with_a_control_byte", mail("abc", "h\x01i\x81"), no_forums_script,
                       "        SEND(\"hi\\R\")"},
        // The forum name of the forum questions, in its GO line and in the
        // labels made from it.
        TypedValueCase{"forum_name_with_a_quote_and_escape", "", forum_named("f\"g\x1b" "al"),
                       "     SEND(\"GO F\x81\x68GAL\\R\")\r\n\x81\x68GAL00:"}),
    [](const ::testing::TestParamInfo<TypedValueCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
