#include "text/log_line_length.h"

#include <bit>
#include <cstdint>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/ascii_run.h"
#include "text/log_decoder_tables.h"

namespace {

constexpr unsigned char escape = 0x1B, shift_out = 0x0E, shift_in = 0x0F;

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

// Set bits counted, with the processor's instruction where it has one.
int count_bits_plain(std::uint64_t bits) { return std::popcount(bits); }
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("popcnt"))) int count_bits_popcnt(std::uint64_t bits) { return __builtin_popcountll(bits); }
#endif

// As the UTF-8 decoder steps: a character of two to four bytes gives one
// or two cp932 bytes (〓 for one cp932 lacks), a byte that starts no
// well-formed sequence one '?'.
std::size_t utf8_length(std::string_view line, std::size_t limit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
  const SingleByteCodePoints& single = single_byte_code_points();
  std::size_t length = 0, i = 0;
  while (i < size && length <= limit) {
    unsigned char first = bytes[i];
    if (first < 0x80) {
      std::size_t end = ascii_run_end(bytes, i + 1, size);
      length += end - i;
      i = end;
      continue;
    }
    std::size_t left = size - i;
    if (first >= 0xE0 && first <= 0xEF) {
      unsigned char low = first == 0xE0 ? 0xA0 : 0x80, high = first == 0xED ? 0x9F : 0xBF;
      if (left >= 3 && bytes[i + 1] >= low && bytes[i + 1] <= high && is_continuation(bytes[i + 2])) {
        unsigned code_point = (first & 0x0Fu) << 12 | (bytes[i + 1] & 0x3Fu) << 6 | (bytes[i + 2] & 0x3Fu);
        length += single.holds(code_point) ? 1 : 2;
        i += 3;
        continue;
      }
    } else if (first >= 0xC2 && first <= 0xDF) {
      if (left >= 2 && is_continuation(bytes[i + 1])) {
        length += single.holds((first & 0x1Fu) << 6 | (bytes[i + 1] & 0x3Fu)) ? 1 : 2;
        i += 2;
        continue;
      }
    } else if (first >= 0xF0 && first <= 0xF4) {
      unsigned char low = first == 0xF0 ? 0x90 : 0x80, high = first == 0xF4 ? 0x8F : 0xBF;
      if (left >= 4 && bytes[i + 1] >= low && bytes[i + 1] <= high && is_continuation(bytes[i + 2]) &&
          is_continuation(bytes[i + 3])) {
        length += 2;
        i += 4;
        continue;
      }
    }
    ++length;
    ++i;
  }
  return length;
}

// As the UTF-16 decoder steps: a unit below 80h gives one byte, a surrogate
// pair and an unpaired surrogate two, another unit one or two as its code
// point does, a last byte alone one.
std::size_t utf16_length(bool big_endian, std::string_view line, std::size_t limit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
  const SingleByteCodePoints& single = single_byte_code_points();
  const std::size_t high = big_endian ? 0 : 1, low = 1 - high;
  std::size_t length = 0, i = 0;
  for (; i + 1 < size && length <= limit; i += 2) {
    unsigned unit = static_cast<unsigned>(bytes[i + high]) << 8 | bytes[i + low];
    if (unit < 0x80) {
      ++length;
    } else if ((unit & 0xF800) == 0xD800) {
      // A pair, or an unpaired surrogate: two either way.
      length += 2;
      if ((unit & 0xFC00) == 0xD800 && i + 3 < size && (bytes[i + 2 + high] & 0xFC) == 0xDC) i += 2;
    } else {
      length += single.holds(unit) ? 1 : 2;
    }
  }
  return length + (i < size ? 1 : 0);
}

// Every byte gives one cp932 byte but the two of 8Eh and a half-width kana,
// which give one, and the three of 8Fh and a JIS X 0212 pair, which give
// two: 8Eh and 8Fh always begin a step, since no pair holds them.
std::size_t euc_jp_length(std::string_view line) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
  std::size_t length = size;
  for (std::size_t i = 0; i < size; ++i) {
    if ((bytes[i] & 0xFE) != 0x8E) continue;
    if (bytes[i] == 0x8E) {
      if (i + 1 < size && bytes[i + 1] >= 0xA1 && bytes[i + 1] <= 0xDF) --length;
    } else if (i + 2 < size && bytes[i + 1] >= 0xA1 && bytes[i + 1] <= 0xFE && bytes[i + 2] >= 0xA1 &&
               bytes[i + 2] <= 0xFE) {
      --length;
    }
  }
  return length;
}

bool is_designation(const unsigned char* at, std::size_t left) {
  if (left < 3 || at[0] != escape) return false;
  return (at[1] == '$' && (at[2] == 'B' || at[2] == '@')) || (at[1] == '(' && (at[2] == 'B' || at[2] == 'J' || at[2] == 'I'));
}

// Every byte gives one cp932 byte (a JIS X 0208 pair two) but the three of
// a designation and SO and SI, which give none, in any mode.
std::size_t count_of(std::string_view line, char byte) {
  std::size_t count = 0;
  for (const char* at = line.data(), *end = at + line.size();
       (at = static_cast<const char*>(std::memchr(at, byte, static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
    ++count;
  }
  return count;
}

std::size_t iso2022jp_length(std::string_view line) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  std::size_t length = line.size() - count_of(line, shift_out) - count_of(line, shift_in);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const void* found = std::memchr(bytes + i, escape, line.size() - i);
    if (!found) break;
    i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
    if (is_designation(bytes + i, line.size() - i)) {
      length -= 3;
      i += 2;
    }
  }
  return length;
}

// A decoder's steps counted one by one: for the tables that hold
// single-byte characters where the counts above take two.
std::size_t stepped_length(LogEncoding encoding, LogDecoderState state, std::string_view line, std::size_t limit) {
  std::size_t length = 0, used = 0;
  char output[log_decoder_max_output];
  while (used < line.size() && length <= limit) {
    LogDecodeStep step = decode_log_step(encoding, state, line.substr(used), true, output);
    if (step.consumed == 0) break;
    used += step.consumed;
    length += step.produced;
  }
  return length;
}

}  // namespace

std::size_t cp932_length(LogEncoding encoding, const LogDecoderState& state, std::string_view line,
                         std::size_t limit) {
  switch (encoding) {
    case LogEncoding::utf8:
    case LogEncoding::utf16le:
    case LogEncoding::utf16be: {
      std::string_view bom = log_encoding_bom(encoding);
      if (state.at_file_start && line.starts_with(bom)) line.remove_prefix(bom.size());
      if (encoding == LogEncoding::utf8) return utf8_length(line, limit);
      return utf16_length(encoding == LogEncoding::utf16be, line, limit);
    }
    case LogEncoding::euc_jp: {
      static const bool pairs_of_two = !has_single_byte_entry(jis_x0208_table(), 94 * 94) &&
                                       !has_single_byte_entry(jis_x0212_table(), 94 * 94);
      return pairs_of_two ? euc_jp_length(line) : stepped_length(encoding, state, line, limit);
    }
    case LogEncoding::iso2022jp: {
      static const bool pairs_of_two = !has_single_byte_entry(jis_x0208_table(), 94 * 94);
      return pairs_of_two ? iso2022jp_length(line) : stepped_length(encoding, state, line, limit);
    }
    default: return line.size();
  }
}

namespace {

// The characters of three bytes with lead bytes E1h to ECh, EEh and EFh,
// whose continuation bytes may be any: such a lead byte followed by two
// continuation bytes is one, wherever it stands (no character takes a lead
// byte in).
template <int (*count_bits)(std::uint64_t)>
std::size_t three_byte_characters(std::string_view line) {
  const auto* data = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0)), x80 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i f0 = _mm_set1_epi8(static_cast<char>(0xF0)), e0 = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i ed = _mm_set1_epi8(static_cast<char>(0xED));
  // 16 lead bytes at a time, each with the two bytes after it, as long as
  // those lie within the line.
  for (; i + 18 <= size; i += 16) {
    auto bits = [](__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); };
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 2));
    unsigned lead = bits(_mm_cmpeq_epi8(_mm_and_si128(here, f0), e0)) &
                    ~bits(_mm_or_si128(_mm_cmpeq_epi8(here, e0), _mm_cmpeq_epi8(here, ed)));
    unsigned continued = bits(_mm_cmpeq_epi8(_mm_and_si128(next, c0), x80)) &
                         bits(_mm_cmpeq_epi8(_mm_and_si128(after, c0), x80));
    count += static_cast<std::size_t>(count_bits(lead & continued));
  }
#endif
  for (; i + 2 < size; ++i) {
    unsigned char byte = data[i];
    if ((byte & 0xF0) == 0xE0 && byte != 0xE0 && byte != 0xED && is_continuation(data[i + 1]) &&
        is_continuation(data[i + 2])) {
      ++count;
    }
  }
  return count;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("popcnt"))) std::size_t three_byte_characters_popcnt(std::string_view line) {
  return three_byte_characters<count_bits_popcnt>(line);
}
#endif

std::size_t utf8_three_byte_characters(std::string_view line) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool popcnt = __builtin_cpu_supports("popcnt");
  if (popcnt) return three_byte_characters_popcnt(line);
#endif
  return three_byte_characters<count_bits_plain>(line);
}

}  // namespace

std::size_t cp932_length_bound(LogEncoding encoding, const LogDecoderState& state, std::string_view line) {
  if (encoding == LogEncoding::utf8) return line.size() - utf8_three_byte_characters(line);
  return cp932_length(encoding, state, line, line.size());
}

LogDecoderState jis_state_after(LogDecoderState state, std::string_view bytes, bool shifts) {
  state.at_file_start = false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The last designation, searched from the end.
  for (std::size_t end = bytes.size(); end > 0;) {
    std::size_t at = last_of(data, end, escape);
    if (at == end) break;
    if (is_designation(data + at, bytes.size() - at)) {
      unsigned char kind = data[at + 2];
      state.jis_mode = data[at + 1] == '$' ? LogDecoderState::JisMode::kanji
                       : kind == 'B'       ? LogDecoderState::JisMode::ascii
                       : kind == 'J'       ? LogDecoderState::JisMode::roman
                                           : LogDecoderState::JisMode::kana;
      break;
    }
    end = at;
  }
  if (shifts) {
    std::size_t out = last_of(data, bytes.size(), shift_out), in = last_of(data, bytes.size(), shift_in);
    if (out != bytes.size() || in != bytes.size()) {
      state.shifted_out = in == bytes.size() || (out != bytes.size() && out > in);
    }
  }
  return state;
}

bool holds_jis_shifts(std::string_view bytes) {
  // The C library's search is faster at this than one pass for both.
  return std::memchr(bytes.data(), shift_out, bytes.size()) || std::memchr(bytes.data(), shift_in, bytes.size());
}

namespace {

#if defined(__SSE2__)
inline __m128i bytes_equal(__m128i bytes, unsigned char value) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value)));
}
inline __m128i bytes_within(__m128i bytes, unsigned char low, unsigned char high) {
  __m128i above = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(static_cast<char>(low))), bytes);
  return _mm_and_si128(above, _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(static_cast<char>(high))), bytes));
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
  static bool at(const unsigned char* text) { return is_designation(text, 3); }
  static bool shift_at(const unsigned char* text) { return text[0] == shift_out || text[0] == shift_in; }
#if defined(__SSE2__)
  static unsigned vector(__m128i here, __m128i next, __m128i after) {
    __m128i escapes = bytes_equal(here, escape);
    __m128i kanji = _mm_and_si128(bytes_equal(next, '$'), _mm_or_si128(bytes_equal(after, 'B'), bytes_equal(after, '@')));
    __m128i single = _mm_and_si128(bytes_equal(next, '('),
                                   _mm_or_si128(_mm_or_si128(bytes_equal(after, 'B'), bytes_equal(after, 'J')),
                                                bytes_equal(after, 'I')));
    return mask_of(_mm_and_si128(escapes, _mm_or_si128(kanji, single)));
  }
  static unsigned shift_vector(__m128i here) {
    return mask_of(_mm_or_si128(bytes_equal(here, shift_out), bytes_equal(here, shift_in)));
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

}  // namespace

void map_cp932_shrinks(LogEncoding encoding, const char* text, std::size_t length, std::uint64_t* words) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t count = (length + 63) / 64;
  switch (encoding) {
    case LogEncoding::utf8: map_by_test<Utf8Shrinks>(bytes, count, words); break;
    case LogEncoding::iso2022jp: map_jis_shrinks(bytes, count, words); break;
    case LogEncoding::utf16le:
    case LogEncoding::utf16be: map_utf16_ascii(encoding == LogEncoding::utf16be, bytes, count, words); break;
    default: std::fill_n(words, count, 0); break;
  }
  // Nothing for the bytes after the text.
  if (length % 64 != 0) words[count - 1] &= ~std::uint64_t{0} >> (64 - length % 64);
}

namespace {

// One character at `i` of `size` bytes, as its decoder steps: its bytes
// and the cp932 bytes it gives.
struct Character {
  std::size_t bytes, length;
};

Character utf8_character(const unsigned char* text, std::size_t i, std::size_t size, const SingleByteCodePoints& single) {
  unsigned char first = text[i];
  std::size_t left = size - i;
  if (first >= 0xE0 && first <= 0xEF) {
    unsigned char low = first == 0xE0 ? 0xA0 : 0x80, high = first == 0xED ? 0x9F : 0xBF;
    if (left >= 3 && text[i + 1] >= low && text[i + 1] <= high && is_continuation(text[i + 2])) {
      unsigned code_point = (first & 0x0Fu) << 12 | (text[i + 1] & 0x3Fu) << 6 | (text[i + 2] & 0x3Fu);
      return {3, single.holds(code_point) ? 1u : 2u};
    }
  } else if (first >= 0xC2 && first <= 0xDF) {
    if (left >= 2 && is_continuation(text[i + 1])) return {2, single.holds((first & 0x1Fu) << 6 | (text[i + 1] & 0x3Fu)) ? 1u : 2u};
  } else if (first >= 0xF0 && first <= 0xF4) {
    unsigned char low = first == 0xF0 ? 0x90 : 0x80, high = first == 0xF4 ? 0x8F : 0xBF;
    if (left >= 4 && text[i + 1] >= low && text[i + 1] <= high && is_continuation(text[i + 2]) &&
        is_continuation(text[i + 3])) {
      return {4, 2};
    }
  }
  return {1, 1};
}

Character euc_jp_character(const unsigned char* text, std::size_t i, std::size_t size) {
  auto pair_byte = [](unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; };
  unsigned char first = text[i];
  std::size_t left = size - i;
  if (pair_byte(first) && left >= 2 && pair_byte(text[i + 1])) return {2, 2};
  if (first == 0x8E && left >= 2 && text[i + 1] >= 0xA1 && text[i + 1] <= 0xDF) return {2, 1};
  if (first == 0x8F && left >= 3 && pair_byte(text[i + 1]) && pair_byte(text[i + 2])) return {3, 2};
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
  while (i < size) {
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
      auto pair_byte = [](unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; };
      while (i + 1 < size && length + 2 <= limit && pair_byte(text[i]) && pair_byte(text[i + 1])) {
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
    if (byte == escape && is_designation(text + at, size - at)) return {3, 0};
    if (byte == shift_out || byte == shift_in) return {1, 0};
    bool graphic = byte >= 0x21 && byte <= 0x7E;
    if (!graphic || state.shifted_out || state.jis_mode != LogDecoderState::JisMode::kanji) return {1, 1};
    if (at + 1 >= size || text[at + 1] < 0x21 || text[at + 1] > 0x7E) return {1, 1};
    std::uint16_t code = table[static_cast<std::size_t>(byte - 0x21) * 94 + (text[at + 1] - 0x21)];
    return {2, code != 0 && code < 0x100 ? 1u : 2u};
  };
  auto apply = [&](std::size_t at) {
    unsigned char byte = text[at];
    if (byte == shift_out || byte == shift_in) state.shifted_out = byte == shift_out;
    if (byte != escape) return;
    state.jis_mode = text[at + 1] == '$' ? LogDecoderState::JisMode::kanji
                     : text[at + 2] == 'B' ? LogDecoderState::JisMode::ascii
                     : text[at + 2] == 'J' ? LogDecoderState::JisMode::roman
                                           : LogDecoderState::JisMode::kana;
  };
  std::size_t i = 0, length = 0;
  while (i < size) {
    Character character = character_at(i);
    if (length + character.length > limit) return {i, length, character.bytes, character.length};
    if (character.length == 0) apply(i);
    i += character.bytes;
    length += character.length;
  }
  return {i, length};
}

std::optional<Cp932Prefix> cp932_prefix(LogEncoding encoding, const LogDecoderState& state, std::string_view line,
                                        std::size_t limit) {
  static const bool euc_pairs_of_two =
      !has_single_byte_entry(jis_x0208_table(), 94 * 94) && !has_single_byte_entry(jis_x0212_table(), 94 * 94);
  const auto* text = reinterpret_cast<const unsigned char*>(line.data());
  std::size_t start = 0;
  std::string_view bom = log_encoding_bom(encoding);
  if (state.at_file_start && !bom.empty() && line.starts_with(bom)) start = bom.size();
  switch (encoding) {
    case LogEncoding::utf8: return prefix_in<LogEncoding::utf8>(text, start, line.size(), limit);
    case LogEncoding::utf16le: return prefix_in<LogEncoding::utf16le>(text, start, line.size(), limit);
    case LogEncoding::utf16be: return prefix_in<LogEncoding::utf16be>(text, start, line.size(), limit);
    case LogEncoding::euc_jp:
      if (euc_pairs_of_two) return prefix_in<LogEncoding::euc_jp>(text, start, line.size(), limit);
      return std::nullopt;
    case LogEncoding::iso2022jp: return prefix_in_jis(state, text, line.size(), limit);
    default: return std::nullopt;
  }
}

bool cp932_shrinks_exact(LogEncoding encoding) {
  static const bool jis_pairs_of_two = !has_single_byte_entry(jis_x0208_table(), 94 * 94);
  return encoding == LogEncoding::iso2022jp && jis_pairs_of_two;
}
