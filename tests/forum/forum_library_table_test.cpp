// The forums the dialog knows: room counts, rooms never offered and the
// forums without a bulletin board, as the user's guide to the forums lists
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forum/forum_library_table.h"

namespace {

struct KnownForum {
  std::string name;
  int room_count;
  std::vector<int> offered;  // rooms 1 to 20 that are offered
  bool has_board;
};

std::vector<int> all_but(std::vector<int> left_out) {
  std::vector<int> offered;
  for (int room = 1; room <= 20; ++room) {
    bool out = false;
    for (int excluded : left_out) out = out || excluded == room;
    if (!out) offered.push_back(room);
  }
  return offered;
}

TEST(ForumLibraryTable, RoomCountsRoomsLeftOutAndBoards) {
  const KnownForum forums[] = {
      {"FIBMNEW", 4, all_but({}), true},
      {"FIBMPRO", 16, all_but({14}), true},
      {"FGALEL", 20, all_but({16, 17, 19}), true},
      {"FGALWT", 15, all_but({}), true},
      {"FWTERM", 15, all_but({}), true},
      {"FWINF", 19, all_but({13, 14, 20}), false},
      {"FWINMM", 20, all_but({7, 13}), false},
      {"FGALISM", 10, all_but({2, 3, 4, 5, 6, 7, 9}), true},
      {"FGALAM", 19, all_but({9, 12, 14, 16, 17, 18, 20}), true},
      {"FASCII", 10, all_but({8, 9}), false},
      {"FGUI", 20, all_but({}), false},
      // Not listed: 20 rooms, all offered, a board.  Matching is exact.
      {"FGALGL", 20, all_but({}), true},
      {"fgalel", 20, all_but({}), true},
      {"FGALELX", 20, all_but({}), true},
      {"FWIN", 20, all_but({}), true},
      {"", 20, all_but({}), true},
  };
  for (const KnownForum& forum : forums) {
    SCOPED_TRACE(forum.name);
    EXPECT_EQ(forum_library_entry(forum.name).room_count, forum.room_count);
    std::vector<int> offered;
    for (int room = 1; room <= 20; ++room) {
      if (!room_left_out(forum.name, room)) offered.push_back(room);
    }
    EXPECT_EQ(offered, forum.offered);
    EXPECT_EQ(is_boardless_forum(forum.name), !forum.has_board);
  }
}

}  // namespace
