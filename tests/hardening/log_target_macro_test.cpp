// A reply whose target comes from an odd conference header of the log: the
// forum word is whatever follows the header's first blank, so it may hold
// a lone CR of the log or end in the line's line feed.  The RES-up section
// must still be whole lines, with the forum name up to that line end.
#include <gtest/gtest.h>

#include <string>

#include "support/byte_diagnostics.h"
#include "support/program_run.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"

namespace {

struct OddHeaderCase {
  const char* name;
  std::string header_line;  // as it stands in the log, with its line end
  std::string go_line;      // the RES-up line that sends the forum name
};

void PrintTo(const OddHeaderCase& c, std::ostream* out) { *out << c.name; }

class OddConferenceHeader : public ::testing::TestWithParam<OddHeaderCase> {};

TEST_P(OddConferenceHeader, GivesAResUpSectionOfWholeLines) {
  const OddHeaderCase& c = GetParam();
  ProgramRun run;
  run.write_file("NIF0904.LOG", c.header_line + "today\r\n");
  RunOptions options;
  options.arguments = {"NIF0904.LOG"};
  options.environment = quiet_environment(run.directory());
  // Intro, mail answer, [enter]; the reply key, a new message; edit (the
  // editor is `true`), done, the title, register; leave the viewer; no
  // forums; log-off.
  std::string keys = "x2x" "0" "0\n" "1" "1" "title\n" "1" "\x1b" "1x" + no_forums_script + "1";
  ChildResult result = run.run(keys, options);
  ASSERT_EQ(result.exit_status, 0) << result.errors;
  std::string macro = run.read_file("NIFTY.MAC");
  EXPECT_EQ(macro_line_fault(macro), "");
  EXPECT_NE(macro.find("\r\n" + c.go_line + "\r\n"), std::string::npos) << c_literal(macro);
  EXPECT_NE(macro.find("\r\nRESUP1:\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OddConferenceHeader,
    ::testing::Values(
        // The blank after "RE:" is the first: the word runs into the CR.
        OddHeaderCase{"word_holds_a_lone_cr", "RE: x\r- FGALAPA  MES(12):talk  95/09/04 -\r\n",
                      "   SEND(\"GO x\\R\")"},
        // The word after the first blank is the last of the line, and no GO
        // name: nothing of it is taken.
        OddHeaderCase{"word_ends_in_the_line_feed", "MES(3):/-  -x\r\n", "   SEND(\"GO \\R\")"},
        OddHeaderCase{"plain_header", "- FGALAPA  MES(12):talk  95/09/04 -\r\n", "   SEND(\"GO FGALAPA\\R\")"}),
    [](const ::testing::TestParamInfo<OddHeaderCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
