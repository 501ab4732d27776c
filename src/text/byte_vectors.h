// Vector steps over 32 bytes that the log's block map and the cp932
// measures share (AVX2; the callers choose them at run time).
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

// The top bit of each of the 32 bytes, one bit each.
__attribute__((target("avx2"))) inline std::uint64_t mask_256(__m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// Each UTF-16BE unit's two bytes swapped by one shuffle, into the
// processor's order.
__attribute__((target("avx2"))) inline __m256i swap_unit_bytes_256(__m256i units) {
  const __m256i swapped = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,  //
                                           1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  return _mm256_shuffle_epi8(units, swapped);
}
#endif
