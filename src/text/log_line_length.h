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

// The state of an ISO-2022-JP decoder after `bytes`, which begin and end
// at a step's boundary (a line's end does), taken from `state`: the mode of
// the last designation in them, and the last SO or SI when `shifts` says
// that they may hold one.
LogDecoderState jis_state_after(LogDecoderState state, std::string_view bytes, bool shifts);

// Whether `bytes` hold an SO or an SI.
bool holds_jis_shifts(std::string_view bytes);
