// A place in a capture log to which its reader can return: the file offset
// of the character it lies in, and for a log read through a decoder, how
// many of that character's cp932 bytes lie before it and the decoder's
// state there.  A cp932 log's positions are plain file offsets.
#pragma once

#include <cstdint>

#include "text/log_encoding.h"

struct LogPosition {
  std::int64_t offset = 0;
  std::uint8_t skip = 0;  // cp932 bytes of the character at `offset` before the place
  LogDecoderState state{};
  friend bool operator==(const LogPosition&, const LogPosition&) = default;
};
