/*
 * Answers questions about forums from two constant tables, searched from the top for an exact
 * name. Left-out rooms are kept as a bit mask, and a forum without an entry falls back to a shared
 * default.
 */
#include "forum/forum_library_table.h"

#include <initializer_list>

namespace {

constexpr std::string_view boardless_forums[] = {"FWINF", "FWINMM", "FASCII", "FGUI"};

// Bit number equals room number, so rooms({14}) is 16384 and bit 0 stays clear.
constexpr std::uint32_t rooms(std::initializer_list<int> numbers) {
  std::uint32_t mask = 0;
  for (int number : numbers) mask |= std::uint32_t{1} << number;
  return mask;
}

// A mask may name a room above the count, as FWINF does with 20 against 19, because the user can
// answer up to 20.
constexpr ForumLibraryEntry forum_library_entries[] = {
    {"FIBMNEW", 4, 0},
    {"FIBMPRO", 16, rooms({14})},
    {"FGALEL", 20, rooms({16, 17, 19})},
    {"FGALWT", 15, 0},
    {"FWTERM", 15, 0},
    {"FWINF", 19, rooms({13, 14, 20})},
    {"FWINMM", 20, rooms({7, 13})},
    {"FGALISM", 10, rooms({2, 3, 4, 5, 6, 7, 9})},
    {"FGALAM", 19, rooms({9, 12, 14, 16, 17, 18, 20})},
    {"FASCII", 10, rooms({8, 9})},
    {"FGUI", 20, 0},
};

constexpr ForumLibraryEntry unlisted_forum{"", max_library_rooms, 0};

}  // namespace

bool is_boardless_forum(std::string_view forum_name) {
  for (std::string_view listed : boardless_forums) {
    if (listed == forum_name) return true;
  }
  return false;
}

ForumLibraryEntry forum_library_entry(std::string_view forum_name) {
  for (const ForumLibraryEntry& entry : forum_library_entries) {
    if (entry.forum_name == forum_name) return entry;
  }
  return unlisted_forum;
}

bool room_left_out(std::string_view forum_name, int room) {
  // Keeps the shift below within the 32 bits of the mask.
  if (room < 1 || room > max_library_rooms) return false;
  return (forum_library_entry(forum_name).rooms_left_out >> room) & 1u;
}
