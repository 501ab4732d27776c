/*
 * Builds a bitmap with one bit per byte of a log block, marking where the cp932 form comes out
 * shorter. The entry point rounds the length up to whole 64-byte words, has the encoding's mapper
 * fill each word, then clears the bits past the text. UTF-8 and ISO-2022-JP share a word builder
 * that takes its byte test as a template parameter, with a scalar form and an SSE2 form that must
 * agree; UTF-16 has its own loop. Nothing is kept between calls, and whole words are read even for
 * a short text, so the bytes after it must be readable.
 */
#include "text/log_shrink_map.h"

#include <algorithm>
#include <cstdint>

#include "text/byte_vectors.h"
#include "text/iso2022jp_bytes.h"
#include "text/utf8_encoding.h"

namespace {

// E0h and ED are left out because they narrow the range of their second byte (A0h up, 9Fh down),
// so two plain continuation tests would accept ill-formed sequences after them.
constexpr bool is_free_lead(unsigned char byte) { return (byte & 0xF0) == 0xE0 && byte != 0xE0 && byte != 0xED; }

// Each encoding's bits, by a test of a byte and the two after it: `at` in
// the plain form, `vector` 16 bytes at a time.
struct Utf8Shrinks {
  static bool at(const unsigned char* text) {
    return is_free_lead(text[0]) && is_utf8_continuation(text[1]) && is_utf8_continuation(text[2]);
  }
#if defined(__SSE2__)
  // Bit k of the result answers for `here[k]`; `next` and `after` are the same bytes loaded one
  // and two places on, so a character may cross a 16-byte boundary.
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
  // Bits stand at the escape byte alone; map_jis_shrinks widens each to the sequence's three
  // bytes.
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

// Reads bytes 0 to 65: the tests at bytes 62 and 63 look into the next word, and after the last
// word into the room behind the text.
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
  // What a designation begun in the word before still covers here. One at bit 63 gives bits 0 and
  // 1 (`>> 63` and `>> 62`), one at bit 62 only bit 0; without it those bytes would count towards
  // the line's cp932 length.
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
      // Only even places begin a unit. At an odd place the test pairs halves of two units:
      // little-endian 41 00 00 30 would also match at byte 1.
      bits |= static_cast<std::uint64_t>(mask_of(ascii) & 0x5555u) << (16 * part);
    }
#else
    // Index of the unit's high byte, so `1 - high` is that of its low byte.
    const std::size_t high = big_endian ? 0 : 1;
    for (std::size_t i = 0; i < 64; i += 2) {
      bool ascii = bytes[i + high] == 0 && bytes[i + 1 - high] < 0x80;
      bits |= static_cast<std::uint64_t>(ascii) << i;
    }
#endif
    map[word] = bits;
  }
}

// The map of each encoding.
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

void map_cp932_shrinks(LogEncoding encoding, const char* text, std::size_t length, std::uint64_t* words) {
  const std::size_t count = (length + 63) / 64;
  map_shrinks_of(encoding, reinterpret_cast<const unsigned char*>(text), count, words);
  // Nothing for the bytes after the text, nor for a UTF-16 text's last
  // byte alone.
  std::size_t mapped = is_utf16(encoding) ? length & ~std::size_t{1} : length;
  for (std::size_t word = mapped / 64; word < count; ++word) {
    std::size_t within = mapped > word * 64 ? mapped - word * 64 : 0;
    // For 100 bytes, word 1 keeps its low 36 bits. A UTF-16 text of 65 bytes maps 64, so word 1
    // becomes 0. The test for 64 keeps the shift below the word's width, where it would be
    // undefined.
    words[word] &= within >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << within) - 1;
  }
}
