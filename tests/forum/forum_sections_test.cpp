// The forum sections of NIFTY.MAC, end to end: scripted answers to the forum
// questions, and the whole macro file compared with one composed from the
// forum template's lines (tests/golden/forum_template.txt) by the rules of
// the forum sections.  Narrow literals here are cp932, like the program's;
// the golden file is UTF-8 and is converted when it is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cp932_text.h"
#include "support/program_run.h"
#include "support/run_scripts.h"

namespace {

// ---- the expected file, composed from the template's lines ----

const std::vector<std::string>& template_lines() {
  static const std::vector<std::string> lines = golden_lines("forum_template.txt");
  return lines;
}

enum class Forum { not_read, stopped, read };

// What one forum number is expected to write.
struct ForumExpectation {
  static ForumExpectation none(Forum forum) { return {forum, "", "", false, false, false, {}}; }

  Forum forum = Forum::not_read;
  std::string name;    // the GO name as it stands in the file
  std::string prefix;  // the label prefix made from it
  bool conference = false;
  bool board = false;
  bool library = false;
  std::vector<int> rooms;  // the rooms chosen, in increasing order
};

// A template line in the form the section writes it (cp932, with its line
// end; line 4 has none, so that it and line 5 are one line of the file).
std::string section_line(const ForumExpectation& forum, char digit, int line) {
  const std::string stem = forum.prefix + digit;
  const std::string label = stem;  // followed by the label's number
  const std::string b12(12, ' '), b13(13, ' '), b14(14, ' ');
  std::string text;
  switch (line) {
    case 0: text = "     PRINTCR(\"■■■　" + forum.name + "  だよーん (..) ■■■\")"; break;
    case 1: text = "     SEND(\"GO " + forum.name + "\\R\")"; break;
    case 2: text = label + "0:"; break;
    case 7: case 13: text = b12 + "GOTO(" + label + "0)"; break;
    case 11: text = b12 + "GOTO(" + label + "1)"; break;
    case 14: text = label + "1:"; break;
    case 18: text = label + "2:"; break;
    case 26: case 28: text = b14 + "GOTO(" + label + "3)"; break;
    case 31: text = b13 + "GOTO(" + label + "2)"; break;
    case 32: text = label + "3:"; break;
    case 34: text = label + "4:"; break;
    case 42: case 46: case 51: case 55: case 59: text = b13 + "GOTO(" + label + "5)"; break;
    case 57: text = b13 + "WAIT(\"\",1," + label + "4)"; break;
    case 61: text = b13 + "GOTO(" + label + "4)"; break;
    case 63: text = label + "5:"; break;
    default: text = template_lines().at(static_cast<std::size_t>(line)); break;
  }
  return line == 4 ? text : text + "\n";
}

std::string section_lines(const ForumExpectation& forum, char digit, int first, int last) {
  std::string text;
  for (int line = first; line <= last; ++line) text += section_line(forum, digit, line);
  return text;
}

std::string room_start_banner(int room) { return "     PRINTCR(\"■■■ LIB[" + std::to_string(room) + "]START ■■\")\n"; }
std::string room_end_banner(int room) { return "     PRINTCR(\"■■■ LIB[" + std::to_string(room) + "] END ■■\")\n"; }

std::string room_block(int room) {
  std::string text = room_start_banner(room);
  for (int line = 93; line <= 112; ++line) {
    text += line == 95 ? "       SEND(\"" + std::to_string(room) + "\\R\")\n" : template_lines().at(line) + "\n";
  }
  return text + room_end_banner(room);
}

const std::string no_room_fallback =
    "     PRINTCR(\"■　なーも LIBを見なかった ■　\")\n"
    "SEND(\"TT\\R\")\n"
    "WAIT(\"NIFTY-Serve     TOP\")\n"
    "WAIT(\"＞\")\n";

// Entry, then the blocks answered yes; the library's rooms one block each,
// the last END banner once more and the library's closing lines, or the
// fallback back to the top menu.
std::string forum_section(const ForumExpectation& forum, char digit) {
  std::string text = section_lines(forum, digit, 0, 14);
  if (forum.conference) text += section_lines(forum, digit, 15, 64);
  if (forum.board) text += section_lines(forum, digit, 65, 88);
  if (forum.library) {
    text += section_lines(forum, digit, 89, 91);
    if (forum.rooms.empty()) {
      text += no_room_fallback;
    } else {
      for (int room : forum.rooms) text += room_block(room);
      text += room_end_banner(forum.rooms.back());
      text += section_lines(forum, digit, 114, 120);
    }
  }
  return text;
}

struct ForumCase {
  std::string title;
  std::string keys;  // everything answered at the two forum screens
  ForumExpectation first, second;
  bool charges = false;  // the answer to the charges question, when it is asked
};

// Forum number 1 writes no charges and no trailer.  Forum number 2, unless
// stopped, ends with the charges block when asked for (its opening comment
// only after a chosen room of forum number 2) and always with the trailer.
std::string expected_forum_sections(const ForumCase& c) {
  std::string text;
  if (c.first.forum == Forum::read) text += forum_section(c.first, '0');
  if (c.second.forum == Forum::stopped) return text;
  if (c.second.forum == Forum::read) text += forum_section(c.second, '1');
  if (c.charges) {
    bool rooms_chosen = c.second.forum == Forum::read && !c.second.rooms.empty();
    if (rooms_chosen) text += template_lines().at(121) + "\n";
    text += section_lines(c.second, '1', 122, 143);
  }
  return text + template_lines().at(144) + "\n";
}

std::string expected_macro_file(const ForumCase& c) {
  return start_section() + dos_lines(expected_forum_sections(c)) + "ENDSET:\r\n" +
         golden_macro_text("logoff_section.txt");
}

// ---- the answers ----

// The forum screen up to the name: the "[enter]" key, then the answer.
std::string forum_read(const std::string& answer) { return "x" + answer; }
// A typed name and the confirmation key.
std::string name(const std::string& typed, const std::string& confirmation = "1") { return typed + "\n" + confirmation; }
std::string count(const std::string& typed) { return typed + "\n"; }

const std::string kana_one = "\xC7";  // ﾇ, the "1" key in kana mode
const std::string kana_two = "\xCC";  // ﾌ, the "2" key in kana mode

const std::string long_name_typed = "fabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefgh";  // 60 letters
const std::string long_name_kept = "FABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKL";                       // 39 letters

std::vector<ForumCase> forum_cases() {
  return {
      {"both forums read in full, rooms chosen and declined",
       // FGALEL, 20 rooms: 16, 17 and 19 are never offered; 2, 5, 18, 20 chosen.
       forum_read("1") + name("FGALEL") + "111" + count("20") + "2122" + "1" + repeated("2", 10) + "1" + "1" +
           // fibmnew, typed in lower case; 4 rooms: 1 and 3 chosen; charges yes.
           forum_read("1") + name("fibmnew") + "111" + count("4") + "121x" + "1",
       {Forum::read, "FGALEL", "GALEL", true, true, true, {2, 5, 18, 20}},
       {Forum::read, "FIBMNEW", "IBMNEW", true, true, true, {1, 3}},
       true},
      {"no room chosen: the fallback, and no charges comment line",
       forum_read("1") + name("FGALWT") + "211" + count("3") + "222" +
           // FGUI has no bulletin board: the library question comes at once.
           forum_read("1") + name("FGUI") + "11" + count("-3") + "1",
       {Forum::read, "FGALWT", "GALWT", false, true, true, {}},
       {Forum::read, "FGUI", "GUI", true, false, true, {}},
       true},
      {"room counts 0 and 21 become 1; the same forum as both numbers",
       forum_read("1") + name("FGALEL") + "221" + count("0") + "1" +
           forum_read("1") + name("FGALEL") + "221" + count("21") + "1" + "2",
       {Forum::read, "FGALEL", "GALEL", false, false, true, {1}},
       {Forum::read, "FGALEL", "GALEL", false, false, true, {1}},
       false},
      {"letters keep the default count; 15 rooms of a boardless forum",
       forum_read("1") + name("FIBMNEW") + "221" + count("ab") + "1212" +
           // FWINF: no board question; rooms 13 and 14 never offered.
           forum_read("1") + name("FWINF") + "21" + count("15") + repeated("2", 11) + "1" + "1" + "2",
       {Forum::read, "FIBMNEW", "IBMNEW", false, false, true, {1, 3}},
       {Forum::read, "FWINF", "WINF", false, false, true, {12, 15}},
       false},
      {"kana 1 is yes at the block questions and no at a room question",
       // FGALISM with 10 rooms offers 1, 8 and 10; kana 2 is a no.
       forum_read(kana_one) + name("FGALISM") + kana_one + kana_two + kana_one + count("10") + kana_one + "11" +
           forum_read(kana_two) + kana_one,
       {Forum::read, "FGALISM", "GALISM", true, false, true, {8, 10}},
       ForumExpectation::none(Forum::not_read),
       true},
      {"a name retried, then forum number 2 stopped",
       // "2" and kana 1 at the confirmation both ask again.
       forum_read("1") + name("FGALWT", "2") + name("fgalam", kana_one) + name("FGALAM") + "222" +
           forum_read("1") + name("FIBMPRO", "3"),
       {Forum::read, "FGALAM", "GALAM", false, false, false, {}},
       ForumExpectation::none(Forum::stopped),
       false},
      {"forum number 1 stopped, forum number 2 read",
       forum_read("1") + name("FGUI", "3") + forum_read("1") + name("FGALEL") + "122" + "2",
       ForumExpectation::none(Forum::stopped),
       {Forum::read, "FGALEL", "GALEL", true, false, false, {}},
       false},
      {"both forums not read, charges yes",
       forum_read("2") + forum_read("2") + "1",
       ForumExpectation::none(Forum::not_read),
       ForumExpectation::none(Forum::not_read),
       true},
      {"both forums not read, charges no",
       forum_read("2") + forum_read("x") + "2",
       ForumExpectation::none(Forum::not_read),
       ForumExpectation::none(Forum::not_read),
       false},
      {"a one-letter name gives an empty label prefix",
       forum_read("1") + name("f") + "122" + forum_read("2") + "2",
       {Forum::read, "F", "", true, false, false, {}},
       ForumExpectation::none(Forum::not_read),
       false},
      {"a 60-letter name is cut to 39 letters",
       forum_read("2") + forum_read("1") + name(long_name_typed) + "221" + count("1") + "1" + "1",
       ForumExpectation::none(Forum::not_read),
       {Forum::read, long_name_kept, "ABCDEF", false, false, true, {1}},
       true},
  };
}

ChildResult run_forums(ProgramRun& run, const std::string& forum_keys) {
  // Intro key, mail answer "keep", the "[enter]" key; at the end the
  // log-off answer "yes".
  return run.run("x2x" + forum_keys + "1");
}

TEST(ForumSections, MacroFileForEachWayOfAnswering) {
  for (const ForumCase& c : forum_cases()) {
    SCOPED_TRACE(c.title);
    ProgramRun run;
    ChildResult result = run_forums(run, c.keys);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(utf8(result.errors), "");
    std::string actual = run.read_file("NIFTY.MAC");
    std::string expected = expected_macro_file(c);
    EXPECT_EQ(utf8(actual), utf8(expected));
    EXPECT_TRUE(actual == expected) << "the bytes differ";
  }
}

// The examples of the forum sections, checked as literal bytes of the file.
TEST(ForumSections, LabelsJoinedLineAndRepeatedEndBanner) {
  ProgramRun run;
  ASSERT_EQ(run_forums(run, forum_cases().front().keys).exit_status, 0);
  std::string file = run.read_file("NIFTY.MAC");
  for (const char* expected : {
           "\r\n     PRINTCR(\"■■■　FGALEL  だよーん (..) ■■■\")\r\n     SEND(\"GO FGALEL\\R\")\r\nGALEL00:\r\n",
           "\r\n            GOTO(GALEL00)\r\n",
           "\r\nGALEL05:\r\n",
           "\r\nIBMNEW10:\r\n",
           "\r\n             WAIT(\"\",1,IBMNEW14)\r\n",
           "\r\nIBMNEW15:\r\n",
           "\r\n        CASE(\"続き (改行で表示　E:終了)\")            WAIT(\"＞\")\r\n",
           "\r\n#    ###[ line.50 ]###\r\n             GOTO(GALEL05)\r\n",
           "\r\n     PRINTCR(\"■■■ LIB[20] END ■■\")\r\n     PRINTCR(\"■■■ LIB[20] END ■■\")\r\n"
           "     WAIT(\"番号　総数　登録済　最新　　ライブラリ名\")\r\n",
       }) {
    EXPECT_NE(file.find(expected), std::string::npos) << utf8(expected);
  }
  // Rooms never offered for FGALEL have no block.
  for (const char* absent : {"LIB[16]", "LIB[17]", "LIB[19]", "LOOP0", "HAIHAI", "loop2"}) {
    EXPECT_EQ(file.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(file.find("\r\n####[ TOBI482.EXE & NIFTY.MAC ]###\r\nENDSET:\r\n"), file.rfind("####[") - 2);
}

// Forum number 2 stopped at the name: there is no charges question, so the
// key after the stop already answers the log-off question.
TEST(ForumSections, StopAtTheSecondNameAsksNoCharges) {
  ProgramRun run;
  ChildResult result = run.run("x2x" + forum_read("2") + forum_read("1") + name("FGALEL", "3") + "2");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(run.read_file("NIFTY.MAC"), start_section() + "ENDSET:\r\n");
}

// The input ends in the middle of the forum questions: the program ends
// with status 1, and the macro file keeps the lines written so far.
TEST(ForumSections, EndOfInputDuringTheRoomQuestions) {
  ProgramRun run;
  ChildResult result = run.run("x2x" + forum_read("1") + name("FGALEL") + "221" + count("3") + "1");
  EXPECT_EQ(result.exit_status, 1);
  std::string file = run.read_file("NIFTY.MAC");
  EXPECT_NE(file.find("LIB[1] END"), std::string::npos);
  EXPECT_EQ(file.find("LIB[2]"), std::string::npos);
  EXPECT_EQ(file.find("ENDSET:"), std::string::npos);
}

}  // namespace
