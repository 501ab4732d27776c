// The forum dialog as the user sees it on a terminal, one screen after each
// answer, compared with golden screens: the questions on the left half, the
// room count and the room questions taking the two slots of the right half
// in turn, the answers wiped or marked, with their colours; on a terminal
// that draws ambiguous-width characters (◇ ◆ ■ ★ ↑ ↓) narrow and on one that
// draws them wide.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_screen.h"
#include "support/screen_golden.h"

namespace {

ScreenOptions whole_dos_screen() {
  ScreenOptions options;
  options.rows = 25;
  return options;
}

class ForumScreen : public ::testing::Test {
 protected:
  ForumScreen() : screen_(whole_dos_screen()) {
    screen_.start();
    screen_.settle();
  }

  // Keys as typed, then the screen once the program waits again.
  void type(const std::string& keys, const std::string& golden) {
    screen_.send(keys);
    ASSERT_TRUE(screen_.settle());
    EXPECT_TRUE(terminal_shows_golden_screen(screen_, "forum/" + golden));
  }

  PtyScreen screen_;
};

TEST_F(ForumScreen, QuestionsOfOneForumAndTheRoomSlots) {
  EXPECT_TRUE(terminal_shows_golden_screen(screen_, "intro"));
  type("x", "mail_question");
  type("2", "mail_kept");
  type("x", "forum_1_opening");
  type("x", "forum_1_read_question");
  // The name: offered FGALEL, typed in lower case, first answered "2".
  type("1", "forum_1_name_offered");
  type("fgalwt\r", "forum_1_name_confirmation");
  type("2", "forum_1_name_declined");
  type("fibmnew\r", "forum_1_name_typed_again");
  type("1", "forum_1_blocks_conference");
  // The block questions, rows 16 to 21.
  type("1", "forum_1_blocks_board");
  type("2", "forum_1_blocks_library");
  type("1", "forum_1_room_count");
  type("3\r", "forum_1_room_1");
  // Room 1 in the lower slot, room 2 in the upper, room 3 in the lower
  // again, over room 1.
  type("1", "forum_1_room_2");
  type("2", "forum_1_room_3");
  // Forum number 2 on a fresh screen: not read, then the charges on the
  // right half beside the (unasked) library row.
  type("1", "forum_2_opening");
  type("x", "forum_2_read_question");
  type("2", "forum_2_charges");
  type("2", "logoff_question");

  screen_.send("1");  // log-off question
  ASSERT_TRUE(screen_.wait_for_exit());
  EXPECT_EQ(screen_.exit_status(), 0);
  EXPECT_TRUE(terminal_shows_golden_screen(screen_, "closing_box"));
  std::string file = screen_.read_file("NIFTY.MAC");
  EXPECT_NE(file.find("IBMNEW05:\r\n"), std::string::npos);
  EXPECT_NE(file.find("LIB[1] END"), std::string::npos);
  EXPECT_EQ(file.find("LIB[2]"), std::string::npos);
  EXPECT_NE(file.find("LIB[3] END"), std::string::npos);
}

}  // namespace
