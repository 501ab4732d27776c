#include "text/log_line_length.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/ascii_run.h"
#include "text/byte_vectors.h"
#include "text/iso2022jp_bytes.h"
#include "text/log_decoder_tables.h"
#include "text/utf8_encoding.h"

namespace {

// Where `byte` stands last in the first `size` bytes of `data`; size when
// it does not.
std::size_t last_of(const unsigned char* data, std::size_t size, unsigned char byte) {
#if defined(__GLIBC__)
  const void* found = memrchr(data, byte, size);
  return found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data) : size;
#else
  for (std::size_t i = size; i > 0; --i) {
    if (data[i - 1] == byte) return i - 1;
  }
  return size;
#endif
}

}  // namespace

LogDecoderState jis_state_after(LogDecoderState state, std::string_view bytes, bool shifts) {
  state.at_file_start = false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The last designation, searched from the end.
  for (std::size_t end = bytes.size(); end > 0;) {
    std::size_t at = last_of(data, end, jis_escape);
    if (at == end) break;
    if (is_jis_designation(data + at, bytes.size() - at)) {
      state.jis_mode = designated_mode(data + at);
      break;
    }
    end = at;
  }
  if (shifts) {
    std::size_t out = last_of(data, bytes.size(), jis_shift_out), in = last_of(data, bytes.size(), jis_shift_in);
    if (out != bytes.size() || in != bytes.size()) {
      state.shifted_out = in == bytes.size() || (out != bytes.size() && out > in);
    }
  }
  return state;
}

bool holds_jis_shifts(std::string_view bytes) {
  // The C library's search is faster at this than one pass for both.
  return std::memchr(bytes.data(), jis_shift_out, bytes.size()) || std::memchr(bytes.data(), jis_shift_in, bytes.size());
}
namespace {

// One character at `i` of `size` bytes, as its decoder steps: its bytes
// and the cp932 bytes it gives.
struct Character {
  std::size_t bytes, length;
};

Character utf8_character(const unsigned char* text, std::size_t i, std::size_t size, const SingleByteCodePoints& single) {
  Utf8Sequence sequence = utf8_sequence_at({reinterpret_cast<const char*>(text + i), size - i});
  if (sequence.length <= 1) return {1, 1};
  auto bytes = static_cast<std::size_t>(sequence.length);
  return {bytes, sequence.code < 0x10000 && single.holds(static_cast<unsigned>(sequence.code)) ? 1u : 2u};
}

constexpr bool is_pair_byte(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

// The cp932 bytes a table's entry gives: two, or one for a single byte.
std::size_t entry_length(std::uint16_t code) { return code != 0 && code < 0x100 ? 1 : 2; }

Character euc_jp_character(const unsigned char* text, std::size_t i, std::size_t size) {
  unsigned char first = text[i];
  std::size_t left = size - i;
  auto cell = [&](std::size_t at) { return static_cast<std::size_t>(text[at] - 0xA1) * 94 + (text[at + 1] - 0xA1); };
  if (is_pair_byte(first) && left >= 2 && is_pair_byte(text[i + 1])) return {2, entry_length(jis_x0208_table()[cell(i)])};
  if (first == 0x8E && left >= 2 && text[i + 1] >= 0xA1 && text[i + 1] <= 0xDF) return {2, 1};
  if (first == 0x8F && left >= 3 && is_pair_byte(text[i + 1]) && is_pair_byte(text[i + 2])) {
    return {3, entry_length(jis_x0212_table()[cell(i + 1)])};
  }
  return {1, 1};
}

Character utf16_character(bool big_endian, const unsigned char* text, std::size_t i, std::size_t size,
                          const SingleByteCodePoints& single) {
  if (size - i < 2) return {1, 1};
  const std::size_t high = big_endian ? 0 : 1;
  unsigned unit = static_cast<unsigned>(text[i + high]) << 8 | text[i + 1 - high];
  if (unit < 0x80) return {2, 1};
  if ((unit & 0xFC00) == 0xD800 && size - i >= 4 && (text[i + 2 + high] & 0xFC) == 0xDC) return {4, 2};
  if ((unit & 0xF800) == 0xD800) return {2, 2};
  return {2, single.holds(unit) ? 1u : 2u};
}

// The bits set in a mask of 16, counted in a few steps here (a call of the
// library's count where the processor's instruction is not assumed).
constexpr std::size_t bits_in_16(unsigned mask) {
  mask = mask - ((mask >> 1) & 0x5555u);
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return (mask + (mask >> 8)) & 0x1Fu;
}
static_assert(bits_in_16(0xFFFFu) == 16 && bits_in_16(0x8421u) == 4 && bits_in_16(0) == 0);

// What a run of whole characters gives: its bytes and cp932 length.
struct Run {
  std::size_t bytes = 0, length = 0;
};

// The run from `i` of groups of 16 bytes that hold only ASCII and whole
// three-byte characters of U+3000 to U+9FFF (leads E3h-E9h) and of the
// full-width forms (see common_points_are_double), each group
// taken up to the character that goes on past it, as long as the run
// fits into `room` cp932 bytes: the bulk of a Japanese line, measured a
// group at a time.  Each such character is three bytes and two in cp932,
// a half-width kana one.
#if defined(__x86_64__) || defined(__i386__)
// The same 32 bytes at a time with AVX2, which halves the groups of a long
// line of kanji; the groups of 16 go on where a group of 32 does not fit.
__attribute__((target("avx2,popcnt"))) Run utf8_common_run_avx2(const unsigned char* text, std::size_t i, std::size_t size,
                                                                 std::size_t room) {
  Run run;
  while (i + 34 <= size) {
    __m256i here = load_256(text + i), next = load_256(text + i + 1), after = load_256(text + i + 2);
    auto ascii = static_cast<std::uint32_t>(~mask_256(here));
    __m256i forms = _mm256_and_si256(equal_256(here, 0xEF), within_256(next, 0xBC, 0xBE));
    __m256i kana = _mm256_or_si256(_mm256_and_si256(equal_256(next, 0xBD), within_256(after, 0xA1, 0xBF)),
                                   _mm256_and_si256(equal_256(next, 0xBE), within_256(after, 0x80, 0x9F)));
    auto lead = static_cast<std::uint32_t>(mask_256(_mm256_or_si256(within_256(here, 0xE3, 0xE9), forms)));
    auto half_width = static_cast<std::uint32_t>(mask_256(_mm256_and_si256(forms, kana)));
    auto continuation = static_cast<std::uint32_t>(mask_256(within_256(here, 0x80, 0xBF)));
    unsigned taken = lead & 0x80000000u ? 31 : lead & 0x40000000u ? 30 : 32;
    std::uint32_t within = taken == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << taken) - 1;
    lead &= within;
    bool whole = ((ascii | lead | continuation) & within) == within && (lead >> (taken - 2)) == 0 &&
                 (continuation & within) == ((lead << 1 | lead << 2) & within);
    std::size_t length = taken - static_cast<std::size_t>(std::popcount(lead)) -
                         static_cast<std::size_t>(std::popcount(half_width & within));
    if (!whole || run.length + length > room) break;
    run.bytes += taken;
    run.length += length;
    i += taken;
  }
  return run;
}
#endif

Run utf8_common_run(const unsigned char* text, std::size_t i, std::size_t size, std::size_t room) {
  Run run;
#if defined(__SSE2__)
  if (!common_points_are_double()) return run;
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  if (avx2) {
    run = utf8_common_run_avx2(text, i, size, room);
    i += run.bytes;
  }
#endif
  while (i + 18 <= size) {
    auto load = [&](std::size_t offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + offset)); };
    __m128i here = load(0), next = load(1), after = load(2);
    unsigned ascii = ~mask_of(here) & 0xFFFFu;
    // The full-width forms are EFh BCh-BEh and a byte; the half-width
    // kana among them EFh BDh A1h-BFh and EFh BEh 80h-9Fh, one cp932 byte.
    __m128i forms = _mm_and_si128(bytes_equal(here, 0xEF), bytes_within(next, 0xBC, 0xBE));
    __m128i kana = _mm_or_si128(_mm_and_si128(bytes_equal(next, 0xBD), bytes_within(after, 0xA1, 0xBF)),
                                _mm_and_si128(bytes_equal(next, 0xBE), bytes_within(after, 0x80, 0x9F)));
    unsigned lead = mask_of(_mm_or_si128(bytes_within(here, 0xE3, 0xE9), forms));
    unsigned half_width = mask_of(_mm_and_si128(forms, kana));
    unsigned continuation = mask_of(bytes_within(here, 0x80, 0xBF));
    // The group less a lead in its last two bytes; in what is left every
    // byte ASCII, a lead or one of the two continuations after a lead, and
    // no other lead whose character goes on past it.
    unsigned taken = lead & 0x8000u ? 15 : lead & 0x4000u ? 14 : 16;
    unsigned within = (1u << taken) - 1;
    lead &= within;
    bool whole = ((ascii | lead | continuation) & within) == within && (lead >> (taken - 2)) == 0 &&
                 (continuation & within) == ((lead << 1 | lead << 2) & within);
    std::size_t length = taken - bits_in_16(lead) - bits_in_16(half_width & within);
    if (!whole || run.length + length > room) break;
    run.bytes += taken;
    run.length += length;
    i += taken;
  }
#else
  (void)text, (void)i, (void)size, (void)room;
#endif
  return run;
}

// The same for eight UTF-16 units at a time: ASCII units, one cp932 byte
// each, units of U+3000 to U+9FFF and the full-width forms, two each, and
// the half-width kana, one each.
#if defined(__x86_64__) || defined(__i386__)
// The same sixteen units at a time with AVX2; the groups of eight go on
// where a group of sixteen does not fit.
__attribute__((target("avx2,popcnt"))) Run utf16_common_run_avx2(bool big_endian, const unsigned char* text, std::size_t i,
                                                                  std::size_t size, std::size_t room) {
  Run run;
  for (; i + 32 <= size; i += 32) {
    __m256i units = load_256(text + i);
    if (big_endian) units = swap_unit_bytes_256(units);
    auto ascii = static_cast<std::uint32_t>(
        mask_256(_mm256_cmpeq_epi16(_mm256_and_si256(units, _mm256_set1_epi16(static_cast<short>(0xFF80))), _mm256_setzero_si256())));
    __m256i top = _mm256_srli_epi16(units, 12);
    auto common = static_cast<std::uint32_t>(mask_256(
        _mm256_and_si256(_mm256_cmpgt_epi16(top, _mm256_set1_epi16(2)), _mm256_cmpgt_epi16(_mm256_set1_epi16(10), top))));
    __m256i flipped = _mm256_xor_si256(units, _mm256_set1_epi16(static_cast<short>(0x8000)));
    auto above = [&](unsigned value) __attribute__((target("avx2"))) {
      return _mm256_cmpgt_epi16(flipped, _mm256_set1_epi16(static_cast<short>(value ^ 0x8000)));
    };
    auto forms = static_cast<std::uint32_t>(mask_256(_mm256_andnot_si256(above(0xFFBF), above(0xFEFF))));
    auto half_width = static_cast<std::uint32_t>(mask_256(_mm256_andnot_si256(above(0xFF9F), above(0xFF60))));
    std::uint32_t double_units = common | (forms & ~half_width);
    std::size_t length = 16 + static_cast<std::size_t>(std::popcount(double_units)) / 2;
    if ((ascii | common | forms) != ~std::uint32_t{0} || run.length + length > room) break;
    run.bytes += 32;
    run.length += length;
  }
  return run;
}
#endif

Run utf16_common_run(bool big_endian, const unsigned char* text, std::size_t i, std::size_t size, std::size_t room) {
  Run run;
#if defined(__SSE2__)
  if (!common_points_are_double()) return run;
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  if (avx2) {
    run = utf16_common_run_avx2(big_endian, text, i, size, room);
    i += run.bytes;
  }
#endif
  for (; i + 16 <= size; i += 16) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    if (big_endian) units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
    unsigned ascii = mask_of(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                             _mm_setzero_si128()));
    __m128i top = _mm_srli_epi16(units, 12);
    unsigned common = mask_of(_mm_and_si128(_mm_cmpgt_epi16(top, _mm_set1_epi16(2)), _mm_cmplt_epi16(top, _mm_set1_epi16(10))));
    // The full-width forms, compared as signed numbers with the top bit
    // turned over; the half-width kana among them.
    __m128i flipped = _mm_xor_si128(units, _mm_set1_epi16(static_cast<short>(0x8000)));
    auto above = [&](unsigned value) { return _mm_cmpgt_epi16(flipped, _mm_set1_epi16(static_cast<short>(value ^ 0x8000))); };
    unsigned forms = mask_of(_mm_andnot_si128(above(0xFFBF), above(0xFEFF)));
    unsigned half_width = mask_of(_mm_andnot_si128(above(0xFF9F), above(0xFF60)));
    unsigned double_units = common | (forms & ~half_width);
    std::size_t length = 8 + bits_in_16(double_units) / 2;
    if ((ascii | common | forms) != 0xFFFFu || run.length + length > room) break;
    run.bytes += 16;
    run.length += length;
  }
#else
  (void)big_endian, (void)text, (void)i, (void)size, (void)room;
#endif
  return run;
}

// The same for EUC-JP in groups of 16 bytes of ASCII and the bytes A1h-FEh
// of JIS X 0208 pairs, when each pair gives two cp932 bytes: such a group
// is as long in cp932 as in its bytes (a pair byte alone is one '?'), and
// it is taken up to a pair that goes on past it, which a run of pair
// bytes of odd length at its end begins.
Run euc_jp_common_run(const unsigned char* text, std::size_t i, std::size_t size, std::size_t room) {
  Run run;
#if defined(__SSE2__)
  if (!jis_x0208_pairs_are_double()) return run;
  while (i + 16 <= size) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    unsigned ascii = ~mask_of(here) & 0xFFFFu;
    unsigned pair = mask_of(bytes_within(here, 0xA1, 0xFE));
    auto trailing = static_cast<unsigned>(std::countl_one(static_cast<std::uint16_t>(pair)));
    std::size_t taken = 16 - (trailing & 1);
    if ((ascii | pair) != 0xFFFFu || run.length + taken > room) break;
    run.bytes += taken;
    run.length += taken;
    i += taken;
  }
#else
  (void)text, (void)i, (void)size, (void)room;
#endif
  return run;
}

// ISO-2022-JP's double-byte text in groups of 16 graphic bytes, eight
// JIS X 0208 pairs of two cp932 bytes each, from `i` at a pair.
Run jis_pairs_run(const unsigned char* text, std::size_t i, std::size_t size, std::size_t room) {
  Run run;
#if defined(__SSE2__)
  if (!jis_x0208_pairs_are_double()) return run;
  for (; i + 16 <= size && run.length + 16 <= room; i += 16) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    if (mask_of(bytes_within(here, 0x21, 0x7E)) != 0xFFFFu) break;
    run.bytes += 16;
    run.length += 16;
  }
#else
  (void)text, (void)i, (void)size, (void)room;
#endif
  return run;
}

}  // namespace

// The prefix in one encoding, with the runs its text is mostly made of
// (ASCII, kanji pairs, three-byte characters) taken in an inner loop.
template <LogEncoding encoding>
Cp932Prefix prefix_in(const unsigned char* text, std::size_t i, std::size_t size, std::size_t limit) {
  const SingleByteCodePoints& single = single_byte_code_points();
  const bool pairs_are_double = encoding == LogEncoding::euc_jp && jis_x0208_pairs_are_double();
  auto character_at = [&](std::size_t at) {
    if constexpr (encoding == LogEncoding::utf8) return utf8_character(text, at, size, single);
    if constexpr (encoding == LogEncoding::euc_jp) return euc_jp_character(text, at, size);
    if constexpr (is_utf16(encoding)) return utf16_character(encoding == LogEncoding::utf16be, text, at, size, single);
  };
  std::size_t length = 0;
  // The groups of common characters are tried again only after the
  // characters of a group that was not one were taken one by one.
  std::size_t next_group = i;
  while (i < size) {
    if constexpr (encoding == LogEncoding::utf8 || is_utf16(encoding) || encoding == LogEncoding::euc_jp) {
      if (i >= next_group) {
        Run run = encoding == LogEncoding::utf8     ? utf8_common_run(text, i, size, limit - length)
                  : encoding == LogEncoding::euc_jp ? euc_jp_common_run(text, i, size, limit - length)
                                                    : utf16_common_run(encoding == LogEncoding::utf16be, text, i, size, limit - length);
        i += run.bytes;
        length += run.length;
        next_group = i + 16;
        if (i >= size) break;
      }
    }
    if constexpr (!is_utf16(encoding)) {
      if (text[i] < 0x80) {
        std::size_t taken = std::min(ascii_run_end(text, i + 1, size) - i, limit - length);
        i += taken;
        length += taken;
        if (taken == 0 || length == limit) break;
        continue;
      }
    }
    if constexpr (encoding == LogEncoding::euc_jp) {
      // JIS X 0208 pairs, when each gives two bytes, as they come.
      while (pairs_are_double && i + 1 < size && length + 2 <= limit && is_pair_byte(text[i]) && is_pair_byte(text[i + 1])) {
        i += 2;
        length += 2;
      }
      if (i >= size) break;
    }
    Character character = character_at(i);
    if (length + character.length > limit) return {i, length, character.bytes, character.length};
    i += character.bytes;
    length += character.length;
  }
  if (i >= size) return {i, length};
  Character next = character_at(i);
  return {i, length, next.bytes, next.length};
}

// ISO-2022-JP's, its mode followed: a designation, SO and SI give nothing,
// a JIS X 0208 pair in double-byte mode what its table gives, any other
// byte one.
Cp932Prefix prefix_in_jis(LogDecoderState state, const unsigned char* text, std::size_t size, std::size_t limit) {
  const std::uint16_t* table = jis_x0208_table();
  auto character_at = [&](std::size_t at) -> Character {
    unsigned char byte = text[at];
    if (byte == jis_escape && is_jis_designation(text + at, size - at)) return {3, 0};
    if (byte == jis_shift_out || byte == jis_shift_in) return {1, 0};
    bool graphic = byte >= 0x21 && byte <= 0x7E;
    if (!graphic || state.shifted_out || state.jis_mode != LogDecoderState::JisMode::kanji) return {1, 1};
    if (at + 1 >= size || text[at + 1] < 0x21 || text[at + 1] > 0x7E) return {1, 1};
    return {2, entry_length(table[static_cast<std::size_t>(byte - 0x21) * 94 + (text[at + 1] - 0x21)])};
  };
  auto apply = [&](std::size_t at) {
    unsigned char byte = text[at];
    if (byte == jis_shift_out || byte == jis_shift_in) state.shifted_out = byte == jis_shift_out;
    if (byte != jis_escape) return;
    state.jis_mode = designated_mode(text + at);
  };
  std::size_t i = 0, length = 0;
  std::size_t next_group = 0;  // as in prefix_in
  while (i < size) {
    if (!state.shifted_out && (state.jis_mode == LogDecoderState::JisMode::ascii ||
                               state.jis_mode == LogDecoderState::JisMode::roman)) {
      std::size_t taken = std::min(iso2022_plain_run_end(text, i, size) - i, limit - length);
      i += taken;
      length += taken;
      if (i >= size) break;
    } else if (!state.shifted_out && state.jis_mode == LogDecoderState::JisMode::kanji && i >= next_group) {
      Run run = jis_pairs_run(text, i, size, limit - length);
      i += run.bytes;
      length += run.length;
      next_group = i + 16;
      if (i >= size) break;
    }
    Character character = character_at(i);
    if (length + character.length > limit) return {i, length, character.bytes, character.length};
    if (character.length == 0) apply(i);
    i += character.bytes;
    length += character.length;
  }
  return {i, length};
}

Cp932Prefix cp932_prefix(LogEncoding encoding, const LogDecoderState& state, std::string_view line, std::size_t limit) {
  const auto* text = reinterpret_cast<const unsigned char*>(line.data());
  std::size_t start = 0;
  std::string_view bom = log_encoding_bom(encoding);
  if (state.at_file_start && !bom.empty() && line.starts_with(bom)) start = bom.size();
  switch (encoding) {
    case LogEncoding::utf8: return prefix_in<LogEncoding::utf8>(text, start, line.size(), limit);
    case LogEncoding::utf16le: return prefix_in<LogEncoding::utf16le>(text, start, line.size(), limit);
    case LogEncoding::utf16be: return prefix_in<LogEncoding::utf16be>(text, start, line.size(), limit);
    case LogEncoding::euc_jp: return prefix_in<LogEncoding::euc_jp>(text, start, line.size(), limit);
    case LogEncoding::iso2022jp: return prefix_in_jis(state, text, line.size(), limit);
    default: {
      // cp932: every byte is one.
      std::size_t bytes = std::min(line.size(), limit);
      return bytes < line.size() ? Cp932Prefix{bytes, bytes, 1, 1} : Cp932Prefix{bytes, bytes};
    }
  }
}
