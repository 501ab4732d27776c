// Vector steps over 16 and 32 bytes that the log's block map, the map of
// shrinks and the cp932 measures share (SSE2 where the target has it; AVX2
// where the callers have found the processor to have it).
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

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

#if defined(__x86_64__) || defined(__i386__)
// The top bit of each of the 32 bytes, one bit each.
__attribute__((target("avx2"))) inline std::uint64_t mask_256(__m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

__attribute__((target("avx2"))) inline __m256i load_256(const unsigned char* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}
__attribute__((target("avx2"))) inline __m256i equal_256(__m256i bytes, unsigned char value) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(value)));
}
// bytes_within, 32 at a time.
__attribute__((target("avx2"))) inline __m256i within_256(__m256i bytes, unsigned char low, unsigned char high) {
  __m256i moved = _mm256_add_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0x80 + (high - low) + 1)), moved);
}

// Each UTF-16BE unit's two bytes swapped by one shuffle, into the
// processor's order.
__attribute__((target("avx2"))) inline __m256i swap_unit_bytes_256(__m256i units) {
  const __m256i swapped = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,  //
                                           1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  return _mm256_shuffle_epi8(units, swapped);
}
#endif
