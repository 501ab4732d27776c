/*
 * Turns a stretch of a log file into a cp932 block and maps a byte of that block back to its place
 * in the file. decode_block slides the kept file bytes to the starting offset, then decodes step
 * by step, leaving checkpoints of offset and decoder state. position_at picks one of those
 * checkpoints and decodes again from there, so it answers only for the block decoded last. start
 * must come first, since it allocates the two buffers and forgets the previous log.
 */
#include "viewer/decoded_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/file_access.h"

namespace {

// Positions keep 32-bit offsets: the data ends where one could no longer
// name the place.
constexpr std::int64_t offset_limit = INT32_MAX;

}  // namespace

// The descriptor stays open; closing it is left to whoever passed it to start.
DecodedLog::~DecodedLog() {
  delete[] raw_;
  delete[] checkpoints_;
}

void DecodedLog::start(int descriptor, LogEncoding encoding) {
  descriptor_ = descriptor;
  encoding_ = encoding;
  if (!raw_) {
    raw_ = new char[raw_capacity];
    checkpoints_ = new Checkpoint[checkpoint_limit];
  }
  // The buffers are reused from log to log, so without this reset bytes of the previous file could
  // be served for the new one.
  raw_start_ = 0;
  raw_length_ = 0;
  raw_at_end_ = false;
  checkpoint_count_ = 0;
}

// Makes one successful read, which may be short. False also comes back from a full buffer, with
// raw_at_end_ still unset, so callers that need to go on check for that first.
bool DecodedLog::read_more() {
  while (!raw_at_end_ && raw_length_ < raw_capacity) {
    std::int64_t offset = raw_start_ + static_cast<std::int64_t>(raw_length_);
    std::size_t room = raw_capacity - raw_length_;
    room = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(room), offset_limit - offset));
    if (room == 0) {
      raw_at_end_ = true;
      return false;
    }
    long long got = file_read_at(descriptor_, raw_ + raw_length_, room, offset);
    // An interrupted read is retried; otherwise it would pass for the end of the data.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // The end of the file; a failing read ends the data just the same.
      raw_at_end_ = true;
      return false;
    }
    raw_length_ += static_cast<std::size_t>(got);
    return true;
  }
  return false;
}

// With raw_start_ 1000, 5000 bytes held and offset 3000, the last 3000 bytes move to the front.
// The end flag stays valid then, because the tail is the same; after a jump elsewhere it must be
// cleared.
void DecodedLog::keep_from(std::int64_t offset) {
  std::int64_t raw_end = raw_start_ + static_cast<std::int64_t>(raw_length_);
  if (offset >= raw_start_ && offset <= raw_end) {
    auto from = static_cast<std::size_t>(offset - raw_start_);
    std::memmove(raw_, raw_ + from, raw_length_ - from);
    raw_length_ -= from;
  } else {
    raw_length_ = 0;
    raw_at_end_ = false;
  }
  raw_start_ = offset;
  while (read_more()) {
  }
}

// The view points into raw_ or scratch_, so it holds only until either buffer is next refilled.
std::string_view DecodedLog::bytes_at(std::int64_t offset, std::size_t wanted, bool& final) {
  std::int64_t raw_end = raw_start_ + static_cast<std::int64_t>(raw_length_);
  if (offset >= raw_start_ && offset <= raw_end) {
    auto from = static_cast<std::size_t>(offset - raw_start_);
    std::size_t length = std::min(wanted, raw_length_ - from);
    final = raw_at_end_ && from + length == raw_length_;
    // A short stretch is accepted only at the end of the data.
    if (final || length == wanted) return {raw_ + from, length};
  }
  // Not at hand (a stretch of the file that gave few bytes pushed it out of
  // the buffer): read again.
  std::size_t length = 0;
  wanted = std::min(wanted, sizeof scratch_);
  // The lower bound of 0 keeps an offset past the limit from becoming a huge unsigned size.
  wanted = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(wanted), std::max<std::int64_t>(offset_limit - offset, 0)));
  final = false;
  while (length < wanted) {
    long long got = file_read_at(descriptor_, scratch_ + length, wanted - length, offset + static_cast<std::int64_t>(length));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  if (length < wanted || offset + static_cast<std::int64_t>(length) >= offset_limit) final = true;
  return {scratch_, length};
}

void DecodedLog::note_checkpoint(std::size_t decoded, std::int64_t offset, LogDecoderState state) {
  // Of checkpoints at the same byte of the block only the last is ever
  // walked from.
  if (checkpoint_count_ > 0 && checkpoints_[checkpoint_count_ - 1].decoded == decoded) --checkpoint_count_;
  // There is no bounds check here: decode_block tests the count before each step that leads to a
  // call.
  checkpoints_[checkpoint_count_++] = {decoded, offset, state};
}

std::size_t DecodedLog::decode_block(LogPosition from, char* block, std::size_t capacity, bool& reaches_end) {
  reaches_end = false;
  checkpoint_count_ = 0;
  LogDecoderState state = from.state;
  state.at_file_start = from.offset == 0;
  std::int64_t offset = from.offset;
  std::size_t produced = 0;
  keep_from(offset);

  // A place inside a character: its bytes after the place come first.
  if (from.skip > 0) {
    bool final = false;
    std::string_view input = bytes_at(offset, sequence_room, final);
    char character[log_decoder_max_output];
    LogDecodeStep step = decode_log_step(encoding_, state, input, final, character);
    offset += static_cast<std::int64_t>(step.consumed);
    // If the character gives two bytes and skip is 1, only its second byte is copied, while offset
    // moves past the whole character.
    if (step.produced > from.skip) {
      produced = std::min(step.produced - from.skip, capacity);
      std::memcpy(block, character + from.skip, produced);
    }
  }
  note_checkpoint(produced, offset, state);

  // The next multiple of 256 strictly above produced: 0 gives 256, and 256 gives 512.
  std::size_t boundary = (produced / checkpoint_spacing + 1) * checkpoint_spacing;
  // Stops while a longest output still fits, so the block may come back a little short of
  // capacity.
  while (produced + log_decoder_max_output <= capacity && checkpoint_count_ < checkpoint_limit) {
    std::int64_t raw_end = raw_start_ + static_cast<std::int64_t>(raw_length_);
    if (raw_end - offset < static_cast<std::int64_t>(sequence_room) && !raw_at_end_) {
      // A full buffer gives up the bytes before offset to make room; position_at then reads those
      // again through scratch_.
      if (raw_length_ == raw_capacity) keep_from(offset);
      else read_more();
      raw_end = raw_start_ + static_cast<std::int64_t>(raw_length_);
    }
    if (offset >= raw_end && raw_at_end_) {
      reaches_end = true;
      break;
    }
    auto from_index = static_cast<std::size_t>(offset - raw_start_);
    std::size_t length = std::min(input_per_step, raw_length_ - from_index);
    bool final = raw_at_end_ && from_index + length == raw_length_;
    while (boundary - produced < log_decoder_max_output) boundary += checkpoint_spacing;
    // With produced at 255, the one byte left before 256 cannot take a two-byte character, so the
    // boundary has moved to 512 and room is at most 257.
    std::size_t room = std::min(boundary, capacity) - produced;
    LogDecodeStep step = decode_log_block(encoding_, state, {raw_ + from_index, length}, final, block + produced, room);
    if (step.consumed == 0 && step.produced == 0) {
      if (final) {
        reaches_end = true;
        break;
      }
      // The input ended inside a sequence: more bytes are needed.
      if (raw_length_ == raw_capacity) keep_from(offset);
      else if (!read_more()) continue;  // the end found: the next turn decodes it as final
      continue;
    }
    offset += static_cast<std::int64_t>(step.consumed);
    produced += step.produced;
    if (produced >= boundary) boundary += checkpoint_spacing;
    note_checkpoint(produced, offset, state);
  }
  // The loop may also have stopped on a full block or checkpoint table just where the data ends.
  if (!reaches_end) {
    std::int64_t raw_end = raw_start_ + static_cast<std::int64_t>(raw_length_);
    reaches_end = raw_at_end_ && offset >= raw_end;
  }
  return produced;
}

LogPosition DecodedLog::position_at(std::size_t index) {
  // The last checkpoint at or before the byte.
  const Checkpoint* first = checkpoints_;
  const Checkpoint* last = checkpoints_ + checkpoint_count_;
  // With checkpoints at 0, 256 and 512, index 300 finds 512, and decoding starts from the one
  // before, 256.
  const Checkpoint* after = std::upper_bound(first, last, index,
                                             [](std::size_t value, const Checkpoint& point) { return value < point.decoded; });
  if (after == first) return {};
  const Checkpoint& start = *(after - 1);
  LogDecoderState state = start.state;
  std::int64_t offset = start.offset;
  std::size_t produced = start.decoded;
  char output[input_per_step + sequence_room];
  bool final = false;
  // The extra sequence_room lets a sequence that starts at the end of the stretch be seen whole.
  std::string_view input = bytes_at(offset, input_per_step + sequence_room, final);
  std::size_t used = 0;
  // Whole characters up to a few bytes before the place, then one at a
  // time, so that the one the place lies in is found.
  if (index - produced > log_decoder_max_output) {
    LogDecodeStep run = decode_log_block(encoding_, state, input, final, output, index - produced);
    used = run.consumed;
    produced += run.produced;
  }
  while (true) {
    // The step changes state, but the returned position needs the state from before the character.
    LogDecoderState before = state;
    char character[log_decoder_max_output];
    LogDecodeStep step = decode_log_step(encoding_, state, input.substr(used), final, character);
    // A step that consumes nothing means the input is used up, as for an index equal to the
    // block's length at the end of the data. Otherwise, if a two-byte character fills bytes 300
    // and 301, index 301 gives that character's offset with skip 1, which decode_block resumes
    // from.
    if (step.consumed == 0 || produced + step.produced > index) {
      return {static_cast<std::int32_t>(offset + static_cast<std::int64_t>(used)),
              static_cast<std::uint8_t>(index - produced), before};
    }
    used += step.consumed;
    produced += step.produced;
  }
}
