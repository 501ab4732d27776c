// The map of shrinks: the bytes of a log by which the characters' cp932
// form is shorter than their own, one bit each, so that the index pass
// tells a line that fits into a read from its bytes and the map alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/log_encoding.h"

// A map of the bytes of `length` bytes of a log (with at least 64 bytes
// after them that may be read: zeros, say) by which the characters' cp932
// form is shorter: one bit for each byte of `words` words of 64 bits
// (enough for `length`).  A stretch of whole characters is at most as long
// in cp932 as its bytes less the bits set in it, so a line whose bytes
// less its bits fit into a read is one read.  The bits: a three-byte UTF-8
// character of a lead byte that any continuation bytes follow (E1h-ECh,
// EEh, EFh) one; an ASCII unit of UTF-16 one; the three bytes of an
// ISO-2022-JP designation and SO and SI.  None for cp932 and EUC-JP, whose
// lines are as long in cp932 as in their bytes but for half-width kana
// and JIS X 0212 (see cp932_shrinks_mapped).  The text starts at a
// character (in UTF-16 at a unit).  With AVX2 the reader makes this map
// in its own pass over the block, and for UTF-16 with SSE2 too: this is
// the map of the other mappings.
void map_cp932_shrinks(LogEncoding encoding, const char* text, std::size_t length, std::uint64_t* words);
// Whether map_cp932_shrinks maps any for the encoding.
constexpr bool cp932_shrinks_mapped(LogEncoding encoding) {
  return encoding == LogEncoding::utf8 || encoding == LogEncoding::iso2022jp || is_utf16(encoding);
}
