// How long a line of a log is in its cp932 form, told from its bytes in
// the log's encoding without converting them: the index pass must know
// where a long line is cut into reads, and most lines of a UTF-8 log are
// longer in their own bytes than the 87 of a read while their cp932 form
// is not.  And the decoder's state after a stretch of an ISO-2022-JP log
// that was passed over, from its escape sequences alone.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/log_encoding.h"

// The number of cp932 bytes that decoding `line` from `state` gives, as
// decode_log_step gives them when a byte that continues no sequence (such
// as a line feed) or the end of the data follows `line`.  Counting stops
// once it passes `limit`: the result is then some number above `limit`.
std::size_t cp932_length(LogEncoding encoding, const LogDecoderState& state, std::string_view line,
                         std::size_t limit);

// A number the cp932 length of `line` is not above, found faster: for UTF-8
// the line's bytes less one for each character of three bytes that can only
// be one (every other character and byte gives at most as many cp932 bytes
// as it has); for the other encodings the length itself.
std::size_t cp932_length_bound(LogEncoding encoding, const LogDecoderState& state, std::string_view line);

// The state of an ISO-2022-JP decoder after `bytes`, which begin and end
// at a step's boundary (a line's end does), taken from `state`: the mode of
// the last designation in them, and the last SO or SI when `shifts` says
// that they may hold one.
LogDecoderState jis_state_after(LogDecoderState state, std::string_view bytes, bool shifts);

// Whether `bytes` hold an SO or an SI.
bool holds_jis_shifts(std::string_view bytes);
