// The reply and mail dialog driven by key scripts, as the viewer calls it:
// each case starts from a target, types its keys and lines, and checks the
// target fields, the editor runs, the screens (against golden dumps) and the
// macro file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "macro/macro_file.h"
#include "reply/reply_target.h"
#include "reply/reply_dialog.h"
#include "support/child_run.h"
#include "support/cp932_text.h"
#include "support/expected_up_sections.h"
#include "support/screen_golden.h"
#include "support/temporary_directory.h"

namespace fs = std::filesystem;

namespace {

// The kana bytes of the keys 1, 2, 3 and E.
const std::string kana_1 = "\xC7";
const std::string kana_2 = "\xCC";
const std::string kana_3 = "\xB1";
const std::string kana_e = "\xB2";

const std::string page_location = "ＦＧＡＬＥＬ　会議室 2";

struct Target {
  std::string forum = "FGALEL";
  int conference = 2;
  int reply_to = 1682;
  std::string title = " ";
  std::string mail_to_id = "QZX48105";
};

enum class Written { nothing, res_up, mail_up };

struct DialogCase {
  const char* name;
  Target start;
  bool ask_number_first;
  std::string keys;
  Target end;
  Written written;
  std::string editor_runs;     // one line per run: the editor and its argument
  std::vector<std::string> output_lacks = {};  // bytes never sent to the console
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

// The reply target's fields as the child reports them,
// one to a line, and as the test reads them back.
struct ReplyFields {
  std::string reply_forum;
  std::string reply_title;
  std::string mail_to_id;
  int conference_number = 0;
  int reply_to_number = 0;
  int up_sequence = 0;
};

std::string reply_fields_report(const ReplyTarget& target) {
  std::ostringstream out;
  out << target.reply_forum.view() << '\n'
      << target.reply_title.view() << '\n'
      << target.mail_to_id.view() << '\n'
      << target.conference_number << '\n'
      << target.reply_to_number << '\n'
      << target.up_sequence << '\n';
  return out.str();
}

ReplyFields parse_reply_fields(const std::string& report) {
  std::istringstream in(report);
  ReplyFields fields;
  std::getline(in, fields.reply_forum);
  std::getline(in, fields.reply_title);
  std::getline(in, fields.mail_to_id);
  in >> fields.conference_number >> fields.reply_to_number >> fields.up_sequence;
  if (!in) throw std::runtime_error("the child reported no fields");
  return fields;
}

// A directory with the reply file, and editors on PATH that only note how
// they were called: "vz" itself and "myed".
class DialogDirectory {
 public:
  DialogDirectory() {
    run_.write_file("RES1.res", "> quoted page\r\n");
    fs::create_directory(bin());
    run_.write_script("bin/vz", "echo \"vz $*\" >> editor.log\n");
    run_.write_script("bin/myed", "echo \"myed $*\" >> editor.log\n");
  }
  const fs::path& path() const { return run_.directory(); }
  fs::path bin() const { return run_.directory() / "bin"; }
  std::string read(const std::string& name) const { return run_.has_file(name) ? run_.read_file(name) : ""; }

  // In the child: the target as the viewer leaves it before it calls the
  // dialog.
  ReplyTarget prepare_child(const Target& start) const {
    setenv("PATH", (bin().string() + ":/usr/bin:/bin").c_str(), 1);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    ReplyTarget target;
    target.up_sequence = 1;
    target.res_file_name.assign("RES1.res");
    target.reply_forum.assign(start.forum);
    target.conference_number = static_cast<std::int16_t>(start.conference);
    target.reply_to_number = static_cast<std::int16_t>(start.reply_to);
    target.reply_title.assign(start.title);
    target.mail_to_id.assign(start.mail_to_id);
    return target;
  }

 private:
  TemporaryDirectory run_;
};

std::vector<std::string> section_lines(Written written, const Target& t, int section, const std::string& file) {
  if (written == Written::res_up) return res_up_lines({t.forum, t.conference, t.reply_to, section, file, t.title});
  if (written == Written::mail_up) return mail_up_lines({t.mail_to_id, t.title, section, file});
  return {};
}

class ReplyDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(ReplyDialog, WalksItsStates) {
  const DialogCase& c = GetParam();
  DialogDirectory directory;
  ChildResult child = run_in_child(c.keys, [&] {
    ReplyTarget target = directory.prepare_child(c.start);
    DosTextFile macro;
    open_macro_file(macro);
    if (c.ask_number_first) ask_reply_number(target);
    run_reply_dialog(macro, target, page_location);
    close_macro_file(macro);
    return reply_fields_report(target);
  }, directory.path());
  ASSERT_EQ(child.exit_status, 0) << "the key script did not end the dialog";

  ReplyFields fields = parse_reply_fields(child.report);
  EXPECT_EQ(utf8(fields.reply_forum), utf8(c.end.forum));
  EXPECT_EQ(fields.conference_number, c.end.conference);
  EXPECT_EQ(fields.reply_to_number, c.end.reply_to);
  EXPECT_EQ(utf8(fields.reply_title), utf8(c.end.title));
  EXPECT_EQ(utf8(fields.mail_to_id), utf8(c.end.mail_to_id));
  EXPECT_EQ(fields.up_sequence, c.written == Written::nothing ? 1 : 2);
  EXPECT_EQ(directory.read("editor.log"), c.editor_runs);

  std::string expected_macro = dos_text(section_lines(c.written, c.end, 1, "RES1.res"));
  EXPECT_EQ(utf8(directory.read("NIFTY.MAC")), utf8(expected_macro));

  // The screens the dialog showed, one after another.
  EXPECT_TRUE(matches_golden_screen(std::string("reply_dialog/") + c.name, screen_dumps_of(child.output)));
  for (const std::string& bytes : c.output_lacks) {
    EXPECT_EQ(child.output.find(bytes), std::string::npos) << "sent to the console: " << utf8(bytes);
  }
}

const Target reply_target{};
const Target new_message{"FGALEL", 2, 0, " ", "QZX48105"};
const Target mail_target{"MAIL", 5, 9, " ", "QZX48105"};

Target with(Target t, auto change) {
  change(t);
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ReplyDialog,
    ::testing::Values(
        DialogCase{"ReplyRegisteredWithPlainKeys", reply_target, false, "111", reply_target, Written::res_up, "vz RES1.res\n"},
        DialogCase{"NewMessageWithKanaKeys", new_message, false, kana_1 + kana_1 + "題名だよ\n" + kana_1,
                   with(new_message, [](Target& target) { target.title = "題名だよ"; }), Written::res_up, "vz RES1.res\n"},
        DialogCase{"TitleSkipsEmptyLinesAndStopsAtABlank", new_message, false, "11\n\ntwo words\n1",
                   with(new_message, [](Target& target) { target.title = "two"; }), Written::res_up, "vz RES1.res\n"},
        DialogCase{"StopAtEditMenu", reply_target, false, "0", reply_target, Written::nothing, ""},
        DialogCase{"KanaTwoIsNoChoiceAtEditMenu", reply_target, false, kana_2, reply_target, Written::nothing, ""},
        DialogCase{"MemoEditReturnsAtOnce", reply_target, false, "3", reply_target, Written::nothing, "vz memo.doc\n"},
        DialogCase{"MemoEditWithKanaThree", reply_target, false, kana_3, reply_target, Written::nothing, "vz memo.doc\n"},
        DialogCase{"ChangedEditorNameIsShownAndUsed", reply_target, false, "Emyed\n10", reply_target,
                   Written::nothing, "myed RES1.res\n"},
        DialogCase{"EditorNameWithKanaEAndLowerE", reply_target, false, kana_e + "myed\n" + "evz\n" + "13",
                   reply_target, Written::nothing, "vz RES1.res\n"},
        DialogCase{"EditAgainFromAfterEditMenu", reply_target, false, "12" + kana_2 + "11", reply_target,
                   Written::res_up, "vz RES1.res\nvz RES1.res\nvz RES1.res\n"},
        DialogCase{"StopAfterEdit", reply_target, false, "10", reply_target, Written::nothing, "vz RES1.res\n"},
        DialogCase{"KanaThreeIsNoChoiceAfterEdit", reply_target, false, "1" + kana_3, reply_target,
                   Written::nothing, "vz RES1.res\n"},
        DialogCase{"MailTargetFromTheViewer", mail_target, false, "11qzx00001\n件名テスト\n1",
                   Target{"MAIL", 0, 0, "件名テスト", "QZX00001"}, Written::mail_up, "vz RES1.res\n"},
        DialogCase{"MailTurnedIntoForumAndBackByTypingMail", mail_target, false, "11id1\nt1\n2mail\nabc\nt2\n1",
                   Target{"MAIL", 0, 0, "t2", "ABC"}, Written::mail_up, "vz RES1.res\n"},
        DialogCase{"ConfirmThreeOnAForumOpensTheForumForm", reply_target, false,
                   "113fpcupro\n7\n0\nnew\n" + kana_1, Target{"FPCUPRO", 7, 0, "new", "(..)"}, Written::res_up, "vz RES1.res\n"},
        DialogCase{"NumbersOutsideSixteenBitsSaturate", reply_target, false,
                   "11" + kana_2 + "fgalel\n-123456\n99999\n1", Target{"FGALEL", -32768, 32767, " ", "(..)"},
                   Written::res_up, "vz RES1.res\n"},
        DialogCase{"ConfirmThreeOnAMailOpensTheMailFormAgain", mail_target, false, "11a\nb\n" + kana_3 + "c\nd\n1",
                   Target{"MAIL", 0, 0, "d", "C"}, Written::mail_up, "vz RES1.res\n"},
        DialogCase{"StopAtConfirmKeepsWhatTheFormsChanged", reply_target, false, "113fxyz\n4\n5\n0",
                   Target{"FXYZ", 4, 5, " ", "(..)"}, Written::nothing, "vz RES1.res\n"},
        // A forum word taken from the capture log may hold control bytes:
        // they are shown, never sent to the terminal.
        DialogCase{"ControlBytesOfTheForumAreShownHarmlessly", Target{"F\x1b]0;x\x07", 2, 1682, " ", "QZX48105"},
                   false, "113fxyz\n4\n5\n0", Target{"FXYZ", 4, 5, " ", "(..)"}, Written::nothing, "vz RES1.res\n", {"\x1b]0;x"}},
        DialogCase{"KanaEIsNoChoiceAtConfirm", reply_target, false, "11" + kana_e, reply_target,
                   Written::nothing, "vz RES1.res\n"},
        DialogCase{"EmptyForumRegisteredUnchanged", Target{"", 0, 3, " ", "QZX48105"}, false, "111",
                   Target{"", 0, 3, " ", "QZX48105"}, Written::res_up, "vz RES1.res\n"},
        DialogCase{"ReplyNumberAskedFirst", reply_target, true, "0\n11title\n1",
                   Target{"FGALEL", 2, 0, "title", "QZX48105"}, Written::res_up, "vz RES1.res\n"},
        DialogCase{"ReplyNumberThatIsNoNumberLeaves137", reply_target, true, "abc\n111",
                   Target{"FGALEL", 2, 137, " ", "QZX48105"}, Written::res_up, "vz RES1.res\n"}),
    [](const ::testing::TestParamInfo<DialogCase>& case_info) { return std::string(case_info.param.name); });

// Two registrations in one viewer run: the second has the next number, its
// own reply file and labels, and the editor name is "vz" again.
TEST(ReplyDialogRuns, TwoRegistrationsFollowEachOther) {
  DialogDirectory directory;
  ChildResult child = run_in_child("Emyed\n111" "11x\ny\n1", [&] {
    ReplyTarget target = directory.prepare_child(reply_target);
    DosTextFile macro;
    open_macro_file(macro);
    run_reply_dialog(macro, target, page_location);
    // What the viewer does on its next drawing and on the mail command.
    target.res_file_name.assign("RES2.res");
    target.reply_forum.assign("MAIL");
    run_reply_dialog(macro, target, page_location);
    close_macro_file(macro);
    return reply_fields_report(target);
  }, directory.path());
  ASSERT_EQ(child.exit_status, 0);
  EXPECT_EQ(parse_reply_fields(child.report).up_sequence, 3);
  EXPECT_EQ(directory.read("editor.log"), "myed RES1.res\nvz RES2.res\n");
  std::vector<std::string> expected = res_up_lines({"FGALEL", 2, 1682, 1, "RES1.res", ""});
  std::vector<std::string> mail = mail_up_lines({"X", "y", 2, "RES2.res"});
  expected.insert(expected.end(), mail.begin(), mail.end());
  EXPECT_EQ(utf8(directory.read("NIFTY.MAC")), utf8(dos_text(expected)));
}

// A key script that mixes single keys and typed lines reaches the program
// in one piece; the key after a typed line is the next byte after its end.
TEST(ReplyDialogRuns, KeysAfterATypedLineAreNotLost) {
  DialogDirectory directory;
  ChildResult child = run_in_child("Emyed\n0", [&] {
    ReplyTarget target = directory.prepare_child(reply_target);
    DosTextFile macro;  // not open: a registration would go nowhere
    run_reply_dialog(macro, target, page_location);
    return std::string();
  }, directory.path());
  EXPECT_EQ(child.exit_status, 0) << "the 0 after the typed name was not read";
}

}  // namespace
