// The cp932 prefix of a line (see log_line_length.h) told from the map of
// shrinks (log_shrink_map.h) or its bytes' places, without a step through
// its characters, where the characters it looks at let that be exact: the
// index pass cuts a long line into reads this way.  And the decoder's state
// after a stretch of an ISO-2022-JP block, from the map alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/log_encoding.h"
#include "text/log_line_length.h"

// Whether the processor and the conversion tables let the prefix of a
// line in `encoding` be told from its map or its bytes' places by the
// measures below: the caller asks once, and asks those only where this is
// true.
bool prefix_on_map_possible(LogEncoding encoding);

// The same prefix of a UTF-8 line that starts no file (no BOM to skip),
// told from the map of shrinks alone when every character it looks at is
// one whose cp932 length the map tells exactly: ASCII, one byte, and the
// three-byte characters of U+3000 to U+9FFF and of the full-width forms
// U+FF00 to U+FFBF, two, but for the half-width kana among them, one.
// The line is text[from, to) of a block that `shrinks` maps
// (map_cp932_shrinks, bit k of word k / 64 for text[k]).  False when
// some other character is looked at: cp932_prefix tells then.
bool utf8_prefix_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                            std::size_t limit, Cp932Prefix& prefix);
// The same for a UTF-16 line (`big_endian` or little) that starts no file:
// its units ASCII, one cp932 byte, or of U+3000 to U+9FFF and U+FF00 to
// U+FF60, two.  `from` is at a unit of the block; a line of a byte alone
// at its end is told by cp932_prefix.
bool utf16_prefix_by_shrinks(bool big_endian, const char* text, const std::uint64_t* shrinks, std::size_t from,
                             std::size_t to, std::size_t limit, Cp932Prefix& prefix);

// The same prefix of an ISO-2022-JP line, read from `state`, told from the
// map of shrinks: its bytes off the map are each one cp932 byte or half of
// a JIS X 0208 pair of two (when every pair is two, see
// jis_x0208_pairs_are_double), so the cut is at the byte past the limit
// among them, or before it where that byte ends a pair.  `shifts`: whether
// the text may hold SO or SI (as for jis_state_after).  `after` becomes the
// state after the prefix's bytes.  `state` may also be the state further
// back, at `state_at` (a step's boundary before `from`), which spares the
// caller telling the state at the line: it is told from the map only as
// far as the cut needs it.
bool jis_prefix_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                           std::size_t limit, const LogDecoderState& state, bool shifts, Cp932Prefix& prefix,
                           LogDecoderState& after, std::size_t state_at = SIZE_MAX);

// The same prefix of an EUC-JP line, text[from, to) of a block with at
// least 64 bytes after it that may be read, told from the bytes' places
// alone where it holds no 8Eh or 8Fh up to the byte past the limit: each
// byte is then one cp932 byte, a JIS X 0208 pair two for two (when every
// pair is two), so the cut is at the limit, or a byte before it where a
// pair stands across it.  False otherwise: cp932_prefix tells then.
bool euc_jp_prefix_by_bytes(const char* text, std::size_t from, std::size_t to, std::size_t limit, Cp932Prefix& prefix);

// The state after text[from, to) of an ISO-2022-JP block that `shrinks`
// maps (see map_cp932_shrinks), as jis_state_after tells it, told from the
// last shift and the last designation on the map: `state` becomes it.
void advance_jis_state_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                                  LogDecoderState& state, bool shifts);
