// A capture log held in UTF-8, EUC-JP or ISO-2022-JP, as the log reader
// sees it: blocks of the log's cp932 form, and for every byte of such a
// block the position in the file to return to.
//
// A block is decoded from a position in one pass.  Every 256 cp932 bytes,
// and wherever 4 KB of the file gave less, the pass notes where it stands
// (a checkpoint); the position of a byte is found by decoding again from
// the checkpoint before it, which touches at most one such stretch.  The
// file's bytes behind the block are kept while they fit, so that this
// needs no further read but in a log that escape sequences alone fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/log_encoding.h"
#include "host/log_position.h"

class DecodedLog {
 public:
  DecodedLog() = default;
  ~DecodedLog();
  DecodedLog(const DecodedLog&) = delete;
  DecodedLog& operator=(const DecodedLog&) = delete;

  // The log to read from now on: an open descriptor, read from its start.
  void start(int descriptor, LogEncoding encoding);

  // Decodes the log from `from` into `block` (room for `capacity` bytes)
  // and returns the number of bytes.  `reaches_end` comes back true when
  // the data of the file ends within them.
  std::size_t decode_block(LogPosition from, char* block, std::size_t capacity, bool& reaches_end);

  // Where byte `index` of the block decoded last lies; `index` may be the
  // block's length.
  LogPosition position_at(std::size_t index);

 private:
  struct Checkpoint {
    std::size_t decoded;  // bytes of the block before it
    std::int64_t offset;  // its place in the file
    LogDecoderState state;
  };
  static constexpr std::size_t checkpoint_spacing = 256;    // cp932 bytes
  static constexpr std::size_t input_per_step = 4096;       // file bytes at most between checkpoints
  static constexpr std::size_t checkpoint_limit = 16384;
  static constexpr std::size_t sequence_room = 16;          // more than the longest sequence
  static constexpr std::size_t raw_capacity = 2 * (1 << 18) + 2 * input_per_step;

  // The file's bytes from `offset` on, as far as they are at hand (at most
  // `wanted`): from the kept bytes, else read into the scratch buffer.
  // `final` comes back true when they reach the end of the data.
  std::string_view bytes_at(std::int64_t offset, std::size_t wanted, bool& final);
  // Keeps the file's bytes from `offset` on at the start of the buffer and
  // reads on behind them as far as the buffer holds.
  void keep_from(std::int64_t offset);
  // Reads on behind the kept bytes; false when nothing more came.
  bool read_more();
  void note_checkpoint(std::size_t decoded, std::int64_t offset, LogDecoderState state);

  int descriptor_ = -1;
  LogEncoding encoding_ = LogEncoding::cp932;
  char* raw_ = nullptr;             // raw_capacity bytes
  std::int64_t raw_start_ = 0;      // file offset of raw_[0]
  std::size_t raw_length_ = 0;
  bool raw_at_end_ = false;         // the data ends after raw_length_ bytes
  Checkpoint* checkpoints_ = nullptr;  // checkpoint_limit entries
  std::size_t checkpoint_count_ = 0;
  char scratch_[input_per_step + sequence_room] = {};
};
