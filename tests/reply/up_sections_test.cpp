// The RES-up and MAIL-up sections as they reach the macro file.
#include <gtest/gtest.h>

#include "macro/macro_file.h"
#include "reply/up_sections.h"
#include "support/child_run.h"
#include "support/cp932_text.h"
#include "support/expected_up_sections.h"
#include "support/run_scripts.h"
#include "support/temporary_directory.h"

namespace {

enum class Section { res_up, mail_up };

// One row serves both writers, so some fields are idle in a given case: a RES-up row leaves the
// recipient empty, and for a MAIL-up row forum, conference and reply_to go into the target but not
// into the expected lines.
struct SectionCase {
  const char* name;
  Section section;
  std::string forum;
  int conference;
  int reply_to;
  int sequence;
  std::string file_name;
  std::string title;
  std::string recipient;
  std::size_t line_count;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SectionCase; otherwise a failure dumps the raw bytes of the struct.
void PrintTo(const SectionCase& c, std::ostream* out) { *out << c.name; }

// Counts CR LF pairs, stepping two bytes past each one. A bare LF or a last line without its end
// does not count: "a\r\nb" gives 1.
std::size_t count_lines(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

class UpSections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(UpSections, WritesTheTemplateWithItsSubstitutions) {
  const SectionCase& c = GetParam();
  TemporaryDirectory directory;
  // The body gets an empty input because the target is filled in directly and no key is scripted.
  // The child runs in the temporary directory, where the parent then looks for NIFTY.MAC.
  ChildResult child = run_in_child("", [&] {
    ReplyTarget target;
    target.reply_forum.assign(c.forum);
    // The target fields are narrower than the int of the case. Values must lie in -32768 to 32767
    // or the cast would change them, while the expected lines would still use the uncast number.
    target.conference_number = static_cast<std::int16_t>(c.conference);
    target.reply_to_number = static_cast<std::int16_t>(c.reply_to);
    target.up_sequence = static_cast<std::int16_t>(c.sequence);
    target.res_file_name.assign(c.file_name);
    target.reply_title.assign(c.title);
    target.mail_to_id.assign(c.recipient);
    DosTextFile macro;
    open_macro_file(macro);
    if (c.section == Section::res_up) {
      write_res_up_section(macro, target);
    } else {
      write_mail_up_section(macro, target);
    }
    // Close before returning: the child ends without the test binary's exit code, and the parent
    // reads the file from disk.
    close_macro_file(macro);
    return std::string();
  }, directory.directory());
  ASSERT_EQ(child.exit_status, 0);

  std::vector<std::string> expected =
      c.section == Section::res_up
          ? res_up_lines({c.forum, c.conference, c.reply_to, c.sequence, c.file_name, c.title})
          : mail_up_lines({c.recipient, c.title, c.sequence, c.file_name});
  std::string written = directory.read_file("NIFTY.MAC");
  // A count given by hand guards the comparison below, whose expected lines come from golden files
  // and could lose a line along with them. A reply has 61 lines, a new message (reply_to 0) 65, a
  // mail 40.
  EXPECT_EQ(count_lines(written), c.line_count);
  // Both sides are turned into UTF-8 only so that a mismatch prints readably.
  EXPECT_EQ(utf8(written), utf8(dos_text(expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, UpSections,
    ::testing::Values(
        SectionCase{"CommentToAMessage", Section::res_up, "FPCUPRO", 3, 1682, 1, "RES1.res", "unused", "", 61},
        SectionCase{"NewMessageHasTheTitleBlockAndAnUnindentedSay", Section::res_up, "FGALEL", 2, 0, 4,
                    "RES4.res", "新しい話題です", "", 65},
        SectionCase{"NegativeNumbersKeepTheirSign", Section::res_up, "FGALEL", -2, -7, 1, "RES1.res", "", "",
                    61},
        SectionCase{"EmptyForumLeavesNothingBetweenTheFixedPieces", Section::res_up, "", 0, 12, 2, "RES2.res",
                    "", "", 61},
        SectionCase{"LargestNumbers", Section::res_up, "FGALEL", -32768, 32767, 32767, "RES32767.res", "", "",
                    61},
        // The longest values the fields hold stay whole on their lines.
        SectionCase{"LongestForumAndTitle", Section::res_up, repeated("F", 39), 1, 0, 1, "RES1.res",
                    repeated("あ", 39) + "z", "", 65},
        SectionCase{"Mail", Section::mail_up, "MAIL", 0, 0, 3, "RES3.res", "MAILだよん", "QZX48105", 40},
        // A mail section does not use the conference or message number.
        SectionCase{"MailIgnoresTheForumNumbers", Section::mail_up, "MAIL", 9, 1682, 1, "RES1.res", "件名",
                    "PCS00000", 40},
        SectionCase{"MailWithLongestTitleAndRecipient", Section::mail_up, "MAIL", 0, 0, 1, "RES1.res",
                    repeated("題", 39) + "!", repeated("I", 39), 40}),
    [](const ::testing::TestParamInfo<SectionCase>& case_info) { return std::string(case_info.param.name); });

}  // namespace
