// What the forum dialog knows about particular forums: which have no
// bulletin board, how many library rooms each has and which of its rooms
// are never offered (rooms that are closed or hold nothing worth a look).
#pragma once

#include <cstdint>
#include <string_view>

constexpr int max_library_rooms = 20;

// The forums without a bulletin board; matched exactly on the upper-cased
// name.
bool is_boardless_forum(std::string_view forum_name);

struct ForumLibraryEntry {
  std::string_view forum_name;
  std::int16_t room_count;
  std::uint32_t rooms_left_out;  // bit m set: room m is never offered
};

// The entry for a forum; a forum that is not listed has 20 rooms and offers
// them all.
ForumLibraryEntry forum_library_entry(std::string_view forum_name);
// True when room `room` of the forum is never offered.
bool room_left_out(std::string_view forum_name, int room);
