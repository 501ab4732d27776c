// How long a line of a log is in its cp932 form, told from its bytes in
// the log's encoding without converting them: the index pass must know
// where a long line is cut into reads, and most lines of a UTF-8 log are
// longer in their own bytes than the 87 of a read while their cp932 form
// is not.  And the decoder's state after a stretch of an ISO-2022-JP log
// that was passed over, from its escape sequences alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/log_encoding.h"

// The whole characters at the start of `line` whose cp932 form is at most
// `limit` bytes, as decode_log_step takes them from `state` when a byte
// that continues no sequence or the end of the data follows `line`: their
// bytes (a BOM at the file's start among them) and their cp932 length,
// and the bytes and cp932 length of the character after them (0 at the
// line's end).  With a limit past the line's length, its cp932 length.
struct Cp932Prefix {
  std::size_t bytes;
  std::size_t length;
  std::size_t next_bytes = 0;
  std::size_t next_length = 0;
  bool operator==(const Cp932Prefix&) const = default;
};
Cp932Prefix cp932_prefix(LogEncoding encoding, const LogDecoderState& state, std::string_view line, std::size_t limit);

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
// character (in UTF-16 at a unit).
// `avx2`: with the AVX2 instructions, which the caller has found the
// processor to have (the reader's choice of mapping).
void map_cp932_shrinks(LogEncoding encoding, const char* text, std::size_t length, std::uint64_t* words,
                       bool avx2 = false);
// Whether map_cp932_shrinks maps any for the encoding.
constexpr bool cp932_shrinks_mapped(LogEncoding encoding) {
  return encoding == LogEncoding::utf8 || encoding == LogEncoding::iso2022jp || is_utf16(encoding);
}

// The state of an ISO-2022-JP decoder after `bytes`, which begin and end
// at a step's boundary (a line's end does), taken from `state`: the mode of
// the last designation in them, and the last SO or SI when `shifts` says
// that they may hold one.
LogDecoderState jis_state_after(LogDecoderState state, std::string_view bytes, bool shifts);

// The same for text[from, to) of a block that `shrinks` maps (see
// map_cp932_shrinks), told from the last shift and the last designation on
// the map: `state` becomes the state after it.
void advance_jis_state_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                                  LogDecoderState& state, bool shifts);

// Whether `bytes` hold an SO or an SI.
bool holds_jis_shifts(std::string_view bytes);
