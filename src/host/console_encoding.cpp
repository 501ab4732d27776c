#include "host/console_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "text/ascii_run.h"
#include "text/character_conversion.h"
#include "text/cp932_characters.h"
#include "text/log_decoder_tables.h"
#include "text/utf8_encoding.h"

namespace {

constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";
constexpr std::string_view geta_cp932 = "\x81\xAC";  // 〓

std::size_t unmappable_count = 0;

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

namespace {

// The UTF-8 put together in a buffer and appended to the output in pieces;
// every step first makes room for what it writes.
struct Utf8Output {
  explicit Utf8Output(std::string& target) : output(target) {}
  std::string& output;
  char buffer[8192];
  std::size_t used = 0;

  static constexpr std::size_t step_room = 16;
  void make_room(std::size_t bytes) {
    if (sizeof buffer - used < bytes) flush();
  }
  void flush() {
    output.append(buffer, used);
    used = 0;
  }
  std::size_t room() const { return sizeof buffer - used; }
};

// Plain ASCII, control bytes and escape sequences included, runs through,
// as far as the buffer has room.
std::size_t copy_ascii_run(const unsigned char* bytes, std::size_t position, std::size_t size, Utf8Output& out) {
  std::size_t limit = std::min(size, position + out.room());
  std::size_t run = ascii_run_end(bytes, position + 1, limit);
  std::memcpy(out.buffer + out.used, bytes + position, run - position);
  out.used += run - position;
  return run;
}

// Double-byte characters of three UTF-8 bytes each, the most common text,
// one after another; the run is remembered.  Returns the position after it.
std::size_t convert_double_byte_run(std::string_view input, std::size_t position, const Cp932Characters& table,
                                    Utf8Output& out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  std::size_t run_start = position, run_output = out.used;
  for (std::size_t room = (out.room() - Utf8Output::step_room) / 3; room > 0 && position + 1 < input.size(); --room) {
    std::uint8_t row = table.row_of[bytes[position]];
    if (row == no_row) break;
    Cp932Entry entry = table.pairs[row][bytes[position + 1]];
    if (entry - 0x800 >= 0x10000 - 0x800) break;  // none, more than one, or not of three bytes
    out.buffer[out.used] = static_cast<char>(0xE0 | (entry >> 12));
    out.buffer[out.used + 1] = static_cast<char>(0x80 | ((entry >> 6) & 0x3F));
    out.buffer[out.used + 2] = static_cast<char>(0x80 | (entry & 0x3F));
    out.used += 3;
    position += 2;
  }
  if (position != run_start) {
    remember_run(input.substr(run_start, position - run_start), {out.buffer + run_output, out.used - run_output});
  }
  return position;
}

// One character from a byte of 80h on: a single byte, a lead byte and its
// trail, or U+FFFD for the first byte of what is no character.  Returns
// the position after it, or `position` itself for a lead byte at the end
// of a piece that is not the last.
std::size_t convert_character(std::string_view input, std::size_t position, bool final, const Cp932Characters& table,
                              Utf8Output& out) {
  auto byte = static_cast<unsigned char>(input[position]);
  Cp932Entry entry;
  std::size_t width;
  if (std::uint8_t row = table.row_of[byte]; row == no_row) {
    entry = table.single[byte - 0x80];
    width = 1;
  } else if (position + 1 < input.size()) {
    entry = table.pairs[row][static_cast<unsigned char>(input[position + 1])];
    width = 2;
  } else if (!final) {
    return position;  // the trail byte may come with the next piece
  } else {
    entry = no_character;  // a cut double-byte character at the very end
    width = 0;
  }
  if (entry == no_character) {
    std::memcpy(out.buffer + out.used, replacement_utf8.data(), replacement_utf8.size());
    out.used += replacement_utf8.size();
    return position + 1;
  }
  if (entry & more_characters) {
    out.flush();
    convert_cp932_character(input.substr(position, width), out.output);
    return position + width;
  }
  out.used += encode_utf8(code_point_of(entry), out.buffer + out.used);
  return position + width;
}

}  // namespace

std::size_t cp932_to_utf8(std::string_view input, std::string& output, bool final) {
  Utf8Output out{output};
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  const std::size_t size = input.size();
  const Cp932Characters* table = nullptr;
  std::size_t position = 0;
  while (position < size) {
    out.make_room(Utf8Output::step_room);
    if (bytes[position] < 0x80) {
      position = copy_ascii_run(bytes, position, size, out);
      continue;
    }
    if (!table) table = &cp932_characters();
    if (const RecentRun* seen = recent_run_at(input.substr(position))) {
      out.make_room(sizeof seen->utf8);
      std::memcpy(out.buffer + out.used, seen->utf8, seen->utf8_length);
      out.used += seen->utf8_length;
      position += seen->cp932_length;
      continue;
    }
    std::size_t after_run = convert_double_byte_run(input, position, *table, out);
    if (after_run != position) {
      position = after_run;
      continue;
    }
    std::size_t after = convert_character(input, position, final, *table, out);
    if (after == position) break;
    position = after;
  }
  out.flush();
  return position;
}

// UTF-8 to cp932 takes the characters from the table that a UTF-8 log is
// read with (log_decoder_tables.h), look-alikes included, so that a typed
// character, a word of the command line and an edit give the cp932
// character the log gives for it.
std::size_t utf8_to_cp932(std::string_view input, std::string& output, bool final) {
  const std::uint16_t* table = nullptr;  // built the first time a character needs it
  std::size_t position = 0;
  while (position < input.size()) {
    auto byte = static_cast<unsigned char>(input[position]);
    if (byte < 0x80) {
      output.push_back(static_cast<char>(byte));
      ++position;
      continue;
    }
    Utf8Sequence sequence = utf8_sequence_at(input.substr(position));
    if (sequence.length < 0) {
      if (!final) break;
      sequence.length = 0;
    }
    if (sequence.length == 0) {
      output.push_back(static_cast<char>(byte));  // not UTF-8: passes unchanged
      ++position;
      continue;
    }
    if (!table) table = utf8_cp932_table();
    std::uint16_t code = sequence.code < 0x10000 ? table[sequence.code] : 0;  // cp932 has nothing beyond
    if (code == 0) {
      output.append(geta_cp932);
      ++unmappable_count;
    } else {
      if (code >= 0x100) output.push_back(static_cast<char>(code >> 8));
      output.push_back(static_cast<char>(code & 0xFF));
    }
    position += static_cast<std::size_t>(sequence.length);
  }
  return position;
}

std::size_t unmappable_character_count() { return unmappable_count; }
void reset_unmappable_character_count() { unmappable_count = 0; }
