#include "text/log_line_length.h"

#include <bit>
#include <cstdint>
#include <algorithm>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/ascii_run.h"
#include "text/byte_vectors.h"
#include "text/iso2022jp_bytes.h"
#include "text/log_decoder_tables.h"
#include "text/utf8_encoding.h"

namespace {

bool has_single_byte_entry(const std::uint16_t* table, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (table[i] != 0 && table[i] < 0x100) return true;
  }
  return false;
}

// The code points of the Basic Multilingual Plane whose cp932 form is one
// byte (the half-width kana, and the few look-alikes of ASCII), one bit
// each: eight kilobytes, which stay in the cache.
struct SingleByteCodePoints {
  std::uint64_t bits[65536 / 64] = {};
  bool holds(unsigned code_point) const { return (bits[code_point / 64] >> (code_point % 64)) & 1; }
};

const SingleByteCodePoints& single_byte_code_points() {
  static const SingleByteCodePoints* points = [] {
    auto* built = new SingleByteCodePoints;
    const std::uint16_t* table = utf8_cp932_table();
    for (unsigned code_point = 0x80; code_point < 65536; ++code_point) {
      if (table[code_point] != 0 && table[code_point] < 0x100) built->bits[code_point / 64] |= std::uint64_t{1} << (code_point % 64);
    }
    return built;
  }();
  return *points;
}

constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The UTF-8 half-width kana U+FF61 to U+FF9F: EFh BDh A1h-BFh, EFh BEh 80h-9Fh.
constexpr bool is_half_width_kana(const unsigned char* at) {
  return at[0] == 0xEF && ((at[1] == 0xBD && at[2] >= 0xA1 && at[2] <= 0xBF) || (at[1] == 0xBE && at[2] >= 0x80 && at[2] <= 0x9F));
}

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

#if defined(__SSE2__)
inline __m128i bytes_equal(__m128i bytes, unsigned char value) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value)));
}
// The bytes from `low` to `high` (a range of less than 256): moved so that
// the range starts at -128, they are those below its end as signed numbers.
inline __m128i bytes_within(__m128i bytes, unsigned char low, unsigned char high) {
  __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(0x80 + (high - low) + 1)), moved);
}
inline unsigned mask_of(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }
#endif

constexpr bool is_free_lead(unsigned char byte) { return (byte & 0xF0) == 0xE0 && byte != 0xE0 && byte != 0xED; }

// Each encoding's bits, by a test of a byte and the two after it: `at` in
// the plain form, `vector` 16 bytes at a time.
struct Utf8Shrinks {
  static bool at(const unsigned char* text) {
    return is_free_lead(text[0]) && is_continuation(text[1]) && is_continuation(text[2]);
  }
#if defined(__SSE2__)
  static unsigned vector(__m128i here, __m128i next, __m128i after) {
    auto top_bits = [](__m128i bytes, unsigned char mask, unsigned char value) {
      return _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(mask))), _mm_set1_epi8(static_cast<char>(value)));
    };
    __m128i lead = _mm_andnot_si128(_mm_or_si128(bytes_equal(here, 0xE0), bytes_equal(here, 0xED)), top_bits(here, 0xF0, 0xE0));
    return mask_of(_mm_and_si128(lead, _mm_and_si128(top_bits(next, 0xC0, 0x80), top_bits(after, 0xC0, 0x80))));
  }
#endif
};

// ISO-2022-JP: the first bytes of the designations, and SO and SI.
struct Iso2022JpShrinks {
  static bool at(const unsigned char* text) { return is_jis_designation(text, 3); }
  static bool shift_at(const unsigned char* text) { return text[0] == jis_shift_out || text[0] == jis_shift_in; }
#if defined(__SSE2__)
  static unsigned vector(__m128i here, __m128i next, __m128i after) {
    __m128i escapes = bytes_equal(here, jis_escape);
    __m128i kanji = _mm_and_si128(bytes_equal(next, '$'), _mm_or_si128(bytes_equal(after, 'B'), bytes_equal(after, '@')));
    __m128i single = _mm_and_si128(bytes_equal(next, '('),
                                   _mm_or_si128(_mm_or_si128(bytes_equal(after, 'B'), bytes_equal(after, 'J')),
                                                bytes_equal(after, 'I')));
    return mask_of(_mm_and_si128(escapes, _mm_or_si128(kanji, single)));
  }
  static unsigned shift_vector(__m128i here) {
    return mask_of(_mm_or_si128(bytes_equal(here, jis_shift_out), bytes_equal(here, jis_shift_in)));
  }
#endif
};

template <typename Test>
std::uint64_t word_by_test(const unsigned char* bytes) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  for (int part = 0; part < 4; ++part) {
    auto load = [&](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part + offset)); };
    bits |= static_cast<std::uint64_t>(Test::vector(load(0), load(1), load(2))) << (16 * part);
  }
#else
  for (std::size_t i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(Test::at(bytes + i)) << i;
#endif
  return bits;
}

template <typename Test>
void map_by_test(const unsigned char* text, std::size_t words, std::uint64_t* map) {
  for (std::size_t word = 0; word < words; ++word) map[word] = word_by_test<Test>(text + word * 64);
}

std::uint64_t jis_shifts_of(const unsigned char* bytes) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  for (int part = 0; part < 4; ++part) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    bits |= static_cast<std::uint64_t>(Iso2022JpShrinks::shift_vector(here)) << (16 * part);
  }
#else
  for (std::size_t i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(Iso2022JpShrinks::shift_at(bytes + i)) << i;
#endif
  return bits;
}

// The designations' three bytes each, and SO and SI.
void map_jis_shrinks(const unsigned char* text, std::size_t words, std::uint64_t* map) {
  std::uint64_t carry = 0;
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t starts = word_by_test<Iso2022JpShrinks>(text + word * 64);
    map[word] = starts | starts << 1 | starts << 2 | carry | jis_shifts_of(text + word * 64);
    carry = starts >> 63 | starts >> 62;
  }
}

// A UTF-16 log's ASCII units, at their first byte.
void map_utf16_ascii(bool big_endian, const unsigned char* text, std::size_t words, std::uint64_t* map) {
  for (std::size_t word = 0; word < words; ++word) {
    const unsigned char* bytes = text + word * 64;
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
      __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part + 1));
      __m128i ascii = big_endian ? _mm_andnot_si128(bytes_within(next, 0x80, 0xFF), bytes_equal(here, 0))
                                 : _mm_andnot_si128(bytes_within(here, 0x80, 0xFF), bytes_equal(next, 0));
      bits |= static_cast<std::uint64_t>(mask_of(ascii) & 0x5555u) << (16 * part);
    }
#else
    const std::size_t high = big_endian ? 0 : 1;
    for (std::size_t i = 0; i < 64; i += 2) {
      bool ascii = bytes[i + high] == 0 && bytes[i + 1 - high] < 0x80;
      bits |= static_cast<std::uint64_t>(ascii) << i;
    }
#endif
    map[word] = bits;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The maps with AVX2, 32 bytes at a time, by the same tests as above.
__attribute__((target("avx2"))) inline __m256i equal_256(__m256i bytes, unsigned char value) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(value)));
}
__attribute__((target("avx2"))) inline __m256i top_bits_256(__m256i bytes, unsigned char mask, unsigned char value) {
  return equal_256(_mm256_and_si256(bytes, _mm256_set1_epi8(static_cast<char>(mask))), value);
}
__attribute__((target("avx2"))) inline __m256i load_256(const unsigned char* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

__attribute__((target("avx2"))) void map_utf8_shrinks_avx2(const unsigned char* text, std::size_t words, std::uint64_t* map) {
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t bits = 0;
    for (std::size_t part = 0; part < 2; ++part) {
      const unsigned char* at = text + word * 64 + 32 * part;
      __m256i here = load_256(at);
      __m256i lead = _mm256_andnot_si256(_mm256_or_si256(equal_256(here, 0xE0), equal_256(here, 0xED)), top_bits_256(here, 0xF0, 0xE0));
      __m256i continued = _mm256_and_si256(top_bits_256(load_256(at + 1), 0xC0, 0x80), top_bits_256(load_256(at + 2), 0xC0, 0x80));
      bits |= mask_256(_mm256_and_si256(lead, continued)) << (32 * part);
    }
    map[word] = bits;
  }
}

__attribute__((target("avx2"))) void map_jis_shrinks_avx2(const unsigned char* text, std::size_t words, std::uint64_t* map) {
  std::uint64_t carry = 0;
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t starts = 0, shifts = 0;
    for (std::size_t part = 0; part < 2; ++part) {
      const unsigned char* at = text + word * 64 + 32 * part;
      __m256i here = load_256(at), next = load_256(at + 1), after = load_256(at + 2);
      __m256i kanji = _mm256_and_si256(equal_256(next, '$'), _mm256_or_si256(equal_256(after, 'B'), equal_256(after, '@')));
      __m256i single = _mm256_and_si256(equal_256(next, '('), _mm256_or_si256(_mm256_or_si256(equal_256(after, 'B'), equal_256(after, 'J')),
                                                                               equal_256(after, 'I')));
      starts |= mask_256(_mm256_and_si256(equal_256(here, jis_escape), _mm256_or_si256(kanji, single))) << (32 * part);
      shifts |= mask_256(_mm256_or_si256(equal_256(here, jis_shift_out), equal_256(here, jis_shift_in))) << (32 * part);
    }
    map[word] = starts | starts << 1 | starts << 2 | carry | shifts;
    carry = starts >> 63 | starts >> 62;
  }
}

// A UTF-16 log's ASCII units, sixteen at a time.
__attribute__((target("avx2"))) void map_utf16_ascii_avx2(bool big_endian, const unsigned char* text, std::size_t words,
                                                          std::uint64_t* map) {
  const __m256i high_bits = _mm256_set1_epi16(static_cast<short>(0xFF80));
  for (std::size_t word = 0; word < words; ++word) {
    std::uint64_t bits = 0;
    for (std::size_t part = 0; part < 2; ++part) {
      __m256i units = load_256(text + word * 64 + 32 * part);
      if (big_endian) units = swap_unit_bytes_256(units);
      __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(units, high_bits), _mm256_setzero_si256());
      bits |= (mask_256(ascii) & 0x55555555u) << (32 * part);
    }
    map[word] = bits;
  }
}
#endif

// The map of each encoding without AVX2.
void map_shrinks_of(LogEncoding encoding, const unsigned char* bytes, std::size_t count, std::uint64_t* words) {
  switch (encoding) {
    case LogEncoding::utf8: map_by_test<Utf8Shrinks>(bytes, count, words); break;
    case LogEncoding::iso2022jp: map_jis_shrinks(bytes, count, words); break;
    case LogEncoding::utf16le:
    case LogEncoding::utf16be: map_utf16_ascii(encoding == LogEncoding::utf16be, bytes, count, words); break;
    default: std::fill_n(words, count, 0); break;
  }
}

}  // namespace

void map_cp932_shrinks(LogEncoding encoding, const char* text, std::size_t length, std::uint64_t* words, bool avx2) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t count = (length + 63) / 64;
#if defined(__x86_64__) || defined(__i386__)
  if (avx2 && encoding == LogEncoding::utf8) {
    map_utf8_shrinks_avx2(bytes, count, words);
  } else if (avx2 && encoding == LogEncoding::iso2022jp) {
    map_jis_shrinks_avx2(bytes, count, words);
  } else if (avx2 && is_utf16(encoding)) {
    map_utf16_ascii_avx2(encoding == LogEncoding::utf16be, bytes, count, words);
  } else {
    map_shrinks_of(encoding, bytes, count, words);
  }
#else
  (void)avx2;
  map_shrinks_of(encoding, bytes, count, words);
#endif
  // Nothing for the bytes after the text, nor for a UTF-16 text's last
  // byte alone.
  std::size_t mapped = is_utf16(encoding) ? length & ~std::size_t{1} : length;
  for (std::size_t word = mapped / 64; word < count; ++word) {
    std::size_t within = mapped > word * 64 ? mapped - word * 64 : 0;
    words[word] &= within >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << within) - 1;
  }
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

// Whether every code point from U+3000 to U+9FFF (the CJK signs, kana and
// kanji) is two bytes in cp932, which the runs below take for granted.
// And the full-width forms U+FF00 to U+FFBF too, but for the half-width
// kana U+FF61 to U+FF9F, which are one.
bool common_points_are_double() {
  static const bool all_double = [] {
    const SingleByteCodePoints& single = single_byte_code_points();
    for (unsigned code_point = 0x3000; code_point < 0xA000; ++code_point) {
      if (single.holds(code_point)) return false;
    }
    for (unsigned code_point = 0xFF00; code_point < 0xFFC0; ++code_point) {
      if (single.holds(code_point) != (code_point >= 0xFF61 && code_point <= 0xFF9F)) return false;
    }
    return true;
  }();
  return all_double;
}

// Whether every JIS X 0208 pair gives two cp932 bytes.
bool jis_x0208_pairs_are_double() {
  static const bool pairs_of_two = !has_single_byte_entry(jis_x0208_table(), 94 * 94);
  return pairs_of_two;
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
// bytes_within, 32 at a time.
__attribute__((target("avx2"))) inline __m256i within_256(__m256i bytes, unsigned char low, unsigned char high) {
  __m256i moved = _mm256_add_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0x80 + (high - low) + 1)), moved);
}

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
      while (jis_x0208_pairs_are_double() && i + 1 < size && length + 2 <= limit && is_pair_byte(text[i]) && is_pair_byte(text[i + 1])) {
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

namespace {

// Where the `rank`-th set bit of `bits` (from 0) is; `bits` has more.
template <typename Count>
unsigned set_bit_of_rank(std::uint64_t bits, unsigned rank, Count count_bits) {
  for (unsigned byte = 0;; ++byte) {
    auto group = static_cast<unsigned>((bits >> (8 * byte)) & 0xFF);
    auto count = static_cast<unsigned>(count_bits(group));
    if (rank < count) {
      for (; rank > 0; --rank) group &= group - 1;
      return 8 * byte + static_cast<unsigned>(std::countr_zero(group));
    }
    rank -= count;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The same by the processor's bit deposit, where that is fast: not on the
// AMD processors before Zen 3, which take it step by step.
__attribute__((target("bmi,bmi2"), always_inline)) inline unsigned set_bit_of_rank_deposited(std::uint64_t bits,
                                                                                             unsigned rank) {
  return static_cast<unsigned>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << rank, bits)));
}

// Told once, as the program starts, so that a cut asks a constant (before
// that, false: the step by step way, as good a result).
const bool deposit_is_fast = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
}();

// The `rank`-th set bit of `bits`, the faster way of the two.
__attribute__((target("popcnt,bmi,bmi2"), always_inline)) inline unsigned bit_of_rank(std::uint64_t bits, unsigned rank) {
  auto count_bits = [](unsigned group) __attribute__((target("popcnt"))) { return std::popcount(group); };
  return deposit_is_fast ? set_bit_of_rank_deposited(bits, rank) : set_bit_of_rank(bits, rank, count_bits);
}
#endif

// The bits of word `word` of a map for the bytes [from, to).
std::uint64_t bits_within(std::uint64_t bits, std::size_t word, std::size_t from, std::size_t to) {
  std::size_t base = word * 64;
  if (from > base) bits &= ~std::uint64_t{0} << (from - base);
  if (to < base + 64) bits &= (std::uint64_t{1} << (to - base)) - 1;
  return bits;
}

// Among 32 bytes, those of 80h on (`wide`), and those that a lead byte of
// a three-byte character (E1h-EFh) at them makes one whose cp932 form is
// two bytes for certain: a low half of 3 to 9 (U+3000 to U+9FFF), or EFh
// followed by BCh (the full-width forms U+FF00 to U+FF3F).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) inline std::uint64_t utf8_common_leads_256(const unsigned char* at, std::uint64_t& wide) {
  const char y = static_cast<char>(0x80);
  const __m256i halves = _mm256_setr_epi8(0, 0, 0, y, y, y, y, y, y, y, 0, 0, 0, 0, 0, 0,  //
                                          0, 0, 0, y, y, y, y, y, y, y, 0, 0, 0, 0, 0, 0);
  __m256i here = load_256(at);
  __m256i forms = _mm256_and_si256(equal_256(here, 0xEF), equal_256(load_256(at + 1), 0xBC));
  wide = mask_256(here);
  return mask_256(_mm256_or_si256(_mm256_shuffle_epi8(halves, _mm256_and_si256(here, _mm256_set1_epi8(0x0F))), forms));
}

// Among 32 bytes, the leads of the rest of the full-width forms, EFh BDh
// and EFh BEh (U+FF40 to U+FFBF); `kana` those of the half-width kana
// among them, one cp932 byte each: EFh BDh A1h-BFh and EFh BEh 80h-9Fh.
__attribute__((target("avx2"))) inline std::uint64_t utf8_late_form_leads_256(const unsigned char* at, std::uint64_t& kana) {
  __m256i lead = equal_256(load_256(at), 0xEF), next = load_256(at + 1), after = load_256(at + 2);
  const __m256i a0 = _mm256_set1_epi8(static_cast<char>(0xA0));
  __m256i bd = equal_256(next, 0xBD), be = equal_256(next, 0xBE);
  kana = mask_256(_mm256_and_si256(lead, _mm256_or_si256(_mm256_and_si256(bd, _mm256_cmpgt_epi8(after, a0)),
                                                         _mm256_and_si256(be, _mm256_cmpgt_epi8(a0, after)))));
  return mask_256(_mm256_and_si256(lead, _mm256_or_si256(bd, be)));
}

// The (limit + 1)-th byte of text[from, to) off the map of shrinks, or `to`
// when there are not that many; `counted` the bytes off the map before it.
// In text whose every character the map tells exactly (see the callers),
// each byte off the map is one cp932 byte: that byte is the cp932 byte
// past the limit.
__attribute__((target("popcnt,bmi,bmi2"), always_inline)) inline std::size_t byte_past_limit_on_map(const std::uint64_t* shrinks, std::size_t from,
                                                                     std::size_t to, std::size_t limit,
                                                                     std::size_t& counted) {
  auto count_bits = [](std::uint64_t bits) __attribute__((target("popcnt"))) { return std::popcount(bits); };
  counted = 0;
  for (std::size_t word = from / 64; word * 64 < to; ++word) {
    std::uint64_t kept = bits_within(~shrinks[word], word, from, to);
    auto here = static_cast<std::size_t>(count_bits(kept));
    if (counted + here > limit) {
      auto rank = static_cast<unsigned>(limit - counted);
      counted = limit;
      return word * 64 + bit_of_rank(kept, rank);
    }
    counted += here;
  }
  return to;
}

// The prefix of text[from, to) within `limit` from the map of shrinks, a
// word at a time, where every character up to the byte past the limit is
// ASCII or one that utf8_common_leads_256 or utf8_late_form_leads_256
// tells: the leads of three-byte characters are the bits of `shrinks`
// (each followed by two continuation bytes), and a half-width kana's
// second byte is taken off the map too, so that each byte left is one
// cp932 byte.  A line starts at a character, so no lead before it reaches
// into it.
__attribute__((target("avx2,popcnt,bmi,bmi2"))) bool utf8_prefix_on_map(const unsigned char* bytes, const std::uint64_t* shrinks,
                                                                   std::size_t from, std::size_t to, std::size_t limit,
                                                                   Cp932Prefix& prefix) {
  auto count_bits = [](std::uint64_t bits) __attribute__((target("popcnt"))) { return std::popcount(bits); };
  std::size_t counted = 0;  // the cp932 bytes before the word
  std::size_t past = to;    // the cp932 byte past the limit, once found
  std::size_t looked_at = to;  // the text whose characters must be told
  std::uint64_t carried = 0, kana_carried = 0;  // a lead's continuations, a kana's second byte, past the word before
  for (std::size_t word = from / 64; word * 64 < looked_at; ++word) {
    std::uint64_t wide_low = 0, wide_high = 0;
    std::uint64_t told = utf8_common_leads_256(bytes + word * 64, wide_low) |
                         utf8_common_leads_256(bytes + word * 64 + 32, wide_high) << 32;
    std::uint64_t leads = shrinks[word], kana = 0;
    if (bits_within(leads & ~told, word, from, to) != 0) {  // some other characters: kana, say
      std::uint64_t kana_low = 0, kana_high = 0;
      told |= utf8_late_form_leads_256(bytes + word * 64, kana_low) |
              utf8_late_form_leads_256(bytes + word * 64 + 32, kana_high) << 32;
      kana = kana_low | kana_high << 32;
    }
    std::uint64_t covered = leads | leads << 1 | leads << 2 | carried;
    std::uint64_t off_map = leads | (kana << 1) | kana_carried;
    carried = leads >> 63 | leads >> 62;
    kana_carried = kana >> 63;
    if (past == to) {
      std::uint64_t kept = bits_within(~off_map, word, from, to);
      auto here = static_cast<std::size_t>(count_bits(kept));
      if (counted + here > limit) {
        auto rank = static_cast<unsigned>(limit - counted);
        past = word * 64 + bit_of_rank(kept, rank);
        looked_at = std::min(to, past + 3);  // up to the end of the character there
        counted = limit;
      } else {
        counted += here;
      }
    }
    if (bits_within(((wide_low | wide_high << 32) & ~covered) | (leads & ~told), word, from, looked_at) != 0) return false;
  }
  if (past == to) {
    prefix = {to - from, counted};
    return true;
  }
  // The character that byte belongs to, from its lead on.
  std::size_t start = past;
  while (start > from && is_continuation(bytes[start])) --start;
  const bool ascii = bytes[start] < 0x80;
  const bool single = ascii || is_half_width_kana(bytes + start);
  std::size_t end = start + (ascii ? 1 : 3);
  std::size_t before = single ? 0 : past - start - 1;  // its cp932 bytes before the one past
  prefix = {start - from, limit - before, end - start, single ? 1u : 2u};
  return true;
}

// Whether the units of text[from, to) (from and to at units) are all ASCII
// or of U+3000 to U+9FFF or U+FF00 to U+FF60: one cp932 byte for each byte
// off the map of shrinks.  Sixteen units at a time, the last group's
// units past `to` left out.
__attribute__((target("avx2"))) bool utf16_text_is_common(bool big_endian, const unsigned char* text, std::size_t from,
                                                          std::size_t to) {
  for (std::size_t at = from; at < to; at += 32) {
    __m256i units = load_256(text + at);
    if (big_endian) units = swap_unit_bytes_256(units);
    __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(units, _mm256_set1_epi16(static_cast<short>(0xFF80))),
                                       _mm256_setzero_si256());
    __m256i top = _mm256_srli_epi16(units, 12);
    __m256i common = _mm256_and_si256(_mm256_cmpgt_epi16(top, _mm256_set1_epi16(2)), _mm256_cmpgt_epi16(_mm256_set1_epi16(10), top));
    // The full-width forms, compared as signed numbers with the top bit
    // turned over.
    __m256i flipped = _mm256_xor_si256(units, _mm256_set1_epi16(static_cast<short>(0x8000)));
    __m256i forms = _mm256_andnot_si256(_mm256_cmpgt_epi16(flipped, _mm256_set1_epi16(static_cast<short>(0xFF60 ^ 0x8000))),
                                        _mm256_cmpgt_epi16(flipped, _mm256_set1_epi16(static_cast<short>(0xFEFF ^ 0x8000))));
    auto told = static_cast<std::uint32_t>(mask_256(_mm256_or_si256(_mm256_or_si256(ascii, common), forms)));
    if (to - at < 32) told |= ~std::uint32_t{0} << (to - at);
    if (told != ~std::uint32_t{0}) return false;
  }
  return true;
}

__attribute__((target("avx2,popcnt,bmi,bmi2"))) bool utf16_prefix_on_map(bool big_endian, const unsigned char* bytes,
                                                                const std::uint64_t* shrinks, std::size_t from,
                                                                std::size_t to, std::size_t limit, Cp932Prefix& prefix) {
  std::size_t counted = 0;
  const std::size_t past = byte_past_limit_on_map(shrinks, from, to, limit, counted);
  if (past == to) {
    if (!utf16_text_is_common(big_endian, bytes, from, to)) return false;
    prefix = {to - from, counted};
    return true;
  }
  // The unit that byte belongs to: an ASCII unit's only byte off the map
  // is its second; a two-byte unit may be cut after its first.
  const std::size_t start = past - (past - from) % 2;
  if (!utf16_text_is_common(big_endian, bytes, from, start + 2)) return false;
  const bool ascii = (shrinks[start / 64] >> (start % 64) & 1) != 0;
  const std::size_t before = ascii ? 0 : past - start;  // its cp932 bytes before the one past
  prefix = {start - from, limit - before, 2, ascii ? 1u : 2u};
  return true;
}

// The bytes from `low` to `high` among 64.
__attribute__((target("avx2"))) std::uint64_t bytes_between(const unsigned char* at, unsigned char low, unsigned char high) {
  return mask_256(within_256(load_256(at), low, high)) | mask_256(within_256(load_256(at + 32), low, high)) << 32;
}

// Where the run of bytes from `low` to `high` (and off the map of
// shrinks, when there is one) that ends just before text[past] begins,
// `from` at the latest: a double-byte text's pairs are taken from its
// first byte.
__attribute__((target("avx2"))) std::size_t pair_run_start(const unsigned char* text, const std::uint64_t* shrinks,
                                                           std::size_t from, std::size_t past, unsigned char low,
                                                           unsigned char high) {
  if (past <= from) return from;
  for (std::size_t word = (past - 1) / 64;; --word) {
    std::uint64_t off_run = ~bytes_between(text + word * 64, low, high) | (shrinks ? shrinks[word] : 0);
    std::uint64_t breaks = bits_within(off_run, word, from, past);
    if (breaks != 0) return word * 64 + 64 - static_cast<std::size_t>(std::countl_zero(breaks));
    if (word * 64 <= from) return from;
  }
}

__attribute__((target("avx2,popcnt,bmi,bmi2"))) void jis_prefix_on_map(const unsigned char* text, const std::uint64_t* shrinks,
                                                              std::size_t from, std::size_t to, std::size_t limit,
                                                              const LogDecoderState& state, std::size_t state_at,
                                                              bool shifts, Cp932Prefix& prefix, LogDecoderState& after) {
  // Each byte off the map is one cp932 byte, or half a pair of two: the
  // cp932 byte past the limit is the (limit + 1)-th of them.
  std::size_t counted = 0;
  const std::size_t past = byte_past_limit_on_map(shrinks, from, to, limit, counted);
  after = state;
  if (past == to) {
    prefix = {to - from, counted};
    advance_jis_state_by_shrinks(reinterpret_cast<const char*>(text), shrinks, state_at, to, after, shifts);
    return;
  }
  auto graphic = [](unsigned char byte) { return byte >= 0x21 && byte <= 0x7E; };
  if (!graphic(text[past])) {
    prefix = {past - from, limit, 1, 1};
    advance_jis_state_by_shrinks(reinterpret_cast<const char*>(text), shrinks, state_at, past, after, shifts);
    return;
  }
  // The mode there is the one at the run's start: the state's, when the
  // run is all of the text before from where the state holds; a
  // designation's that ends it, when the block holds no shifts; else the
  // one the map tells.
  const std::size_t run_start = pair_run_start(text, shrinks, from, past, 0x21, 0x7E);
  // It is the state after the prefix, which ends at the cut or a byte
  // before it, inside the run.
  after.at_file_start = false;
  if (run_start > state_at) {
    const unsigned char* before = text + run_start - 3;
    bool designated = !shifts && run_start >= state_at + 3 &&
                      (shrinks[(run_start - 1) / 64] >> ((run_start - 1) % 64) & 1) != 0 && before[0] == jis_escape &&
                      (before[1] == '$' || before[1] == '(');
    if (designated) {
      after.jis_mode = designated_mode(before);
    } else {
      advance_jis_state_by_shrinks(reinterpret_cast<const char*>(text), shrinks, state_at, run_start, after, shifts);
    }
  }
  if (after.shifted_out || after.jis_mode != LogDecoderState::JisMode::kanji) {
    prefix = {past - from, limit, 1, 1};
    return;
  }
  // A pair's second byte, or a character of its own: a pair when a graphic
  // byte follows (a byte on the map is none), else one byte.
  if ((past - run_start) % 2 == 1) {
    prefix = {past - 1 - from, limit - 1, 2, 2};
    return;
  }
  std::size_t next = past + 1 < to && graphic(text[past + 1]) ? 2 : 1;
  prefix = {past - from, limit, next, next};
}

// Whether text[from, to) holds a byte from `low` to `high`.
__attribute__((target("avx2"))) bool holds_bytes_between(const unsigned char* text, std::size_t from, std::size_t to,
                                                         unsigned char low, unsigned char high) {
  for (std::size_t word = from / 64; word * 64 < to; ++word) {
    if (bits_within(bytes_between(text + word * 64, low, high), word, from, to) != 0) return true;
  }
  return false;
}

__attribute__((target("avx2"))) bool euc_jp_prefix_on_bytes(const unsigned char* text, std::size_t from, std::size_t to,
                                                            std::size_t limit, Cp932Prefix& prefix) {
  // Without 8Eh and 8Fh every byte is one cp932 byte (a pair of A1h-FEh
  // two for two): the cp932 byte past the limit is the byte there.
  const std::size_t past = from + std::min(limit, to - from);
  if (holds_bytes_between(text, from, std::min(to, past + 1), 0x8E, 0x8F)) return false;
  if (past == to) {
    prefix = {to - from, to - from};
    return true;
  }
  auto pair_byte = [](unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; };
  const std::size_t run_start = pair_run_start(text, nullptr, from, past, 0xA1, 0xFE);
  if (pair_byte(text[past]) && (past - run_start) % 2 == 1) {
    prefix = {past - 1 - from, limit - 1, 2, 2};
    return true;
  }
  std::size_t next = pair_byte(text[past]) && past + 1 < to && pair_byte(text[past + 1]) ? 2 : 1;
  prefix = {past - from, limit, next, next};
  return true;
}
#endif

// The last bit of the map for the bytes [from, to), or SIZE_MAX.
std::size_t last_bit_within(const std::uint64_t* map, std::size_t from, std::size_t to) {
  if (from >= to) return SIZE_MAX;
  for (std::size_t word = (to - 1) / 64;; --word) {
    std::uint64_t bits = bits_within(map[word], word, from, to);
    if (bits != 0) return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
    if (word * 64 <= from) return SIZE_MAX;
  }
}

}  // namespace

void advance_jis_state_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                                  LogDecoderState& state, bool shifts) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const LogDecoderState start = state;
  state.at_file_start = false;
  // The map's bytes from the end back: a shift, or a designation's last
  // byte (its three bytes on the map, the first ESC).  The state changes
  // a field at a time, which a caller reads back without waiting for the
  // stores (a state built apart and returned whole would wait).
  bool mode_found = false, shift_found = !shifts;
  for (std::size_t end = to; !(mode_found && shift_found);) {
    std::size_t at = last_bit_within(shrinks, from, end);
    if (at == SIZE_MAX) break;
    if (bytes[at] == jis_shift_out || bytes[at] == jis_shift_in) {
      if (!shift_found) state.shifted_out = bytes[at] == jis_shift_out;
      shift_found = true;
      end = at;
      continue;
    }
    // A designation cut by the stretch's start is none in it.
    if (at < from + 2 || bytes[at - 2] != jis_escape || (bytes[at - 1] != '$' && bytes[at - 1] != '(')) {
      state = jis_state_after(start, {text + from, to - from}, shifts);
      return;
    }
    if (!mode_found) state.jis_mode = designated_mode(bytes + at - 2);
    mode_found = true;
    end = at - 2;
  }
}

bool prefix_on_map_possible(LogEncoding encoding) {
#if defined(__x86_64__) || defined(__i386__)
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt") || !__builtin_cpu_supports("bmi") ||
      !__builtin_cpu_supports("bmi2")) {
    return false;
  }
  switch (encoding) {
    case LogEncoding::utf8:
    case LogEncoding::utf16le:
    case LogEncoding::utf16be: return common_points_are_double();
    case LogEncoding::euc_jp:
    case LogEncoding::iso2022jp: return jis_x0208_pairs_are_double();
    default: return false;
  }
#else
  (void)encoding;
  return false;
#endif
}

bool jis_prefix_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                           std::size_t limit, const LogDecoderState& state, bool shifts, Cp932Prefix& prefix,
                           LogDecoderState& after, std::size_t state_at) {
#if defined(__x86_64__) || defined(__i386__)
  if (from >= to) return false;
  state_at = std::min(state_at, from);
  jis_prefix_on_map(reinterpret_cast<const unsigned char*>(text), shrinks, from, to, limit, state, state_at, shifts, prefix,
                    after);
  if (prefix.bytes == 0 && state_at == from) after = state;  // nothing passed
  return true;
#else
  (void)text, (void)shrinks, (void)from, (void)to, (void)limit, (void)state, (void)shifts, (void)prefix, (void)after,
      (void)state_at;
  return false;
#endif
}

bool euc_jp_prefix_by_bytes(const char* text, std::size_t from, std::size_t to, std::size_t limit, Cp932Prefix& prefix) {
#if defined(__x86_64__) || defined(__i386__)
  if (from >= to) return false;
  return euc_jp_prefix_on_bytes(reinterpret_cast<const unsigned char*>(text), from, to, limit, prefix);
#else
  (void)text, (void)from, (void)to, (void)limit, (void)prefix;
  return false;
#endif
}

bool utf8_prefix_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                            std::size_t limit, Cp932Prefix& prefix) {
#if defined(__x86_64__) || defined(__i386__)
  if (from >= to) return false;
  return utf8_prefix_on_map(reinterpret_cast<const unsigned char*>(text), shrinks, from, to, limit, prefix);
#else
  (void)text, (void)shrinks, (void)from, (void)to, (void)limit, (void)prefix;
  return false;
#endif
}

bool utf16_prefix_by_shrinks(bool big_endian, const char* text, const std::uint64_t* shrinks, std::size_t from,
                             std::size_t to, std::size_t limit, Cp932Prefix& prefix) {
#if defined(__x86_64__) || defined(__i386__)
  if (from >= to || (to - from) % 2 != 0) return false;
  return utf16_prefix_on_map(big_endian, reinterpret_cast<const unsigned char*>(text), shrinks, from, to, limit, prefix);
#else
  (void)big_endian, (void)text, (void)shrinks, (void)from, (void)to, (void)limit, (void)prefix;
  return false;
#endif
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
