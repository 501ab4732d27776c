#include "log/log_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "log/log_file.h"
#include "text/byte_vectors.h"
#include "text/iso2022jp_bytes.h"
#include "text/log_decoder_tables.h"
#include "text/log_line_length.h"
#include "text/log_prefix_on_map.h"
#include "text/log_shrink_map.h"
#include "text/log_sign.h"

namespace {

constexpr char end_of_data_byte = 0x1A;
LogReader::Mapping mapping_limit = LogReader::Mapping::avx2;

LogReader::MarkTables mark_tables(std::span<const LogReader::Mark> marks);

}  // namespace

void LogReader::limit_mapping(Mapping mapping) { mapping_limit = mapping; }

LogReader::~LogReader() {
  close();
  delete[] block_;
  delete[] line_feeds_;
}

bool LogReader::open(const char* path, LogEncodingChoice choice) {
  close();
  if (!log_file_open(file_, path)) return false;
  start_reading(choice);
  return true;
}

void LogReader::open_packed(PackedLog& packed, LogEncodingChoice choice) {
  close();
  log_file_open_packed(file_, packed);
  start_reading(choice);
}

void LogReader::start_reading(LogEncodingChoice choice) {
  if (!block_) {
    block_ = new char[block_size + block_padding];
    // The three maps one after the other (see walk_mapped_reads).
    line_feeds_ = new std::uint64_t[3 * map_size]();
    mark_starts_ = line_feeds_ + map_size;
    shrinks_ = line_feeds_ + 2 * map_size;
    tables_ = mark_tables({marks_, mark_count_});
  }
  encoding_ = encoding_chosen(choice);
  prefix_on_map_ = prefix_on_map_possible(encoding_);
  lines_measured_on_map_ = encoding_ == LogEncoding::iso2022jp && jis_x0208_pairs_are_double();
  // close() above emptied the block; only the data's end is still to open.
  data_end_ = unknown_end;
  end_in_block_ = false;
  at_end_ = false;
  next_state_ = {};
  next_state_.at_file_start = true;
  next_skip_ = 0;
  last_decoded_ = false;
}

LogEncoding LogReader::encoding_chosen(LogEncodingChoice choice) const {
  if (!choice.detect && !choice.bom_decides) return choice.forced;
  auto sample = std::make_unique<char[]>(log_encoding_sample_size);
  std::size_t length = 0;
  while (length < log_encoding_sample_size) {
    long long got = log_file_read_at(file_, sample.get() + length, log_encoding_sample_size - length,
                                     static_cast<std::int64_t>(length));
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  return chosen_log_encoding(choice, {sample.get(), length});
}

void LogReader::close() {
  log_file_close(file_);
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
    long long got = log_file_read_at(file_, block_ + block_length_, room, file_offset);
    if (got <= 0) {
      // The end of the file; a failing read ends the data just the same.
      data_end_ = file_offset;
      end_in_block_ = true;
      break;
    }
    block_length_ += static_cast<std::size_t>(got);
  }
  map_block();
}

namespace {

// The mapping of a block: one bit for each line feed, and one for each
// byte that begins a mark (the byte itself matches the mark's first byte
// and the byte after it the second); the same pass looks for the 1Ah that
// ends the data.  Each bit of the 16-entry tables below stands for one
// mark, and the two top bits for the line feed and the 1Ah: a byte (with
// the byte after it) has bit k when the entries of its low and its high
// half and those of the next byte's halves all have it, which with one
// byte for each is exactly that byte.
//
// Each way of mapping fills `words` words of both maps and returns the
// offset of the first 1Ah, or words * 64 when there is none.  Past a 1Ah
// it may stop: nothing beyond it is data.
using MarkTables = LogReader::MarkTables;
using Mapping = LogReader::Mapping;

constexpr unsigned char line_feed_bit = 0x80, end_byte_bit = 0x40, all_mark_bits = 0x3F;
static_assert(LogReader::mark_limit <= 6);

MarkTables mark_tables(std::span<const LogReader::Mark> marks) {
  MarkTables tables;
  auto add = [&](unsigned char bit, unsigned char first, int second) {
    tables.first_low[first & 15] |= bit;
    tables.first_high[first >> 4] |= bit;
    for (int half = 0; half < 16; ++half) {
      if (second < 0 || (second & 15) == half) tables.second_low[half] |= bit;
      if (second < 0 || (second >> 4) == half) tables.second_high[half] |= bit;
    }
  };
  for (std::size_t k = 0; k < marks.size(); ++k) add(static_cast<unsigned char>(1u << k), static_cast<unsigned char>(marks[k].first), marks[k].second);
  add(line_feed_bit, '\n', -1);
  add(end_byte_bit, end_of_data_byte, -1);
  for (unsigned char* table : {tables.first_low, tables.first_high, tables.second_low, tables.second_high}) {
    std::memcpy(table + 16, table, 16);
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

std::size_t map_plain(const char* block, std::size_t words, std::span<const LogReader::Mark> marks,
                      std::uint64_t* feeds, std::uint64_t* starts) {
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t feed_bits = 0, start_bits = 0;
    std::size_t i = 0;
    for (; i < 64 && block[word * 64 + i] != end_of_data_byte; ++i) {
      const char* byte = block + word * 64 + i;
      feed_bits |= static_cast<std::uint64_t>(*byte == '\n') << i;
      if (!marks.empty()) start_bits |= static_cast<std::uint64_t>(mark_at(marks, byte)) << i;
    }
    feeds[word] = feed_bits;
    starts[word] = start_bits;
    if (i < 64) return word * 64 + i;
  }
  return words * 64;
}

#if defined(__x86_64__) || defined(__i386__)
// With SSSE3 a byte's bits are four table look-ups of 16 bytes at a time,
// whatever the number of marks.
__attribute__((target("ssse3"))) std::size_t map_ssse3(const char* block, std::size_t words,
                                                       const MarkTables& tables, std::uint64_t* feeds,
                                                       std::uint64_t* starts) {
  const __m128i low_half = _mm_set1_epi8(0x0F);
  const __m128i marks_only = _mm_set1_epi8(static_cast<char>(all_mark_bits));
  const __m128i end_only = _mm_set1_epi8(static_cast<char>(end_byte_bit));
  const __m128i zero = _mm_setzero_si128();
  const __m128i first_low = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.first_low));
  const __m128i first_high = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.first_high));
  const __m128i second_low = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.second_low));
  const __m128i second_high = _mm_load_si128(reinterpret_cast<const __m128i*>(tables.second_high));
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t feed_bits = 0, start_bits = 0, end_bits = 0;
    for (int part = 0; part < 4; ++part) {
      const char* bytes = block + word * 64 + 16 * part;
      __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
      __m128i first = _mm_and_si128(
          _mm_shuffle_epi8(first_low, _mm_and_si128(here, low_half)),
          _mm_shuffle_epi8(first_high, _mm_and_si128(_mm_srli_epi16(here, 4), low_half)));
      __m128i second = _mm_and_si128(
          _mm_shuffle_epi8(second_low, _mm_and_si128(next, low_half)),
          _mm_shuffle_epi8(second_high, _mm_and_si128(_mm_srli_epi16(next, 4), low_half)));
      __m128i found = _mm_and_si128(first, second);
      auto shift = static_cast<unsigned>(16 * part);
      feed_bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << shift;
      auto none = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(found, marks_only), zero)));
      start_bits |= static_cast<std::uint64_t>(~none & 0xFFFFu) << shift;
      auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(found, end_only), end_only)));
      end_bits |= static_cast<std::uint64_t>(ends) << shift;
    }
    feeds[word] = feed_bits;
    starts[word] = start_bits;
    if (end_bits) return word * 64 + static_cast<std::size_t>(std::countr_zero(end_bits));
  }
  return words * 64;
}

// The same with AVX2, 32 bytes at a time.

// A UTF-8 log's bytes that are shorter in cp932 (see text/log_shrink_map.h):
// the lead byte of a three-byte character whose every continuation is
// well-formed (E1h-ECh, EEh, EFh), directly followed by two continuation
// bytes (80h-BFh).  The look-ups of the marks tell the lead and the first
// continuation in the bit that otherwise stands for the 1Ah (utf8_tables),
// so that only the second continuation is compared here; the 1Ah is then
// compared for itself.
constexpr unsigned char utf8_lead_bit = end_byte_bit;

MarkTables utf8_tables(const MarkTables& tables) {
  MarkTables lead = tables;
  for (int k = 0; k < 32; ++k) {
    int half = k % 16;
    auto set = [&](unsigned char& entry, bool on) {
      entry = static_cast<unsigned char>((entry & ~utf8_lead_bit) | (on ? utf8_lead_bit : 0));
    };
    set(lead.first_low[k], half != 0x0 && half != 0xD);
    set(lead.first_high[k], half == 0xE);
    set(lead.second_low[k], true);
    set(lead.second_high[k], half >= 0x8 && half <= 0xB);
  }
  return lead;
}

__attribute__((target("avx2"))) inline std::uint64_t utf8_shrinks_256(__m256i found, __m256i after) {
  // The lead bit moved to the top of each byte, where the mask is taken.
  __m256i lead = _mm256_slli_epi16(found, 7 - std::countr_zero(utf8_lead_bit));
  return mask_256(_mm256_and_si256(lead, _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), after)));
}

// An ISO-2022-JP log's designations (ESC $ B, ESC $ @, ESC ( B, ESC ( J,
// ESC ( I) at their first byte: the third byte is looked up by its low
// half in a table of the third bytes that the second allows (an entry
// that no byte of that low half equals where there is none).
struct JisThirdBytes {
  __m256i after_kanji, after_single;  // after '$', after '('
};

__attribute__((target("avx2"))) inline JisThirdBytes jis_third_bytes() {
  alignas(32) char kanji[32], single[32];
  for (int k = 0; k < 32; ++k) kanji[k] = single[k] = static_cast<char>((k % 16) ^ 1);
  for (int half : {0, 16}) {
    kanji[half + 0] = '@', kanji[half + 2] = 'B';
    single[half + 2] = 'B', single[half + 9] = 'I', single[half + 10] = 'J';
  }
  return {_mm256_load_si256(reinterpret_cast<const __m256i*>(kanji)),
          _mm256_load_si256(reinterpret_cast<const __m256i*>(single))};
}

__attribute__((target("avx2"))) inline std::uint64_t jis_designations_256(__m256i here, __m256i next, __m256i after,
                                                                         const JisThirdBytes& third, __m256i low_half) {
  __m256i index = _mm256_and_si256(after, low_half);
  __m256i kanji = _mm256_and_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8('$')),
                                   _mm256_cmpeq_epi8(after, _mm256_shuffle_epi8(third.after_kanji, index)));
  __m256i single = _mm256_and_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8('(')),
                                    _mm256_cmpeq_epi8(after, _mm256_shuffle_epi8(third.after_single, index)));
  return mask_256(_mm256_and_si256(_mm256_cmpeq_epi8(here, _mm256_set1_epi8(jis_escape)), _mm256_or_si256(kanji, single)));
}

// SO and SI: 0Eh and 0Fh.
__attribute__((target("avx2"))) inline std::uint64_t jis_shifts_256(__m256i here, __m256i low_half) {
  return mask_256(_mm256_cmpeq_epi8(_mm256_or_si256(here, _mm256_set1_epi8(1)), low_half));
}

// The line feeds, marks and 1Ah; for a UTF-8 or ISO-2022-JP log (the
// encoding whose rule the map of shrinks follows; cp932 for none) its
// shrinks too, as map_cp932_shrinks maps them, and for ISO-2022-JP in
// `shifted` whether the data holds SO or SI.
template <LogEncoding shrink_rule>
__attribute__((target("avx2"))) std::size_t map_avx2(const char* block, std::size_t words,
                                                     const MarkTables& tables, std::uint64_t* feeds,
                                                     std::uint64_t* starts, std::uint64_t* shrinks, bool& shifted) {
  constexpr bool utf8 = shrink_rule == LogEncoding::utf8, jis = shrink_rule == LogEncoding::iso2022jp;
  std::uint64_t designation_carry = 0;  // a designation's bytes past the word before
  std::uint64_t shifts_seen = 0;
  const JisThirdBytes third = jis ? jis_third_bytes() : JisThirdBytes{};
  const __m256i low_half = _mm256_set1_epi8(0x0F);
  const __m256i marks_only = _mm256_set1_epi8(static_cast<char>(all_mark_bits));
  const __m256i end_only = _mm256_set1_epi8(static_cast<char>(end_byte_bit));
  const __m256i zero = _mm256_setzero_si256();
  auto table = [](const unsigned char* entries) { return reinterpret_cast<const __m256i*>(entries); };
  const __m256i first_low = _mm256_load_si256(table(tables.first_low));
  const __m256i first_high = _mm256_load_si256(table(tables.first_high));
  const __m256i second_low = _mm256_load_si256(table(tables.second_low));
  const __m256i second_high = _mm256_load_si256(table(tables.second_high));
  for (std::size_t word = 0; word < words; ++word) {
    const char* bytes = block + word * 64;
    __m256i found[2], ends[2];  // ends: nonzero bytes at a 1Ah
    std::uint64_t shrink_bits = 0, shift_bits = 0;
#pragma GCC unroll 2
    for (int part = 0; part < 2; ++part) {
      __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * part));
      __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * part + 1));
      __m256i here_low = _mm256_and_si256(here, low_half), here_high = _mm256_and_si256(_mm256_srli_epi16(here, 4), low_half);
      __m256i next_low = _mm256_and_si256(next, low_half), next_high = _mm256_and_si256(_mm256_srli_epi16(next, 4), low_half);
      if constexpr (jis) {
        __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * part + 2));
        shrink_bits |= jis_designations_256(here, next, after, third, low_half) << (32 * part);
        shift_bits |= jis_shifts_256(here, low_half) << (32 * part);
      }
      __m256i first = _mm256_and_si256(_mm256_shuffle_epi8(first_low, here_low), _mm256_shuffle_epi8(first_high, here_high));
      __m256i second = _mm256_and_si256(_mm256_shuffle_epi8(second_low, next_low), _mm256_shuffle_epi8(second_high, next_high));
      found[part] = _mm256_and_si256(first, second);
      if constexpr (utf8) {
        __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * part + 2));
        shrink_bits |= utf8_shrinks_256(found[part], after) << (32 * part);
        ends[part] = _mm256_cmpeq_epi8(here, _mm256_set1_epi8(end_of_data_byte));
      } else {
        ends[part] = _mm256_and_si256(found[part], end_only);
      }
    }
    feeds[word] = mask_256(found[0]) | mask_256(found[1]) << 32;
    if constexpr (utf8) shrinks[word] = shrink_bits;
    if constexpr (jis) {
      // A designation's three bytes each, and the shifts.
      shrinks[word] = shrink_bits | shrink_bits << 1 | shrink_bits << 2 | designation_carry | shift_bits;
      designation_carry = shrink_bits >> 63 | shrink_bits >> 62;
    }
    std::uint64_t none = mask_256(_mm256_cmpeq_epi8(_mm256_and_si256(found[0], marks_only), zero)) |
                         mask_256(_mm256_cmpeq_epi8(_mm256_and_si256(found[1], marks_only), zero)) << 32;
    starts[word] = ~none;
    __m256i any_end = _mm256_or_si256(ends[0], ends[1]);
    if (!_mm256_testz_si256(any_end, any_end)) {
      std::uint64_t end_bits =
          ~(mask_256(_mm256_cmpeq_epi8(ends[0], zero)) | mask_256(_mm256_cmpeq_epi8(ends[1], zero)) << 32);
      shifts_seen |= shift_bits & ((end_bits & (0 - end_bits)) - 1);  // those before the 1Ah
      shifted = shifts_seen != 0;
      return word * 64 + static_cast<std::size_t>(std::countr_zero(end_bits));
    }
    shifts_seen |= shift_bits;
  }
  shifted = shifts_seen != 0;
  return words * 64;
}

#endif

// A UTF-16 log's block, unit by unit (the block starts at a unit, as every
// position does): the bit of a line feed at its unit's last byte, where the
// read after it starts; a mark's at its first unit's first byte; the data
// ends at a unit 1Ah.  A last byte without its partner has no bits.
std::size_t map_utf16_plain(const char* block, std::size_t length, bool big_endian,
                            std::span<const LogReader::Mark> marks, std::uint64_t* feeds, std::uint64_t* starts) {
  const std::size_t words = (length + 63) / 64, units = length / 2;
  std::fill_n(feeds, words, 0);
  std::fill_n(starts, words, 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(block);
  const std::size_t high = big_endian ? 0 : 1, low = 1 - high;
  auto unit = [&](std::size_t k) { return static_cast<unsigned>(bytes[2 * k + high]) << 8 | bytes[2 * k + low]; };
  auto set = [](std::uint64_t* map, std::size_t at) { map[at / 64] |= std::uint64_t{1} << (at % 64); };
  for (std::size_t k = 0; k < units; ++k) {
    unsigned here = unit(k);
    if (here == static_cast<unsigned char>(end_of_data_byte)) return 2 * k;
    if (here == '\n') set(feeds, 2 * k + 1);
    for (const LogReader::Mark& mark : marks) {
      if (here == mark.first && (mark.second < 0 || (k + 1 < units && unit(k + 1) == static_cast<unsigned>(mark.second)))) {
        set(starts, 2 * k);
        break;
      }
    }
  }
  return words * 64;
}

// One word of a UTF-16 block's map, as the vector loops find it: line
// feeds, marks alone and the first units of mark pairs, 1Ah, and the ASCII
// units (the map of shrinks, see text/log_shrink_map.h).
struct UnitBits {
  std::uint64_t feeds, starts, pairs, ends, ascii;
};

// Stores the word cut to the data (nothing for a last byte alone and the
// padding after the data; a pair only where its second unit is data too).
// Returns the offset of a 1Ah in it plus one, or 0 when it holds none.
inline std::size_t store_unit_word(const UnitBits& bits, std::size_t word, std::size_t whole, std::uint64_t* feeds,
                                   std::uint64_t* starts, std::uint64_t* shrinks) {
  std::size_t left = whole > word * 64 ? whole - word * 64 : 0;
  std::uint64_t within = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
  std::uint64_t pair_within = left >= 66 ? ~std::uint64_t{0} : left >= 2 ? (std::uint64_t{1} << (left - 2)) - 1 : 0;
  feeds[word] = bits.feeds & within;
  shrinks[word] = bits.ascii & within;
  starts[word] = (bits.starts & within) | (bits.pairs & pair_within);
  if (!(bits.ends & within)) return 0;
  return word * 64 + static_cast<std::size_t>(std::countr_zero(bits.ends & within)) + 1;
}

#if defined(__SSE2__)
// The same eight units at a time.  A mark whose second unit would be the
// last byte alone is not met (as in the plain form).
std::size_t map_utf16_sse2(const char* block, std::size_t length, bool big_endian,
                           std::span<const LogReader::Mark> marks, std::uint64_t* feeds, std::uint64_t* starts,
                           std::uint64_t* shrinks) {
  const std::size_t words = (length + 63) / 64, whole = length & ~std::size_t{1};
  auto units_at = [&](std::size_t at) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
    return big_endian ? _mm_or_si128(_mm_slli_epi16(bytes, 8), _mm_srli_epi16(bytes, 8)) : bytes;
  };
  auto unit = [](unsigned value) { return _mm_set1_epi16(static_cast<short>(value)); };
  auto mask_of = [](__m128i found) { return static_cast<unsigned>(_mm_movemask_epi8(found)); };
  const __m128i line_feed = unit('\n'), end_unit = unit(static_cast<unsigned char>(end_of_data_byte));
  const __m128i above_ascii = unit(0xFF80);
  __m128i firsts[LogReader::mark_limit], seconds[LogReader::mark_limit];
  for (std::size_t k = 0; k < marks.size(); ++k) {
    firsts[k] = unit(marks[k].first);
    seconds[k] = unit(marks[k].second < 0 ? 0 : static_cast<unsigned>(marks[k].second));
  }
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t feed_bits = 0, start_bits = 0, pair_bits = 0, end_bits = 0, ascii_bits = 0;
    for (std::size_t part = 0; part < 4; ++part) {
      std::size_t at = word * 64 + 16 * part;
      __m128i here = units_at(at);
      auto shift = static_cast<unsigned>(16 * part);
      feed_bits |= static_cast<std::uint64_t>(mask_of(_mm_cmpeq_epi16(here, line_feed)) & 0xAAAAu) << shift;
      end_bits |= static_cast<std::uint64_t>(mask_of(_mm_cmpeq_epi16(here, end_unit)) & 0x5555u) << shift;
      ascii_bits |= static_cast<std::uint64_t>(
                        mask_of(_mm_cmpeq_epi16(_mm_and_si128(here, above_ascii), _mm_setzero_si128())) & 0x5555u)
                    << shift;
      if (marks.empty()) continue;
      __m128i next = units_at(at + 2), alone = _mm_setzero_si128(), paired = _mm_setzero_si128();
      for (std::size_t k = 0; k < marks.size(); ++k) {
        __m128i first = _mm_cmpeq_epi16(here, firsts[k]);
        if (marks[k].second < 0) {
          alone = _mm_or_si128(alone, first);
        } else {
          paired = _mm_or_si128(paired, _mm_and_si128(first, _mm_cmpeq_epi16(next, seconds[k])));
        }
      }
      start_bits |= static_cast<std::uint64_t>(mask_of(alone) & 0x5555u) << shift;
      pair_bits |= static_cast<std::uint64_t>(mask_of(paired) & 0x5555u) << shift;
    }
    const UnitBits bits{feed_bits, start_bits, pair_bits, end_bits, ascii_bits};
    if (std::size_t end = store_unit_word(bits, word, whole, feeds, starts, shrinks)) return end - 1;
  }
  return words * 64;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// Sixteen units from `bytes`, in the processor's order.
template <bool big_endian>
__attribute__((target("avx2"))) inline __m256i units_256(const char* bytes) {
  __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  if constexpr (big_endian) return swap_unit_bytes_256(loaded);
  return loaded;
}
__attribute__((target("avx2"))) inline __m256i unit_256(unsigned value) { return _mm256_set1_epi16(static_cast<short>(value)); }

// The marks of two units as 32-bit values (the second unit above the
// first, as two units are loaded), each given a slot of its own among
// eight by the top three bits of the value times a multiplier.  Two units
// of the text are a pair's only if they equal the value in the slot they
// are given; a slot that no pair has holds another slot's value, which
// the units given that slot cannot equal.
struct PairSlots {
  std::uint32_t multiplier = 0;
  alignas(32) std::uint32_t values[8] = {};
};

constexpr unsigned pair_slot(std::uint32_t value, std::uint32_t multiplier) { return (value * multiplier) >> 29; }

// False when no multiplier tried parts the values (as good as never with
// at most mark_limit of them).
bool find_pair_slots(std::span<const std::uint32_t> pairs, PairSlots& slots) {
  std::uint32_t multiplier = 0x9E3779B9u;
  for (int attempt = 0; attempt < 4096; ++attempt) {
    multiplier = (multiplier * 1664525u + 1013904223u) | 1u;
    bool taken[8] = {};
    bool parted = true;
    for (std::uint32_t value : pairs) {
      unsigned slot = pair_slot(value, multiplier);
      if (taken[slot] && slots.values[slot] != value) parted = false;
      taken[slot] = true;
      slots.values[slot] = value;
    }
    if (!parted) continue;
    for (unsigned slot = 0; slot < 8; ++slot) {
      if (!taken[slot]) slots.values[slot] = pairs.empty() ? 0 : pairs[0];
    }
    slots.multiplier = multiplier;
    return true;
  }
  return false;
}

// The same sixteen units at a time: the marks of one unit compared one by
// one, those of two found through their slots, eight places at a time.
// The 1Ah, rare, is looked for in the whole word first.
template <bool big_endian>
__attribute__((target("avx2"))) std::size_t map_utf16_avx2(const char* block, std::size_t length, const PairSlots& slots,
                                                           bool with_pairs, std::span<const std::uint16_t> alone_units,
                                                           std::uint64_t* feeds, std::uint64_t* starts,
                                                           std::uint64_t* shrinks) {
  const std::size_t words = (length + 63) / 64, whole = length & ~std::size_t{1};
  const __m256i line_feed = unit_256('\n'), end_unit = unit_256(static_cast<unsigned char>(end_of_data_byte));
  const __m256i above_ascii = unit_256(0xFF80);
  const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(slots.multiplier));
  const __m256i values = _mm256_load_si256(reinterpret_cast<const __m256i*>(slots.values));
  __m256i alone[LogReader::mark_limit];
  for (std::size_t k = 0; k < alone_units.size(); ++k) alone[k] = unit_256(alone_units[k]);
  auto low_units = [](__m256i found) __attribute__((target("avx2"))) { return mask_256(found) & 0x55555555u; };
  // Where two units are a pair among sixteen (`units`, `next` one unit
  // on): the even places found in the first, the odd in the second.
  auto pair_starts = [&](__m256i units, __m256i next) __attribute__((target("avx2"))) {
    auto at_slots = [&](__m256i places) __attribute__((target("avx2"))) {
      __m256i slot = _mm256_srli_epi32(_mm256_mullo_epi32(places, multiplier), 29);
      return _mm256_cmpeq_epi32(places, _mm256_permutevar8x32_epi32(values, slot));
    };
    return low_units(_mm256_blend_epi16(at_slots(units), at_slots(next), 0xAA));
  };
  for (std::size_t word = 0; word < words; ++word) {
    const char* bytes = block + word * 64;
    const __m256i low = units_256<big_endian>(bytes), high = units_256<big_endian>(bytes + 32);
    UnitBits bits{};
    bits.feeds = (mask_256(_mm256_cmpeq_epi16(low, line_feed)) | mask_256(_mm256_cmpeq_epi16(high, line_feed)) << 32) &
                 0xAAAAAAAAAAAAAAAAu;
    bits.ascii = low_units(_mm256_cmpeq_epi16(_mm256_and_si256(low, above_ascii), _mm256_setzero_si256())) |
                 low_units(_mm256_cmpeq_epi16(_mm256_and_si256(high, above_ascii), _mm256_setzero_si256())) << 32;
    const __m256i low_ends = _mm256_cmpeq_epi16(low, end_unit), high_ends = _mm256_cmpeq_epi16(high, end_unit);
    const __m256i any_end = _mm256_or_si256(low_ends, high_ends);
    if (!_mm256_testz_si256(any_end, any_end)) bits.ends = low_units(low_ends) | low_units(high_ends) << 32;
    // Mostly one such mark: it is compared outside the loop.
    __m256i low_alone = _mm256_setzero_si256(), high_alone = low_alone;
    if (!alone_units.empty()) {
      low_alone = _mm256_cmpeq_epi16(low, alone[0]);
      high_alone = _mm256_cmpeq_epi16(high, alone[0]);
    }
    for (std::size_t k = 1; k < alone_units.size(); ++k) {
      low_alone = _mm256_or_si256(low_alone, _mm256_cmpeq_epi16(low, alone[k]));
      high_alone = _mm256_or_si256(high_alone, _mm256_cmpeq_epi16(high, alone[k]));
    }
    bits.starts = low_units(low_alone) | low_units(high_alone) << 32;
    if (with_pairs) {
      const __m256i low_next = units_256<big_endian>(bytes + 2), high_next = units_256<big_endian>(bytes + 34);
      bits.pairs = pair_starts(low, low_next) | pair_starts(high, high_next) << 32;
    }
    if (word * 64 + 66 <= whole && bits.ends == 0) {
      // A word within the data, its pairs' second units too.
      feeds[word] = bits.feeds;
      starts[word] = bits.starts | bits.pairs;
      shrinks[word] = bits.ascii;
      continue;
    }
    if (std::size_t end = store_unit_word(bits, word, whole, feeds, starts, shrinks)) return end - 1;
  }
  return words * 64;
}

// The marks for that loop: false when the pairs found no slots.
template <bool big_endian>
bool map_utf16_by_slots(const char* block, std::size_t length, std::span<const LogReader::Mark> marks,
                        std::uint64_t* feeds, std::uint64_t* starts, std::uint64_t* shrinks, std::size_t& end) {
  std::uint16_t alone[LogReader::mark_limit];
  std::uint32_t pairs[LogReader::mark_limit];
  std::size_t alone_count = 0, pair_count = 0;
  for (const LogReader::Mark& mark : marks) {
    if (mark.second < 0) {
      alone[alone_count++] = mark.first;
    } else {
      pairs[pair_count++] = static_cast<std::uint32_t>(mark.second) << 16 | mark.first;
    }
  }
  PairSlots slots;
  if (pair_count > 0 && !find_pair_slots({pairs, pair_count}, slots)) return false;
  end = map_utf16_avx2<big_endian>(block, length, slots, pair_count > 0, {alone, alone_count}, feeds, starts, shrinks);
  return true;
}
#endif

// With the vector loops, the map of shrinks is made in the same pass
// (`shrinks_mapped` tells).
std::size_t map_utf16(const char* block, std::size_t length, bool big_endian, std::span<const LogReader::Mark> marks,
                      std::uint64_t* feeds, std::uint64_t* starts, std::uint64_t* shrinks, bool& shrinks_mapped) {
  shrinks_mapped = LogReader::mapping_in_use() != Mapping::plain;
#if defined(__x86_64__) || defined(__i386__)
  std::size_t end = 0;
  if (LogReader::mapping_in_use() == Mapping::avx2 &&
      (big_endian ? map_utf16_by_slots<true>(block, length, marks, feeds, starts, shrinks, end)
                  : map_utf16_by_slots<false>(block, length, marks, feeds, starts, shrinks, end))) {
    return end;
  }
#endif
#if defined(__SSE2__)
  if (LogReader::mapping_in_use() != Mapping::plain) {
    return map_utf16_sse2(block, length, big_endian, marks, feeds, starts, shrinks);
  }
#else
  (void)shrinks;
#endif
  shrinks_mapped = false;
  return map_utf16_plain(block, length, big_endian, marks, feeds, starts);
}

#if defined(__x86_64__) || defined(__i386__)
Mapping best_mapping() {
  static const Mapping best = __builtin_cpu_supports("avx2")    ? Mapping::avx2
                              : __builtin_cpu_supports("ssse3") ? Mapping::ssse3
                                                                : Mapping::plain;
  return best;
}
#else
Mapping best_mapping() { return Mapping::plain; }
#endif

// A block of a log in a byte encoding, the best way the processor and the
// limit allow.
// With AVX2, a UTF-8 or ISO-2022-JP log's map of shrinks is made in the
// same pass (`shrinks_mapped` tells), and for ISO-2022-JP whether the
// block holds SO or SI (`shifted`).
std::size_t map_bytes(LogEncoding encoding, const char* block, std::size_t words, const MarkTables& tables,
                      std::span<const LogReader::Mark> marks, std::uint64_t* feeds, std::uint64_t* starts,
                      std::uint64_t* shrinks, bool& shrinks_mapped, bool& shifted) {
  shrinks_mapped = false;
#if defined(__x86_64__) || defined(__i386__)
  switch (LogReader::mapping_in_use()) {
    case Mapping::avx2:
      shrinks_mapped = encoding == LogEncoding::utf8 || encoding == LogEncoding::iso2022jp;
      if (encoding == LogEncoding::utf8) {
        return map_avx2<LogEncoding::utf8>(block, words, utf8_tables(tables), feeds, starts, shrinks, shifted);
      }
      if (encoding == LogEncoding::iso2022jp) {
        return map_avx2<LogEncoding::iso2022jp>(block, words, tables, feeds, starts, shrinks, shifted);
      }
      return map_avx2<LogEncoding::cp932>(block, words, tables, feeds, starts, shrinks, shifted);
    case Mapping::ssse3: return map_ssse3(block, words, tables, feeds, starts);
    default: break;
  }
#else
  (void)encoding, (void)tables, (void)shrinks, (void)shifted;
#endif
  return map_plain(block, words, marks, feeds, starts);
}

}  // namespace

LogReader::Mapping LogReader::mapping_in_use() { return std::min(best_mapping(), mapping_limit); }

void LogReader::map_block() {
  // Zeros after the data: the last group of 64 reads them, and a pair
  // looks one byte further.  Bits for the padding are never asked for,
  // since reads end within the data.
  std::memset(block_ + block_length_, 0, block_padding);
  std::size_t end_byte;
  bool shrinks_mapped = false, shifted = false;
  if (is_utf16(encoding_)) {
    end_byte = map_utf16(block_, block_length_, encoding_ == LogEncoding::utf16be, {marks_, mark_count_}, line_feeds_,
                         mark_starts_, shrinks_, shrinks_mapped);
  } else {
    end_byte = map_bytes(encoding_, block_, (block_length_ + 63) / 64, tables_, {marks_, mark_count_}, line_feeds_,
                         mark_starts_, shrinks_, shrinks_mapped, shifted);
  }
  if (end_byte < block_length_) {
    block_length_ = end_byte;
    data_end_ = block_start_ + static_cast<std::int64_t>(end_byte);
    end_in_block_ = true;
  }
  if (shrinks_mapped) {
    // Nothing for the bytes after a 1Ah.
    std::size_t last_word = block_length_ / 64;
    if (block_length_ % 64 != 0) shrinks_[last_word] &= (std::uint64_t{1} << (block_length_ % 64)) - 1;
  } else if (cp932_shrinks_mapped(encoding_)) {
    map_cp932_shrinks(encoding_, block_, block_length_, shrinks_);
  }
  if (encoding_ == LogEncoding::iso2022jp) {
    block_has_shifts_ = shrinks_mapped ? shifted : holds_jis_shifts({block_, block_length_});
    drop_marks_out_of_place();
  }
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Where `mark` begins among the 64 bytes at `bytes`.
__attribute__((target("avx2"))) std::uint64_t mark_begins(const char* bytes, const LogReader::Mark& mark) {
  std::uint64_t begins = 0;
  for (int part = 0; part < 2; ++part) {
    auto load = [&](int offset) __attribute__((target("avx2"))) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * part + offset));
    };
    __m256i here = _mm256_cmpeq_epi8(load(0), _mm256_set1_epi8(static_cast<char>(mark.first)));
    if (mark.second >= 0) here = _mm256_and_si256(here, _mm256_cmpeq_epi8(load(1), _mm256_set1_epi8(static_cast<char>(mark.second))));
    begins |= mask_256(here) << (32 * part);
  }
  return begins;
}
#endif

}  // namespace

void LogReader::drop_marks_out_of_place() {
  // The marks with a byte before, whether another mark may begin where
  // one of them does, and whether there are signs of ASCII.
  Mark with_before[mark_limit];
  std::size_t count = 0;
  bool shared_start = false, single_byte = false;
  for (const Mark& mark : std::span<const Mark>(marks_, mark_count_)) {
    if (mark.before >= 0) with_before[count++] = mark;
    single_byte |= mark.single_byte;
  }
  for (const Mark& other : std::span<const Mark>(marks_, mark_count_)) {
    for (const Mark& mark : std::span<const Mark>(with_before, count)) shared_start |= other.before < 0 && other.first == mark.first;
  }
  if (count == 0 && !single_byte) return;
#if defined(__x86_64__) || defined(__i386__)
  const bool avx2 = mapping_in_use() == Mapping::avx2;
#endif
  for (std::size_t word = 0; word < (block_length_ + 63) / 64; ++word) {
    std::uint64_t starts = mark_starts_[word];
    if (starts == 0) continue;
    // Each start is asked about, but with AVX2 where no other mark begins
    // with theirs: a start of theirs then goes at once unless a byte on
    // the map (an escape sequence's last, a shift) stands before it, and
    // the others are asked about only for the signs of ASCII.
    std::uint64_t asked = starts;
#if defined(__x86_64__) || defined(__i386__)
    if (word > 0 && count > 0 && !shared_start && avx2) {
      const std::uint64_t after_map = shrinks_[word] << 1 | shrinks_[word - 1] >> 63;
      std::uint64_t theirs = 0;
      for (const Mark& mark : std::span<const Mark>(with_before, count)) theirs |= mark_begins(block_ + word * 64, mark);
      starts &= ~(theirs & ~after_map);
      asked = single_byte ? starts : starts & theirs;
    }
#endif
    for (std::uint64_t bits = asked; bits != 0; bits &= bits - 1) {
      std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      if (!mark_in_place(at)) starts &= ~(std::uint64_t{1} << (at % 64));
    }
    mark_starts_[word] = starts;
  }
}

bool LogReader::mark_in_place(std::size_t at) const {
  // The escape sequences and shifts are the bytes on the map of shrinks.
  const std::size_t before = shrinks_start_before(at, 0);
  auto byte = [&](std::size_t index) { return static_cast<unsigned char>(block_[index]); };
  int double_byte = -1;  // not yet known
  for (const Mark& mark : std::span<const Mark>(marks_, mark_count_)) {
    if (byte(at) != mark.first || (mark.second >= 0 && byte(at + 1) != mark.second)) continue;
    if (mark.single_byte) {
      if (double_byte < 0) double_byte = in_double_byte_text(at);
      if (double_byte) continue;
    }
    if (mark.before < 0 || before == 0 || (before < at && byte(before - 1) == mark.before)) return true;
  }
  return false;
}

bool LogReader::in_double_byte_text(std::size_t at) const {
  // ESC $ B and ESC $ @: the last of the three bytes on the map.  Four
  // words back at most: further, the mark stays.
  std::size_t word = at / 64;
  std::uint64_t bits = shrinks_[word] & ((std::uint64_t{1} << (at % 64)) - 1);
  for (std::size_t looked = 0; bits == 0; ++looked) {
    if (word == 0 || looked == 4) return false;
    bits = shrinks_[--word];
  }
  std::size_t last = word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
  return last >= 2 && static_cast<unsigned char>(block_[last - 2]) == jis_escape && block_[last - 1] == '$';
}

void LogReader::set_marks(std::span<const Mark> marks) {
  mark_count_ = std::min(marks.size(), mark_limit);
  std::copy_n(marks.begin(), mark_count_, marks_);
  tables_ = mark_tables(marks.first(mark_count_));
  if (block_) map_block();
}

std::size_t LogReader::first_bit(const std::uint64_t* map, std::size_t from, std::size_t limit) {
  if (from >= limit) return limit;
  std::size_t word = from / 64;
  std::uint64_t bits = map[word] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++word * 64 >= limit) return limit;
    bits = map[word];
  }
  return std::min(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)), limit);
}

void LogReader::set_signs(std::span<const std::string_view> signs) {
  Mark marks[mark_limit];
  std::size_t count = 0;
  for (std::string_view sign : signs.first(std::min(signs.size(), mark_limit))) {
    std::optional<LogSign> in_log = log_sign_in(encoding_, sign);
    if (in_log) marks[count++] = {in_log->first, in_log->second, in_log->before, in_log->single_byte};
  }
  set_marks({marks, count});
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

namespace {

// The shrinks of a decoded log from a read's start up to and including
// the word's first line feed (all of the word's when it has none):
// `pending` holds those before the word, and becomes those after its last
// line feed, for the read after it.
__attribute__((always_inline)) inline std::size_t shrinks_through_first(std::uint64_t feeds, std::uint64_t shrinks,
                                                                        std::size_t& pending) {
  // Words without a line feed come at random, so no step depends on it by
  // a branch: the masks are all ones or all zeros.
  std::uint64_t upto_first = shrinks & (feeds ^ (feeds - 1));  // all of them without a line feed
  std::size_t through_first = pending + static_cast<std::size_t>(std::popcount(upto_first));
  std::uint64_t has_line_feed = 0 - static_cast<std::uint64_t>(feeds != 0);
  std::uint64_t through_last = (~std::uint64_t{0} >> (std::countl_zero(feeds) & 63)) & has_line_feed;
  pending = (pending & ~has_line_feed) + static_cast<std::size_t>(std::popcount(shrinks & ~through_last));
  return through_first;
}

// Whether the run ends at the read holding the mark at `mark` (in the word
// at `base`): when a line feed follows the mark in the word and no more
// than `need` reads end up to it, which `through` then keeps.
__attribute__((always_inline)) inline bool run_ends_at_mark(std::uint64_t feeds, std::size_t mark, std::size_t base,
                                                            int need, std::uint64_t& through) {
  std::uint64_t after_mark = mark > base ? feeds & (~std::uint64_t{0} << (mark - base)) : feeds;
  if (after_mark == 0) return false;
  std::uint64_t last_bit = after_mark & (0 - after_mark);
  std::uint64_t upto = feeds & (last_bit | (last_bit - 1));
  if (std::popcount(upto) > need) return false;
  through = upto;
  return true;
}

}  // namespace

__attribute__((always_inline)) inline void LogReader::end_run_in_word(std::uint64_t through, int& in_word, int need,
                                                                      std::size_t base, std::size_t read_start) {
  while (in_word > need) {  // keep the lowest `need` line feeds
    through &= ~(std::uint64_t{1} << (63 - std::countl_zero(through)));
    --in_word;
  }
  std::size_t line_feed = base + 63 - static_cast<std::size_t>(std::countl_zero(through));
  std::uint64_t before = through & ~(std::uint64_t{1} << (line_feed - base));
  last_start_ = before != 0 ? base + 64 - static_cast<std::size_t>(std::countl_zero(before)) : read_start;
  next_ = line_feed + 1;
  last_end_ = next_;
}

inline bool LogReader::reads_cut_on_map() const { return !next_state_.at_file_start; }

__attribute__((always_inline)) inline bool LogReader::take_long_line_whole(MapWalk& walk, std::size_t words) {
  // Each byte of an ISO-2022-JP line off the map of shrinks is one cp932
  // byte, or half of a pair of two, whatever the mode: the line's cp932
  // length tells its reads as read_raw takes those of a cp932 line, 87
  // bytes each, the last up to the line feed (88 with a CR LF).  None of
  // them is cut or decoded.
  if (walk.mark != SIZE_MAX) return false;
  // The line's words, up to the one of its line feed: no mark in them,
  // their shrinks counted.
  const std::size_t from = walk.read_start;
  std::size_t word = from / 64;
  const std::uint64_t from_start = ~std::uint64_t{0} << (from % 64);
  std::uint64_t feeds = line_feeds_[word] & from_start, marks = mark_starts_[word] & from_start;
  std::uint64_t shrinks = shrinks_[word] & from_start;
  std::size_t shrunk = 0;
  while (feeds == 0) {
    if (marks != 0 || ++word >= words) return false;
    shrunk += static_cast<std::size_t>(std::popcount(shrinks));
    feeds = line_feeds_[word], marks = mark_starts_[word], shrinks = shrinks_[word];
  }
  const std::uint64_t through_line_feed = feeds ^ (feeds - 1);
  if ((marks & through_line_feed) != 0) return false;
  shrunk += static_cast<std::size_t>(std::popcount(shrinks & through_line_feed));
  const std::size_t line_feed = word * 64 + static_cast<std::size_t>(std::countr_zero(feeds));
  const std::size_t length = line_feed + 1 - from - shrunk - walked_read_skip(walk);
  const std::size_t last_read = jis_line_ends_in_cr_lf(from, line_feed + 1) ? read_limit + 1 : read_limit;
  const std::size_t reads = length <= last_read ? 1 : 1 + (length - last_read + read_limit - 1) / read_limit;
  if (reads >= static_cast<std::size_t>(walk.need)) return false;
  walk.need -= static_cast<int>(reads);
  walk.read_start = line_feed + 1;
  return true;
}

inline bool LogReader::cut_walked_read(MapWalk& walk, std::size_t word, std::size_t words) {
  // A read without a mark, not the run's last and not the rest of a
  // character, in words that leave the map room past the cut.
  std::size_t cut = 0, skip = 0;
  if (walk.mark != SIZE_MAX || walk.need < 2 || walked_read_skip(walk) != 0 || word + 1 >= words ||
      !reads_cut_on_map() || block_start_ + static_cast<std::int64_t>(walk.read_start) == cut_declined_at_ ||
      !cut_read_on_map(walk.start, walk.read_start, word, cut, skip)) {
    return false;
  }
  --walk.need;
  walk.read_start = cut;
  if (skip > 0) walk.skipped_read = cut;
  return true;
}

// The reads end at line feeds here: a gap of more than 87 bytes between two
// of them hands over to read_raw, or in a decoded log is cut (in
// ISO-2022-JP its line is taken whole, where the run goes on past it).  Inside a
// word of the map two line feeds are always closer, so only the first of
// each word is measured.  Only words wholly within the data are walked: the
// rest of the block is left to read_raw, which refills it.  The steps are
// kept free of branches that depend on where the line feeds fall.  The
// marks are met in the same walk: the first one found is in the read ending
// at the next line feed.  In a decoded log the gap is less the shrinks in
// it: `pending` counts those from the read's start to the word's.
template <bool decoded, bool shrunk, bool whole_lines>
__attribute__((always_inline)) inline int LogReader::walk_mapped_reads(int wanted, bool& marked) {
  MapWalk walk{next_, next_, next_, SIZE_MAX, wanted};
  const std::size_t words = block_length_ / 64;  // the whole words of data
  // The maps lie one after the other, so that one register reaches them.
  const std::uint64_t* const maps = line_feeds_;
  auto feeds_at = [maps](std::size_t at) { return maps[at]; };
  auto starts_at = [maps](std::size_t at) { return maps[map_size + at]; };
  auto shrinks_at = [maps](std::size_t at) { return shrunk ? maps[2 * map_size + at] : 0; };
  bool cut_made;  // the walk goes on from the cut, at walk.read_start
  do {
    cut_made = false;
    std::size_t word = walk.read_start / 64;
    std::uint64_t from_start = ~std::uint64_t{0} << (walk.read_start % 64);
    std::uint64_t bits = feeds_at(word) & from_start;
    std::uint64_t mark_bits = starts_at(word) & from_start;
    std::uint64_t shrink_bits = shrinks_at(word) & from_start;
    std::size_t pending = 0;
    for (; word < words; ++word, bits = feeds_at(word), mark_bits = starts_at(word), shrink_bits = shrinks_at(word)) {
      std::size_t base = word * 64;
      // With no line feed in the word, `first` is just past it.
      std::size_t first = base + static_cast<std::size_t>(std::countr_zero(bits));
      if (first + 1 - walk.read_start - (shrunk ? shrinks_through_first(bits, shrink_bits, pending) : 0) > read_limit) {
        cut_made = decoded && ((whole_lines && take_long_line_whole(walk, words)) || cut_walked_read(walk, word, words));
        break;
      }
      if (mark_bits != 0 && walk.mark == SIZE_MAX) [[unlikely]] {
        walk.mark = base + static_cast<std::size_t>(std::countr_zero(mark_bits));
      }
      std::uint64_t through = bits;  // the line feeds up to the last read of the run
      bool ends_marked = false;
      if (walk.mark < base + 64) [[unlikely]] ends_marked = run_ends_at_mark(bits, walk.mark, base, walk.need, through);
      int in_word = std::popcount(through);
      if (ends_marked || in_word >= walk.need) {
        end_run_in_word(through, in_word, walk.need, base, walk.read_start);
        if constexpr (decoded) {
          last_skip_ = static_cast<std::uint8_t>(last_start_ == walk.read_start ? walked_read_skip(walk) : 0);
          next_skip_ = 0;
        }
        marked = ends_marked;
        return wanted - walk.need + in_word;
      }
      walk.need -= in_word;
      // Just after the word's last line feed, if it has one (chosen without
      // a branch: words without one are common and come at random).
      std::size_t after_last = base + 64 - static_cast<std::size_t>(std::countl_zero(bits | 1));
      std::size_t has_line_feed = 0 - static_cast<std::size_t>(bits != 0);
      walk.read_start = (after_last & has_line_feed) | (walk.read_start & ~has_line_feed);
    }
  } while (cut_made);
  int taken = wanted - walk.need;
  if (taken > 0) {
    // The last read taken ends just before read_start; read_raw goes on.
    next_ = last_start_ = last_end_ = walk.read_start;
    if constexpr (decoded) next_skip_ = static_cast<std::uint8_t>(walked_read_skip(walk));
  }
  marked = false;
  return taken;
}

__attribute__((always_inline)) inline int LogReader::walk_for_encoding(int wanted, bool& marked) {
  return encoding_ == LogEncoding::cp932    ? walk_mapped_reads<false, false, false>(wanted, marked)
         : lines_measured_on_map_          ? walk_mapped_reads<true, true, true>(wanted, marked)
         : cp932_shrinks_mapped(encoding_) ? walk_mapped_reads<true, true, false>(wanted, marked)
                                           : walk_mapped_reads<true, false, false>(wanted, marked);
}

#if defined(__x86_64__) || defined(__i386__)
// The walks of cp932, of ISO-2022-JP, of the other encodings with a map of
// shrinks and of EUC-JP each in a function of its own, so that the
// registers chosen for one do not depend on the others.
__attribute__((target("popcnt,bmi,bmi2,lzcnt"))) int LogReader::take_mapped_reads_popcount(int wanted, bool& marked) {
  if (encoding_ == LogEncoding::cp932) return walk_mapped_reads<false, false, false>(wanted, marked);
  if (lines_measured_on_map_) return take_measured_lines_popcount(wanted, marked);
  return cp932_shrinks_mapped(encoding_) ? take_shrunk_reads_popcount(wanted, marked)
                                         : take_decoded_reads_popcount(wanted, marked);
}

__attribute__((target("popcnt,bmi,bmi2,lzcnt"), noinline)) int LogReader::take_measured_lines_popcount(int wanted,
                                                                                                   bool& marked) {
  return walk_mapped_reads<true, true, true>(wanted, marked);
}

__attribute__((target("popcnt,bmi,bmi2,lzcnt"), noinline)) int LogReader::take_shrunk_reads_popcount(int wanted,
                                                                                                 bool& marked) {
  return walk_mapped_reads<true, true, false>(wanted, marked);
}

__attribute__((target("popcnt,bmi,bmi2,lzcnt"), noinline)) int LogReader::take_decoded_reads_popcount(int wanted,
                                                                                                  bool& marked) {
  return walk_mapped_reads<true, false, false>(wanted, marked);
}

int LogReader::take_mapped_reads_generic(int wanted, bool& marked) {
  return walk_for_encoding(wanted, marked);
}

namespace {

// The leading-zero count is told apart from the bit scan it replaces by
// the extended processor flags (not every compiler's feature test knows it).
bool processor_counts_leading_zeros() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 5)) != 0;
}

}  // namespace

int LogReader::take_mapped_reads(int wanted, bool& marked) {
  static const bool popcount = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
                               __builtin_cpu_supports("bmi2") && processor_counts_leading_zeros();
  return popcount ? take_mapped_reads_popcount(wanted, marked) : take_mapped_reads_generic(wanted, marked);
}
#else
int LogReader::take_mapped_reads_popcount(int wanted, bool& marked) { return take_mapped_reads_generic(wanted, marked); }
int LogReader::take_mapped_reads_generic(int wanted, bool& marked) {
  return walk_for_encoding(wanted, marked);
}
int LogReader::take_mapped_reads(int wanted, bool& marked) { return take_mapped_reads_generic(wanted, marked); }
#endif

std::string_view LogReader::last_read_raw(bool& cr_lf) {
  // A read ends in CR LF exactly when it is one whose CR LF becomes LF:
  // a read cut at 87 bytes ends before any line feed.
  std::string_view raw{block_ + last_start_, last_end_ - last_start_};
  if (encoding_ != LogEncoding::cp932) {
    raw = last_decoded_ ? std::string_view{decoded_, decoded_length_}
                        : decode_range(last_start_, last_end_, last_state_, last_skip_);
  }
  cr_lf = raw.ends_with("\r\n");
  return raw;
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

LogPosition LogReader::position() {
  std::int64_t offset = block_start_ + static_cast<std::int64_t>(next_);
  if (encoding_ == LogEncoding::cp932) return {offset};
  return {offset, next_skip_, next_state_};
}

void LogReader::seek(LogPosition position) {
  at_end_ = !is_open();
  last_start_ = last_end_ = 0;
  last_decoded_ = false;
  next_skip_ = position.skip;
  last_left_ = 0;
  next_state_ = position.state;
  next_state_.at_file_start = position.offset <= 0;
  std::int64_t target = std::max<std::int64_t>(position.offset, 0);
  if (target >= block_start_ && target <= block_start_ + static_cast<std::int64_t>(block_length_)) {
    next_ = static_cast<std::size_t>(target - block_start_);
    return;
  }
  block_start_ = target;
  block_length_ = 0;
  next_ = 0;
  end_in_block_ = !is_open() || target >= data_end_;
}
