#include "host/console_encoding.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "host/ascii_run.h"
#include "host/character_conversion.h"
#include "host/cp932_characters.h"
#include "host/utf8_encoding.h"

namespace {

constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";
constexpr std::string_view geta_cp932 = "\x81\xAC";  // 〓

std::size_t unmappable_count = 0;

// Length of the well-formed UTF-8 sequence at the start of `input`: 0 when
// the first byte does not start one, -1 when it is cut off by the end.
int utf8_sequence_length(std::string_view input) {
  auto first = static_cast<unsigned char>(input[0]);
  int length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= input.size()) return -1;
    auto byte = static_cast<unsigned char>(input[i]);
    unsigned char min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
    if (byte < min || byte > max) return 0;
  }
  return length;
}

}  // namespace

namespace {

// cp932 to UTF-8 takes the characters from the table of cp932_characters.h:
// a long index pass writes millions of double-byte characters, and one
// conversion call for each cost most of its time.

// The last runs of double-byte characters converted, with their UTF-8:
// the same texts come again and again (the index pass writes its two limit
// messages for every page of a long log), and a run met before is copied
// whole.  Every character of such a run is a lead and a trail byte that
// convert by themselves, so the same bytes anywhere give the same text.
struct RecentRun {
  std::size_t cp932_length = 0, utf8_length = 0;
  char cp932[64];
  char utf8[96];
};
RecentRun recent_runs[2];
std::size_t next_recent_run = 0;
constexpr std::size_t shortest_recent_run = 16;

const RecentRun* recent_run_at(std::string_view text) {
  for (const RecentRun& run : recent_runs) {
    if (run.cp932_length != 0 && run.cp932_length <= text.size() &&
        std::memcmp(text.data(), run.cp932, run.cp932_length) == 0) {
      return &run;
    }
  }
  return nullptr;
}

void remember_run(std::string_view cp932, std::string_view utf8) {
  if (cp932.size() < shortest_recent_run || cp932.size() > sizeof RecentRun::cp932) return;
  RecentRun& run = recent_runs[next_recent_run];
  next_recent_run = (next_recent_run + 1) % std::size(recent_runs);
  run.cp932_length = cp932.size();
  run.utf8_length = utf8.size();
  std::memcpy(run.cp932, cp932.data(), cp932.size());
  std::memcpy(run.utf8, utf8.data(), utf8.size());
}

}  // namespace

std::size_t cp932_to_utf8(std::string_view input, std::string& output, bool final) {
  // The converted text is put together in a buffer and appended to the
  // output in pieces; every step leaves room for the next.
  char buffer[8192];
  std::size_t used = 0;
  constexpr std::size_t step_room = 16;
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  const std::size_t size = input.size();
  const Cp932Characters* table = nullptr;
  std::size_t position = 0;
  while (position < size) {
    if (sizeof buffer - used < step_room) {
      output.append(buffer, used);
      used = 0;
    }
    unsigned char byte = bytes[position];
    if (byte < 0x80) {
      // Plain ASCII, control bytes and escape sequences included, runs
      // through, as far as the buffer has room.
      std::size_t limit = std::min(size, position + (sizeof buffer - used));
      std::size_t run = ascii_run_end(bytes, position + 1, limit);
      std::memcpy(buffer + used, bytes + position, run - position);
      used += run - position;
      position = run;
      continue;
    }
    if (!table) table = &cp932_characters();
    if (const RecentRun* seen = recent_run_at({input.data() + position, size - position})) {
      if (sizeof buffer - used < sizeof seen->utf8) {
        output.append(buffer, used);
        used = 0;
      }
      std::memcpy(buffer + used, seen->utf8, seen->utf8_length);
      used += seen->utf8_length;
      position += seen->cp932_length;
      continue;
    }
    // Double-byte characters of three UTF-8 bytes each, the most common
    // text, one after another.
    std::size_t run_start = position, run_output = used;
    for (std::size_t room = (sizeof buffer - used - step_room) / 3; room > 0 && position + 1 < size; --room) {
      std::uint8_t row = table->row_of[bytes[position]];
      if (row == no_row) break;
      Cp932Entry entry = table->pairs[row][bytes[position + 1]];
      if (entry - 0x800 >= 0x10000 - 0x800) break;  // none, more than one, or not of three bytes
      buffer[used] = static_cast<char>(0xE0 | (entry >> 12));
      buffer[used + 1] = static_cast<char>(0x80 | ((entry >> 6) & 0x3F));
      buffer[used + 2] = static_cast<char>(0x80 | (entry & 0x3F));
      used += 3;
      position += 2;
    }
    if (position != run_start) {
      remember_run({input.data() + run_start, position - run_start}, {buffer + run_output, used - run_output});
      continue;
    }
    Cp932Entry entry;
    std::size_t width;
    if (std::uint8_t row = table->row_of[byte]; row == no_row) {
      entry = table->single[byte - 0x80];
      width = 1;
    } else if (position + 1 < size) {
      entry = table->pairs[row][bytes[position + 1]];
      width = 2;
    } else if (!final) {
      break;  // the trail byte may come with the next piece
    } else {
      entry = no_character;  // a cut double-byte character at the very end
      width = 0;
    }
    if (entry == no_character) {
      std::memcpy(buffer + used, replacement_utf8.data(), replacement_utf8.size());
      used += replacement_utf8.size();
      position += 1;
    } else if (entry & more_characters) {
      output.append(buffer, used);
      used = 0;
      convert_cp932_character(input.substr(position, width), output);
      position += width;
    } else {
      used += encode_utf8(code_point_of(entry), buffer + used);
      position += width;
    }
  }
  output.append(buffer, used);
  return position;
}

std::size_t utf8_to_cp932(std::string_view input, std::string& output, bool final) {
  std::size_t position = 0;
  while (position < input.size()) {
    auto byte = static_cast<unsigned char>(input[position]);
    if (byte < 0x80) {
      output.push_back(static_cast<char>(byte));
      ++position;
      continue;
    }
    int length = utf8_sequence_length(input.substr(position));
    if (length < 0) {
      if (!final) break;
      length = 0;
    }
    if (length == 0) {
      output.push_back(static_cast<char>(byte));  // not UTF-8: passes unchanged
      ++position;
      continue;
    }
    if (!convert_utf8_character(input.substr(position, static_cast<std::size_t>(length)), output)) {
      output.append(geta_cp932);
      ++unmappable_count;
    }
    position += static_cast<std::size_t>(length);
  }
  return position;
}

std::size_t unmappable_character_count() { return unmappable_count; }
void reset_unmappable_character_count() { unmappable_count = 0; }
