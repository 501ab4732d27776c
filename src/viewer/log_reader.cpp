#include "viewer/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "host/file_access.h"
#include "host/regular_file.h"

namespace {

constexpr char end_of_data_byte = 0x1A;
bool vector_mapping = true;

}  // namespace

void LogReader::use_vector_mapping(bool use) { vector_mapping = use; }

LogReader::~LogReader() {
  close();
  delete[] block_;
  delete[] line_feeds_;
  delete[] mark_starts_;
}

bool LogReader::open(const char* path) {
  close();
  int descriptor = open_regular_file(path, FileUse::read);
  if (descriptor < 0) return false;
  descriptor_ = descriptor;
  if (!block_) {
    block_ = new char[block_size + block_padding];
    line_feeds_ = new std::uint64_t[map_size]();
    mark_starts_ = new std::uint64_t[map_size]();
  }
  // close() above emptied the block; only the data's end is still to open.
  data_end_ = position_limit;
  end_in_block_ = false;
  at_end_ = false;
  return true;
}

void LogReader::close() {
  if (descriptor_ >= 0) file_close(descriptor_);
  descriptor_ = -1;
  block_start_ = 0;
  block_length_ = 0;
  next_ = 0;
  last_start_ = last_end_ = 0;
  end_in_block_ = true;
  at_end_ = true;
}

void LogReader::fill(std::size_t wanted) {
  if (block_length_ - next_ >= wanted || end_in_block_) return;
  std::size_t rest = block_length_ - next_;
  std::memmove(block_, block_ + next_, rest);
  block_start_ += static_cast<std::int64_t>(next_);
  next_ = 0;
  last_start_ = last_end_ = 0;
  block_length_ = rest;
  while (block_length_ < wanted && !end_in_block_) {
    std::int64_t file_offset = block_start_ + static_cast<std::int64_t>(block_length_);
    std::int64_t until_end = data_end_ - file_offset;
    if (until_end <= 0) {
      end_in_block_ = true;
      break;
    }
    std::size_t room = std::min(block_size - block_length_, static_cast<std::size_t>(until_end));
    long long got = file_read_at(descriptor_, block_ + block_length_, room, file_offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // The end of the file; a failing read ends the data just the same.
      data_end_ = file_offset;
      end_in_block_ = true;
      break;
    }
    auto length = static_cast<std::size_t>(got);
    if (const void* stop = std::memchr(block_ + block_length_, end_of_data_byte, length)) {
      length = static_cast<std::size_t>(static_cast<const char*>(stop) - (block_ + block_length_));
      data_end_ = file_offset + static_cast<std::int64_t>(length);
      end_in_block_ = true;
    }
    block_length_ += length;
  }
  map_block();
}

namespace {

// The mapping of a block: one bit for each line feed, and one for each
// byte that begins a mark (the byte itself matches the mark's first byte
// and the byte after it the second).  Each bit of the 16-entry tables
// below stands for one mark: a byte belongs to mark k when the entry of
// its low half and the entry of its high half both have bit k, which with
// one byte for each mark is exactly that byte.
using MarkTables = LogReader::MarkTables;

MarkTables mark_tables(std::span<const LogReader::Mark> marks) {
  MarkTables tables;
  for (std::size_t k = 0; k < marks.size(); ++k) {
    auto bit = static_cast<unsigned char>(1u << k);
    tables.first_low[marks[k].first & 15] |= bit;
    tables.first_high[marks[k].first >> 4] |= bit;
    for (int half = 0; half < 16; ++half) {
      if (marks[k].second < 0 || (marks[k].second & 15) == half) tables.second_low[half] |= bit;
      if (marks[k].second < 0 || (marks[k].second >> 4) == half) tables.second_high[half] |= bit;
    }
  }
  return tables;
}

bool mark_at(std::span<const LogReader::Mark> marks, const char* byte) {
  for (const LogReader::Mark& mark : marks) {
    if (static_cast<unsigned char>(byte[0]) == mark.first &&
        (mark.second < 0 || static_cast<unsigned char>(byte[1]) == mark.second)) {
      return true;
    }
  }
  return false;
}

void map_bytewise(const char* block, std::size_t words, std::span<const LogReader::Mark> marks,
                  std::uint64_t* feeds, std::uint64_t* starts) {
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t feed_bits = 0, start_bits = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      const char* byte = block + word * 64 + i;
      feed_bits |= static_cast<std::uint64_t>(*byte == '\n') << i;
      if (!marks.empty()) start_bits |= static_cast<std::uint64_t>(mark_at(marks, byte)) << i;
    }
    feeds[word] = feed_bits;
    starts[word] = start_bits;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// With SSSE3 a byte's mark bits are two table look-ups of 16 bytes at a
// time, whatever the number of marks.
__attribute__((target("ssse3"))) void map_ssse3(const char* block, std::size_t words, const MarkTables& tables,
                                                bool any_marks, std::uint64_t* feeds, std::uint64_t* starts) {
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i low_half = _mm_set1_epi8(0x0F);
  const __m128i zero = _mm_setzero_si128();
  const __m128i first_low = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.first_low));
  const __m128i first_high = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.first_high));
  const __m128i second_low = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.second_low));
  const __m128i second_high = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.second_high));
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t feed_bits = 0, start_bits = 0;
    for (int part = 0; part < 4; ++part) {
      const char* bytes = block + word * 64 + 16 * part;
      __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      auto feed_mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, line_feed)));
      feed_bits |= static_cast<std::uint64_t>(feed_mask) << (16 * part);
      if (!any_marks) continue;
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
      __m128i first = _mm_and_si128(
          _mm_shuffle_epi8(first_low, _mm_and_si128(here, low_half)),
          _mm_shuffle_epi8(first_high, _mm_and_si128(_mm_srli_epi16(here, 4), low_half)));
      __m128i second = _mm_and_si128(
          _mm_shuffle_epi8(second_low, _mm_and_si128(next, low_half)),
          _mm_shuffle_epi8(second_high, _mm_and_si128(_mm_srli_epi16(next, 4), low_half)));
      auto none = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(first, second), zero)));
      start_bits |= static_cast<std::uint64_t>(~none & 0xFFFFu) << (16 * part);
    }
    feeds[word] = feed_bits;
    starts[word] = start_bits;
  }
}

bool has_ssse3() {
  static const bool present = __builtin_cpu_supports("ssse3");
  return present;
}
#endif

}  // namespace

void LogReader::map_block() {
  // Zeros after the data: the last group of 64 reads them, and a pair
  // looks one byte further.  Bits for the padding are never asked for,
  // since reads end within the data.
  std::memset(block_ + block_length_, 0, block_padding);
  std::size_t words = (block_length_ + 63) / 64;
  std::span<const Mark> marks{marks_, mark_count_};
#if defined(__x86_64__) || defined(__i386__)
  if (vector_mapping && has_ssse3()) {
    map_ssse3(block_, words, tables_, mark_count_ != 0, line_feeds_, mark_starts_);
    return;
  }
#endif
  map_bytewise(block_, words, marks, line_feeds_, mark_starts_);
}

void LogReader::set_marks(std::span<const Mark> marks) {
  mark_count_ = std::min(marks.size(), mark_limit);
  std::copy_n(marks.begin(), mark_count_, marks_);
  tables_ = mark_tables(marks.first(mark_count_));
  if (block_) map_block();
}

bool LogReader::marked_between(std::size_t from, std::size_t to) const {
  if (mark_count_ == 0 || from >= to) return false;
  std::size_t word = from / 64, last = (to - 1) / 64;
  std::uint64_t first_mask = ~std::uint64_t{0} << (from % 64);
  std::uint64_t last_mask = ~std::uint64_t{0} >> (63 - (to - 1) % 64);
  if (word == last) return (mark_starts_[word] & first_mask & last_mask) != 0;
  if (mark_starts_[word] & first_mask) return true;
  for (++word; word < last; ++word) {
    if (mark_starts_[word]) return true;
  }
  return (mark_starts_[last] & last_mask) != 0;
}

std::size_t LogReader::next_line_feed(std::size_t from) const {
  std::size_t words = (block_length_ + 63) / 64;
  std::size_t word = from / 64;
  if (word >= words) return block_length_;
  std::uint64_t bits = line_feeds_[word] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++word >= words) return block_length_;
    bits = line_feeds_[word];
  }
  return std::min(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)), block_length_);
}

bool LogReader::skip_plain_reads(int count) {
  if (descriptor_ < 0 || count <= 0) return false;
  // The same steps as `count` reads, taken on the map: with a line feed
  // still ahead in the block, no read can meet the end of the data.
  std::size_t read_start = next_;
  std::size_t line_feed = 0;
  bool line_feed_known = false;
  for (int taken = 0; taken < count; ++taken) {
    if (!line_feed_known || line_feed < read_start) {
      line_feed = next_line_feed(read_start);
      if (line_feed >= block_length_) return false;
      line_feed_known = true;
    }
    std::size_t length = line_feed + 1 - read_start;
    bool ends_at_line_feed =
        length <= read_limit || (length == read_limit + 1 && block_[line_feed - 1] == '\r');
    read_start = ends_at_line_feed ? line_feed + 1 : read_start + read_limit;
  }
  if (marked_between(next_, read_start)) return false;
  last_start_ = last_end_ = read_start;
  next_ = read_start;
  return true;
}

std::string_view LogReader::read() {
  bool cr_lf = false;
  std::string_view raw = read_raw(cr_lf);
  return delivered(raw, cr_lf);
}

std::string_view LogReader::delivered(std::string_view raw, bool cr_lf) {
  if (!cr_lf) return raw;
  std::size_t length = raw.size() - 1;
  std::memcpy(piece_, raw.data(), length - 1);
  piece_[length - 1] = '\n';
  return {piece_, length};
}

void LogReader::seek(std::int32_t position) {
  at_end_ = descriptor_ < 0;
  last_start_ = last_end_ = 0;
  std::int64_t target = std::max<std::int64_t>(position, 0);
  if (target >= block_start_ && target <= block_start_ + static_cast<std::int64_t>(block_length_)) {
    next_ = static_cast<std::size_t>(target - block_start_);
    return;
  }
  block_start_ = target;
  block_length_ = 0;
  next_ = 0;
  end_in_block_ = descriptor_ < 0 || target >= data_end_;
}
