// The editor of the reply dialog: which editor runs, and on a UTF-8
// terminal the round trip through a UTF-8 copy of the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "host/console_encoding.h"
#include "host/console_output.h"
#include "reply/editor_session.h"
#include "support/child_run.h"
#include "support/temporary_directory.h"

namespace fs = std::filesystem;

namespace {

std::string utf8_literal(std::u8string_view text) { return std::string(text.begin(), text.end()); }

bool vz_installed_outside_the_test() {
  return fs::exists("/usr/bin/vz") || fs::exists("/bin/vz") || fs::exists("/usr/local/bin/vz");
}

// --- which editor runs -----------------------------------------------------

struct ChoiceCase {
  const char* name;
  std::string editor_name;
  bool vz_installed;
  const char* visual;  // nullptr: unset
  const char* editor;  // nullptr: unset
  std::string expected_run;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class EditorChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(EditorChoice, RunsTheNamedEditorOrTheUsersOwn) {
  const ChoiceCase& c = GetParam();
  if (vz_installed_outside_the_test()) GTEST_SKIP() << "a vz is installed on this machine";
  TemporaryDirectory directory;
  directory.write_file("RES1.res", "> text\r\n");
  fs::path bin = directory.directory() / "bin";
  fs::create_directory(bin);
  for (const char* editor : {"vz", "myed", "visual-editor", "plain-editor", "vi"}) {
    if (std::string(editor) == "vz" && !c.vz_installed) continue;
    directory.write_script(std::string("bin/") + editor, std::string("echo \"") + editor + " $*\" >> editor.log\n");
  }
  ChildResult child = run_in_child("", [&] {
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    if (c.visual) setenv("VISUAL", c.visual, 1); else unsetenv("VISUAL");
    if (c.editor) setenv("EDITOR", c.editor, 1); else unsetenv("EDITOR");
    run_editor(c.editor_name, "RES1.res");
    return std::string();
  }, directory.directory());
  ASSERT_EQ(child.exit_status, 0);
  EXPECT_EQ(directory.read_file("editor.log"), c.expected_run + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Editors, EditorChoice,
    ::testing::Values(
        ChoiceCase{"VzWhenInstalled", "vz", true, "visual-editor", "plain-editor", "vz RES1.res"},
        ChoiceCase{"VisualStandsInForAMissingVz", "vz", false, "visual-editor", "plain-editor",
                   "visual-editor RES1.res"},
        ChoiceCase{"EditorWithItsArgumentsWithoutVisual", "vz", false, nullptr, "plain-editor -n --flag",
                   "plain-editor -n --flag RES1.res"},
        ChoiceCase{"EmptyVisualCountsAsUnset", "vz", false, "", "plain-editor", "plain-editor RES1.res"},
        ChoiceCase{"ViWithoutEither", "vz", false, nullptr, nullptr, "vi RES1.res"},
        ChoiceCase{"ATypedNameRunsAsTyped", "myed", false, "visual-editor", "plain-editor", "myed RES1.res"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& case_info) { return std::string(case_info.param.name); });

// --- the round trip on a UTF-8 terminal --------------------------------------

// A reply file as the viewer writes it: cp932, DOS lines.
const std::string quoted_page = "> 返信の引用です\r\n> ｶﾀｶﾅもあります\r\n\r\n";
// Bytes that do not come back the same way from UTF-8: a lead byte without
// its second byte, and an NEC-selected IBM character that returns under its
// IBM code.
const std::string lossy_page = quoted_page + "> 壊れた\x81\r\n> \xED\x40\r\n";

struct RoundTripCase {
  const char* name;
  std::string file_name;
  bool file_exists;
  std::string original;     // cp932
  std::string editor_name;  // "vz" runs the scripted editor as $EDITOR
  std::string script;       // UTF-8; the copy is "$1"
  std::string keys;
  bool exists_after;
  std::optional<std::string> expected;  // cp932; nullopt: not a file to compare
  std::string notice;       // UTF-8 text the screen must show; empty: no notice
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

const std::string note_and_keep = "printf '%s' \"$1\" > path.txt\ncp \"$1\" seen.txt\n";

class Utf8RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(Utf8RoundTrip, GivesTheEditorUtf8AndStoresCp932) {
  const RoundTripCase& c = GetParam();
  if (vz_installed_outside_the_test()) GTEST_SKIP() << "a vz is installed on this machine";
  TemporaryDirectory directory;
  if (c.file_exists) directory.write_file(c.file_name, c.original);
  const fs::path temporary = directory.directory() / "tmp dir";
  fs::create_directory(temporary);
  const fs::path editor = directory.directory() / "scripted editor";
  directory.write_script("scripted editor", c.script);

  ChildResult child = run_in_child(c.keys, [&] {
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("PATH", "/usr/bin:/bin", 1);
    setenv("TMPDIR", temporary.c_str(), 1);
    unsetenv("VISUAL");
    setenv("EDITOR", ("'" + editor.string() + "'").c_str(), 1);
    console_output_setup(codeset_from_locale());
    if (console_output_codeset() != ConsoleCodeset::utf8) _exit(3);
    run_editor(c.editor_name, c.file_name);
    return std::string();
  }, directory.directory());
  ASSERT_EQ(child.exit_status, 0);

  // The file: byte for byte what is expected, or still missing.
  EXPECT_EQ(directory.has_file(c.file_name), c.exists_after);
  if (c.expected) {
    EXPECT_EQ(directory.read_file(c.file_name), *c.expected);
  }

  // The editor saw the file in UTF-8, under a name that tells which it is.
  const bool editor_ran = c.editor_name == "vz";
  EXPECT_EQ(directory.has_file("path.txt"), editor_ran);
  if (editor_ran) {
    std::string path = directory.read_file("path.txt");
    EXPECT_EQ(path.rfind(temporary.string() + "/tobi482-", 0), 0u) << path;
    EXPECT_TRUE(path.ends_with("-" + c.file_name)) << path;
  }
  if (editor_ran && directory.has_file("seen.txt")) {
    std::string shown;
    cp932_to_utf8(c.file_exists ? c.original : "", shown, true);
    EXPECT_EQ(directory.read_file("seen.txt"), shown);
  }

  if (c.notice.empty()) {
    EXPECT_EQ(child.output.find(utf8_literal(u8"〓にしました")), std::string::npos);
    EXPECT_EQ(child.output.find(utf8_literal(u8"書き戻せません")), std::string::npos);
  } else {
    EXPECT_NE(child.output.find(c.notice), std::string::npos) << child.output;
    EXPECT_NE(child.output.find(utf8_literal(u8"[enter]してね。")), std::string::npos);
  }

  // Nothing is left behind: no half-written replacement, and no copy but
  // one that the screen names as keeping edits that could not be stored.
  for (const fs::directory_entry& entry : fs::directory_iterator(temporary)) {
    EXPECT_NE(child.output.find(utf8_literal(u8"編集した内容は[") + entry.path().string() + "]"), std::string::npos)
        << entry.path();
  }
  const std::set<std::string> expected_names = {"tmp dir", "scripted editor", "path.txt", "seen.txt",
                                                "RES1.res", "memo.doc"};
  for (const fs::directory_entry& entry : fs::directory_iterator(directory.directory())) {
    EXPECT_TRUE(expected_names.count(entry.path().filename().string())) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8RoundTrip,
    ::testing::Values(
        // The copy is not changed: the file keeps its bytes, even those the
        // conversion would not give back.
        RoundTripCase{"UnchangedFileKeepsEveryByte", "RES1.res", true, lossy_page, "vz", note_and_keep, "", true,
                      lossy_page, ""},
        RoundTripCase{"ChangedFileComesBackAsCp932", "RES1.res", true, quoted_page, "vz",
                      note_and_keep + utf8_literal(u8"printf '追加の行です\\r\\n' >> \"$1\"\n"), "", true,
                      quoted_page + "追加の行です\r\n", ""},
        RoundTripCase{"CharactersOutsideCp932BecomeGetaAndAreCounted", "RES1.res", true, quoted_page, "vz",
                      note_and_keep + utf8_literal(u8"printf 'x😀yāz\\r\\n' >> \"$1\"\n"), "k", true,
                      quoted_page + "x\x81\xACy\x81\xACz\r\n",
                      utf8_literal(u8"シフトJISにない文字 2 個を〓にしました。")},
        RoundTripCase{"FailingEditorLeavesTheFile", "RES1.res", true, lossy_page, "vz",
                      note_and_keep + "exit 3\n", "", true, lossy_page, ""},
        // The exit status is not looked at: what the editor saved counts.
        RoundTripCase{"FailingEditorThatSavedKeepsItsChange", "RES1.res", true, quoted_page, "vz",
                      note_and_keep + "printf 'more\\r\\n' >> \"$1\"\nexit 1\n", "", true, quoted_page + "more\r\n",
                      ""},
        RoundTripCase{"EditorNotFound", "RES1.res", true, lossy_page, "no-such-editor-anywhere", "", "", true,
                      lossy_page, ""},
        RoundTripCase{"EditorRemovingTheCopyChangesNothing", "RES1.res", true, lossy_page, "vz",
                      note_and_keep + "rm -f \"$1\"\n", "", true, lossy_page, ""},
        RoundTripCase{"MissingMemoLeftEmptyIsNotCreated", "memo.doc", false, "", "vz", note_and_keep, "", false,
                      std::nullopt, ""},
        RoundTripCase{"MissingMemoWrittenIsCreated", "memo.doc", false, "", "vz",
                      note_and_keep + utf8_literal(u8"printf 'メモ\\r\\n' > \"$1\"\n"), "", true, "メモ\r\n", ""},
        // What the editor left in the copy's place cannot be read (a
        // directory): the screen says so, the file keeps its bytes.
        RoundTripCase{"CopyThatCannotBeReadBackIsReported", "RES1.res", true, lossy_page, "vz",
                      note_and_keep + "rm \"$1\"\nmkdir \"$1\"\n", "k", true, lossy_page,
                      utf8_literal(u8"編集した内容を[RES1.res]に書き戻せませんでした。")},
        // The result cannot replace the file (here a directory took its
        // place): the screen says so, and names the copy that keeps the
        // edits.
        RoundTripCase{"ResultThatCannotBeStoredIsReported", "RES1.res", true, quoted_page, "vz",
                      note_and_keep + "printf 'more\\r\\n' >> \"$1\"\nrm RES1.res\nmkdir RES1.res\n", "k", true,
                      std::nullopt, utf8_literal(u8"編集した内容を[RES1.res]に書き戻せませんでした。")}),
    [](const ::testing::TestParamInfo<RoundTripCase>& case_info) { return std::string(case_info.param.name); });

// With any other codeset the editor gets the file itself.
TEST(EditorSession, OtherCodesetEditsTheFileItself) {
  TemporaryDirectory directory;
  directory.write_file("RES1.res", lossy_page);
  fs::path bin = directory.directory() / "bin";
  fs::create_directory(bin);
  directory.write_script("bin/myed", "printf '%s' \"$1\" > path.txt\nprintf 'x\\r\\n' >> \"$1\"\n");
  ChildResult child = run_in_child("", [&] {
    setenv("LANG", "C", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    console_output_setup(codeset_from_locale());
    run_editor("myed", "RES1.res");
    return std::string();
  }, directory.directory());
  ASSERT_EQ(child.exit_status, 0);
  EXPECT_EQ(directory.read_file("path.txt"), "RES1.res");
  EXPECT_EQ(directory.read_file("RES1.res"), lossy_page + "x\r\n");
}

}  // namespace
