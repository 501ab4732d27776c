// One forum screen as the user sees it on a terminal: the questions on the
// left half, the room count and the room questions taking the two slots of
// the right half in turn, with their colours.  Narrow literals are cp932
// (as in the program); the screen's text is UTF-8, hence utf8().
#include <gtest/gtest.h>

#include <string>

#include "support/pty_screen.h"
#include "support/test_texts.h"

namespace {

constexpr int red = 1, yellow = 3, blue = 4, cyan = 6, white = 7, black = 0;
constexpr int left_end = 43;     // the left half: columns 1 to 43
constexpr int right_half = 44;   // the room count, the rooms and the charges

std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

class ForumScreen : public ::testing::Test {
 protected:
  ForumScreen() {
    screen_.start();
    screen_.settle();
  }

  // Keys as typed, then the screen once the program waits again.
  void type(const std::string& keys) {
    screen_.send(keys);
    ASSERT_TRUE(screen_.settle());
  }
  std::string left(int row) const { return screen_.row_text_trimmed(row, 1, left_end); }
  std::string right(int row) const { return screen_.row_text_trimmed(row, right_half, 80); }

  PtyScreen screen_;
};

TEST_F(ForumScreen, QuestionsOfOneForumAndTheRoomSlots) {
  type("x");  // intro
  type("2");  // mail: keep
  type("x");  // "[enter]"

  // The opening of forum number 1.
  EXPECT_EQ(screen_.row_text_trimmed(3), utf8("■ これより[Nifty.mac]に ﾌｫ-ﾗﾑ 読みだし機能を組込みます。"));
  EXPECT_EQ(screen_.foreground(3, 1), white);
  EXPECT_EQ(screen_.row_text_trimmed(5), utf8("■ READ フォーラム NO.[ 1 ] ■"));
  EXPECT_EQ(screen_.foreground(5, 1), cyan);
  EXPECT_EQ(screen_.row_text_trimmed(20), blanks(9) + utf8("[enter]だす。"));
  EXPECT_EQ(screen_.foreground(1, 10), cyan);
  EXPECT_EQ(screen_.background(1, 10), blue);
  EXPECT_EQ(screen_.foreground(24, 10), black);
  EXPECT_EQ(screen_.background(24, 10), cyan);

  type("x");
  EXPECT_EQ(screen_.row_text_trimmed(20), "");
  EXPECT_EQ(screen_.row_text_trimmed(7), utf8("◇ no.1 ﾌｫｰﾗﾑ read ？"));
  EXPECT_EQ(screen_.row_text_trimmed(8), "         [1]yes [2]no ?");

  // The name: offered FGALEL, typed in lower case, first answered "2".
  type("1");
  EXPECT_EQ(screen_.row_text_trimmed(8), utf8("◇　GOｺﾏﾝﾄﾞ[FGALEL]"));
  EXPECT_EQ(screen_.foreground(8, 1), cyan);
  EXPECT_EQ(screen_.row_text_trimmed(9), "   FGALWT  FGALEL FGUI   FGALGL FASCII");
  EXPECT_EQ(screen_.row_text_trimmed(10), "   FGALISM FWINF  FWINMM FGALAM");
  EXPECT_EQ(screen_.row_text_trimmed(11), "         [name] ?");
  EXPECT_EQ(screen_.foreground(11, 10), yellow);
  type("fgalwt\r");
  EXPECT_EQ(screen_.row_text_trimmed(11), "");
  EXPECT_EQ(screen_.row_text_trimmed(12), utf8("◆ [ FGALWT ]でok？"));
  EXPECT_EQ(screen_.row_text_trimmed(13), "    [1]ok [2]no [3]stop");
  EXPECT_EQ(screen_.foreground(13, 5), white);
  type("2");
  EXPECT_EQ(screen_.row_text_trimmed(14), utf8("ぴきっ。"));
  EXPECT_EQ(screen_.foreground(14, 1), red);
  EXPECT_EQ(screen_.row_text_trimmed(8), utf8("◇　GOｺﾏﾝﾄﾞ[FGALEL]"));
  type("fibmnew\r");
  EXPECT_EQ(screen_.row_text_trimmed(12), utf8("◆ [ FIBMNEW ]でok？"));
  type("1");
  EXPECT_EQ(screen_.row_text_trimmed(14), utf8("■ FIBMNEW を見るんだってねぇ■"));
  EXPECT_EQ(screen_.foreground(14, 1), red);

  // The block questions, rows 16 to 21.
  EXPECT_EQ(screen_.row_text_trimmed(16), utf8("◆ 電子会議をread ？"));
  EXPECT_EQ(screen_.row_text_trimmed(17), "        [1]yes [2]no ?");
  EXPECT_EQ(screen_.foreground(17, 9), cyan);
  type("1");
  EXPECT_EQ(screen_.row_text_trimmed(17), "");
  EXPECT_EQ(screen_.row_text_trimmed(18), utf8("◆ 掲示板をﾀｲﾄﾙread？"));
  EXPECT_EQ(screen_.row_text_trimmed(19), "     [1]yes [2]no ?");
  EXPECT_EQ(screen_.foreground(19, 6), white);
  type("2");
  EXPECT_EQ(screen_.row_text_trimmed(19), utf8("なしね。"));
  EXPECT_EQ(screen_.foreground(19, 1), red);
  EXPECT_EQ(screen_.row_text_trimmed(20), utf8("◆ ﾗｲﾌﾞﾗﾘをﾀｲﾄﾙ-read  ？"));
  EXPECT_EQ(screen_.row_text_trimmed(21), "     [1]yes [2]no ?");
  type("1");
  EXPECT_EQ(screen_.row_text_trimmed(21), "");

  // The room count on the right half, FIBMNEW's default 4 offered.
  EXPECT_EQ(right(5), utf8("★ﾗｲﾌﾞﾗﾘ区分の部屋数？"));
  EXPECT_EQ(screen_.foreground(5, right_half), cyan);
  EXPECT_EQ(right(7), utf8("  分類が4個あれば4を入れる。"));
  EXPECT_EQ(right(8), utf8("          [1]～[4]?"));
  EXPECT_EQ(screen_.foreground(8, right_half + 10), white);
  EXPECT_EQ(left(5), utf8("■ READ フォーラム NO.[ 1 ] ■"));
  type("3\r");
  EXPECT_EQ(right(9), utf8(" ﾗｲﾌﾞﾗﾘ区分の部屋数は[3]。"));
  EXPECT_EQ(screen_.foreground(9, right_half + 1), yellow);
  EXPECT_EQ(right(8), "");  // prompt and typed number wiped
  EXPECT_EQ(left(8), utf8("◇　GOｺﾏﾝﾄﾞ[FGALEL]"));

  // Room 1 in the lower slot; chosen.
  EXPECT_EQ(right(15), utf8("◆ ﾗｲﾌﾞﾗﾘ no.[ 1 ]ﾀｲﾄﾙread？"));
  EXPECT_EQ(right(16), "          [1]yes  [2]no ?");
  EXPECT_EQ(screen_.foreground(15, right_half), cyan);
  EXPECT_EQ(right(11), "");
  EXPECT_EQ(right(12), "");
  type("1");
  EXPECT_EQ(right(16), blanks(19) + utf8("［↑］"));
  EXPECT_EQ(screen_.foreground(16, right_half + 19), red);

  // Room 2 in the upper slot; declined.
  EXPECT_EQ(right(11), utf8("◆ ﾗｲﾌﾞﾗﾘ no.[ 2 ]ﾀｲﾄﾙread？"));
  EXPECT_EQ(right(12), "          [1]yes  [2]no ?");
  EXPECT_EQ(right(15), utf8("◆ ﾗｲﾌﾞﾗﾘ no.[ 1 ]ﾀｲﾄﾙread？"));
  type("2");
  EXPECT_EQ(right(12), utf8("なしね。") + blanks(11) + utf8("[↓]"));
  EXPECT_EQ(screen_.foreground(12, right_half), red);

  // Room 3 in the lower slot again, over room 1.
  EXPECT_EQ(right(15), utf8("◆ ﾗｲﾌﾞﾗﾘ no.[ 3 ]ﾀｲﾄﾙread？"));
  EXPECT_EQ(right(16), "          [1]yes  [2]no ?");
  EXPECT_EQ(right(11), utf8("◆ ﾗｲﾌﾞﾗﾘ no.[ 2 ]ﾀｲﾄﾙread？"));
  type("1");

  // Forum number 2 on a fresh screen: not read, then the charges on the
  // right half beside the (unasked) library row.
  EXPECT_EQ(screen_.row_text_trimmed(5), utf8("■ READ フォーラム NO.[ 2 ] ■"));
  EXPECT_EQ(screen_.row_text_trimmed(15), "");
  type("x");
  type("2");
  EXPECT_EQ(screen_.row_text_trimmed(8), blanks(24) + utf8("なしね。"));
  EXPECT_EQ(screen_.foreground(8, 25), red);
  EXPECT_EQ(right(20), utf8("◆ 接続料金を表示 ？"));
  EXPECT_EQ(right(21), "     [1]yes [2]no ?");
  EXPECT_EQ(screen_.foreground(21, right_half + 5), cyan);
  type("2");  // the forum part ends: the log-off question follows
  EXPECT_EQ(screen_.row_text_trimmed(7), utf8("    OFFしますか？    [1]yes [2]no ?"));

  screen_.send("1");  // log-off question
  ASSERT_TRUE(screen_.wait_for_exit());
  EXPECT_EQ(screen_.exit_status(), 0);
  std::string file = screen_.read_file("NIFTY.MAC");
  EXPECT_NE(file.find("IBMNEW05:\r\n"), std::string::npos);
  EXPECT_NE(file.find("LIB[1] END"), std::string::npos);
  EXPECT_EQ(file.find("LIB[2]"), std::string::npos);
  EXPECT_NE(file.find("LIB[3] END"), std::string::npos);
}

}  // namespace
