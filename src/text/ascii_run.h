// Where a run of plain bytes ends, found 16 bytes at a time where the
// processor has SSE2 and 8 at a time elsewhere: the converters and the log
// decoders copy such runs whole.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The end of the ASCII bytes (below 80h) from `from` on, at most `limit`.
inline std::size_t ascii_run_end(const unsigned char* bytes, std::size_t from, std::size_t limit) {
  std::size_t run = from;
#if defined(__SSE2__)
  for (; run + 16 <= limit; run += 16) {
    auto high = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + run))));
    if (high != 0) return run + static_cast<std::size_t>(std::countr_zero(high));
  }
#endif
  for (std::uint64_t eight; run + 8 <= limit; run += 8) {
    std::memcpy(&eight, bytes + run, 8);
    if (eight & 0x8080808080808080u) break;
  }
  while (run < limit && bytes[run] < 0x80) ++run;
  return run;
}

// The end of the ASCII bytes from `from` on, at most `limit`, that are none
// of ESC (1Bh), SO (0Eh) and SI (0Fh): the bytes an ISO-2022-JP text in
// single-byte mode passes as they are.
inline std::size_t iso2022_plain_run_end(const unsigned char* bytes, std::size_t from, std::size_t limit) {
  std::size_t run = from;
#if defined(__SSE2__)
  const __m128i escape = _mm_set1_epi8(0x1B);
  const __m128i shift_low = _mm_set1_epi8(0x0E);
  for (; run + 16 <= limit; run += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + run));
    // SO and SI are the bytes whose value with the lowest bit cleared is
    // 0Eh; a byte from 80h on has its own high bit set.
    __m128i shifts = _mm_cmpeq_epi8(_mm_andnot_si128(_mm_set1_epi8(1), chunk), shift_low);
    __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, escape), shifts), chunk);
    auto found = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (found != 0) return run + static_cast<std::size_t>(std::countr_zero(found));
  }
#endif
  while (run < limit) {
    unsigned char byte = bytes[run];
    if (byte >= 0x80 || byte == 0x1B || (byte & 0xFE) == 0x0E) break;
    ++run;
  }
  return run;
}
