// The reads of a log held in UTF-8, EUC-JP or ISO-2022-JP (see the top of
// log_reader.h): the block holds the file's bytes; a read is taken on the
// map when the line's own bytes fit into one, measured when its cp932 form
// does, and converted step by step otherwise.
#include <algorithm>
#include <bit>
#include <cstring>

#include "text/log_line_length.h"
#include "text/log_prefix_on_map.h"
#include "log/log_reader.h"

namespace {

// The bytes looked at from a read's start: far more than the longest
// sequence of 88 cp932 bytes, a few escape sequences between them included
// (less when the block is small, as the fuzz target builds it).
constexpr std::size_t read_window = std::min<std::size_t>(1024, LogReader::block_size - LogReader::read_limit - 1);

// How long a read of the cp932 log is that begins with `text` (88 bytes,
// fewer where a line feed or the end of the data comes first), as read_raw
// cuts it: up to and including a line feed within 87 bytes, or within 88
// after a CR; else 87 bytes; fewer bytes without a line feed end the data.
struct ReadLength {
  std::size_t length;
  bool cr_lf;
  bool data_ends;
};

ReadLength cp932_read_length(std::string_view text) {
  std::size_t examined = std::min(text.size(), LogReader::read_limit + 1);
  std::size_t at = text.substr(0, examined).find('\n');
  if (at != std::string_view::npos) {
    if (at > 0 && text[at - 1] == '\r') return {at + 1, true, false};
    return {std::min(at + 1, LogReader::read_limit), false, false};
  }
  if (text.size() >= LogReader::read_limit) return {LogReader::read_limit, false, false};
  return {text.size(), false, true};
}

// Whether a line, which ends in a line feed, ends in CR LF: the bytes 0Dh
// 0Ah, or in UTF-16 the units.
bool ends_in_cr_lf(LogEncoding encoding, std::string_view line) {
  if (!is_utf16(encoding)) return line.ends_with("\r\n");
  return line.ends_with(encoding == LogEncoding::utf16le ? std::string_view("\r\0\n\0", 4) : std::string_view("\0\r\0\n", 4));
}

}  // namespace

bool LogReader::line_ends_in_cr_lf(std::size_t from, std::size_t end) const {
  if (encoding_ == LogEncoding::iso2022jp) return jis_line_ends_in_cr_lf(from, end);
  return ends_in_cr_lf(encoding_, {block_ + from, end - from});
}

void LogReader::pass_over(std::size_t from, std::size_t to, LogDecoderState& state) const {
  if (from >= to) return;
  state.at_file_start = false;
  if (encoding_ == LogEncoding::iso2022jp) advance_jis_state_by_shrinks(block_, shrinks_, from, to, state, block_has_shifts_);
}

std::string_view LogReader::decode_range(std::size_t from, std::size_t to, LogDecoderState state, std::size_t skip) {
  std::string_view bytes{block_ + from, to - from};
  std::size_t used = 0, produced = 0;
  if (skip > 0 && !bytes.empty()) {
    // The rest of a character the read before took the first bytes of.
    char character[log_decoder_max_output];
    LogDecodeStep step = decode_log_step(encoding_, state, bytes, true, character);
    used = step.consumed;
    if (step.produced > skip) {
      produced = step.produced - skip;
      std::memcpy(decoded_, character + skip, produced);
    }
  }
  LogDecodeStep rest = decode_log_block(encoding_, state, bytes.substr(used), true, decoded_ + produced,
                                        sizeof decoded_ - produced);
  decoded_length_ = produced + rest.produced;
  decoded_length_ -= std::min<std::size_t>(last_left_, decoded_length_);
  last_decoded_ = true;
  return {decoded_, decoded_length_};
}

bool LogReader::take_measured_read() {
  if (!is_open()) return false;
  fill(read_window);
  std::size_t window = std::min(block_length_ - next_, read_window);
  std::size_t line_feed = line_feed_before(next_, next_ + window);
  if (line_feed == next_ + window) return false;
  std::size_t end = line_feed + 1;
  std::string_view line{block_ + next_, end - next_};
  // The cp932 log takes such a line whole: up to 87 bytes, or 88 that end
  // in CR LF; a longer one is cut at its 87th byte.  (The bytes taken
  // before are left out of both.)
  const std::size_t whole_limit = read_limit + (line_ends_in_cr_lf(next_, end) ? 1 : 0);
  // Measured on the map (but where the walk has just found that the map
  // cannot tell it), else character by character.
  Cp932Prefix within{};
  const std::size_t limit = read_limit + next_skip_;
  LogDecoderState after_within{};
  const bool map_tried = map_declined_at_ == block_start_ + static_cast<std::int64_t>(next_);
  const bool on_map = !map_tried && measure_on_map(next_, next_, end, limit, within, after_within);
  const bool state_after_within = on_map && encoding_ == LogEncoding::iso2022jp;
  if (!on_map) within = cp932_prefix(encoding_, next_state_, line, limit);
  // The characters up to one byte past a read: those within it and the next.
  Cp932Prefix beyond = within;
  if (beyond.length + beyond.next_length <= read_limit + 1 + next_skip_) {
    beyond.bytes += beyond.next_bytes;
    beyond.length += beyond.next_length;
  }
  std::size_t taken = within.bytes;
  std::size_t left = 0;  // cp932 bytes of the read's last character left to the next read
  if (within.bytes == line.size() || (whole_limit > read_limit && beyond.bytes == line.size())) {
    taken = line.size();
  } else if (within.length < read_limit + next_skip_) {
    left = beyond.length - (read_limit + next_skip_);
  }
  last_start_ = next_;
  last_end_ = next_ + (left > 0 ? beyond.bytes : taken);
  last_state_ = next_state_;
  last_skip_ = next_skip_;
  last_left_ = static_cast<std::uint8_t>(left);
  last_decoded_ = false;
  if (state_after_within && taken == within.bytes) {
    next_state_ = after_within;  // the measure found it
  } else {
    pass_over(next_, next_ + taken, next_state_);
  }
  next_skip_ = static_cast<std::uint8_t>(left > 0 ? beyond.length - within.length - left : 0);
  next_ += taken;
  if (taken == line.size()) next_skip_ = 0;
  return true;
}

// The steps of one read of a log in another encoding, each with its place,
// to find where the read ends in the file.
struct LogReader::ReadSteps {
  struct Step {
    std::size_t at;        // in the block
    std::size_t produced;  // cp932 bytes of the read before it
    std::size_t left_out;  // its first bytes, taken by the read before
    LogDecoderState state;
  };
  Step steps[read_limit + 2];
  std::size_t count = 0;
  std::size_t produced = 0;  // cp932 bytes in decoded_
  std::size_t position = 0;  // in the block, after the last step
  LogDecoderState state{};
};

std::string_view LogReader::read_decoded(bool& cr_lf) {
  cr_lf = false;
  last_decoded_ = true;
  last_left_ = 0;
  decoded_length_ = 0;
  ReadSteps read;
  fill(read_window);
  // A read that more bytes than the block holds would tell starts again
  // with the block filled anew from it (a log of nothing but escape
  // sequences for a whole block is read as far as the block reaches).
  while (!decode_read_steps(read) && (next_ > 0 || block_length_ < block_size)) {
    fill(std::min(block_size, block_length_ - next_ + read_window));
  }
  // The read as the cp932 log's read would be.
  ReadLength length = cp932_read_length({decoded_, read.produced});
  cr_lf = length.cr_lf;
  if (length.data_ends) at_end_ = true;
  end_read_at(read, length.length);
  return {decoded_, length.length};
}

bool LogReader::decode_read_steps(ReadSteps& read) {
  read.position = next_;
  read.state = next_state_;
  read.count = 0;
  read.produced = 0;
  std::size_t skip = next_skip_;
  bool line_feed = false;
  // The first bytes of a long line in one piece: the read ends further on.
  if (skip == 0) {
    LogDecoderState after = read.state;
    LogDecodeStep bulk = decode_log_block(encoding_, after, {block_ + read.position, block_length_ - read.position},
                                          end_in_block_, decoded_, read_limit - 8);
    if (bulk.produced > 0 && !std::memchr(decoded_, '\n', bulk.produced)) {
      read.produced = bulk.produced;
      read.position += bulk.consumed;
      read.state = after;
    }
  }
  // Enough cp932 bytes to tell the read: 88, or a line feed, or the end.
  while (read.produced <= read_limit && !line_feed) {
    char character[log_decoder_max_output];
    LogDecoderState before = read.state;
    LogDecodeStep step = decode_log_step(encoding_, read.state, {block_ + read.position, block_length_ - read.position},
                                         end_in_block_, character);
    if (step.consumed == 0) {
      if (end_in_block_) return true;
      if (read.produced == 0 || next_ != 0 || block_length_ != block_size) return false;
      // More escape sequences and shifts between the read's characters
      // than a block holds: the bytes taken so far go, and the read goes
      // on in the block filled anew behind them.  (Its steps before are
      // never where it ends: that is at its 87th byte or later.)
      for (std::size_t k = 0; k < read.count; ++k) {
        read.steps[k].at = read.steps[k].at >= read.position ? read.steps[k].at - read.position : 0;
      }
      next_ = read.position;
      fill(block_size);
      read.position = 0;
      continue;
    }
    std::size_t left_out = 0;
    if (skip > 0 && step.produced > 0) {
      left_out = std::min(skip, step.produced);
      skip = 0;
    }
    if (step.produced > left_out) {
      read.steps[read.count++] = {read.position, read.produced, left_out, before};
      std::size_t count = step.produced - left_out;
      std::memcpy(decoded_ + read.produced, character + left_out, count);
      read.produced += count;
      line_feed = character[step.produced - 1] == '\n';
    } else if (read.produced == 0) {
      // Nothing of the read yet: the place after escape sequences alone
      // is as good a start.
      next_ = read.position + step.consumed;
      next_state_ = read.state;
    }
    read.position += step.consumed;
  }
  return true;
}

void LogReader::end_read_at(const ReadSteps& read, std::size_t length) {
  // Where the read ends in the file: after the step that gave its last
  // byte, or at the step whose character it cuts, with the bytes taken
  // noted.
  std::size_t start = next_;
  std::size_t end_at = read.position;
  LogDecoderState end_state = read.state;
  std::uint8_t end_skip = 0;
  for (std::size_t k = 0; k < read.count; ++k) {
    std::size_t after = k + 1 < read.count ? read.steps[k + 1].produced : read.produced;
    if (after < length) continue;
    if (after == length) {
      if (k + 1 < read.count) {
        end_at = read.steps[k + 1].at;
        end_state = read.steps[k + 1].state;
      }
    } else {
      end_at = read.steps[k].at;
      end_state = read.steps[k].state;
      end_skip = static_cast<std::uint8_t>(read.steps[k].left_out + (length - read.steps[k].produced));
    }
    break;
  }
  if (length == 0) {
    end_at = start;
    end_state = next_state_;
  }
  last_start_ = start;
  last_end_ = end_at;
  next_ = end_at;
  next_state_ = end_state;
  next_skip_ = end_skip;
  decoded_length_ = length;
}

void LogReader::passed_mapped_reads(std::size_t run_start, bool marked) {
  // The reads passed over end at line feeds, or at cuts that the walk
  // made, which then left the skips as they are after them.
  LogDecoderState state = next_state_;
  if (marked) {
    pass_over(run_start, last_start_, state);
    last_state_ = state;
    pass_over(last_start_, next_, state);
  } else {
    pass_over(run_start, next_, state);
  }
  next_state_ = state;
  last_left_ = 0;
  last_decoded_ = false;
}

bool LogReader::measure_on_map(std::size_t state_at, std::size_t from, std::size_t to, std::size_t limit,
                               Cp932Prefix& within, LogDecoderState& after) const {
  // A UTF-8 or UTF-16 line of common characters and an ISO-2022-JP line
  // are measured on the map of shrinks (but for a BOM the file starts
  // with), an EUC-JP line of JIS X 0208 by its bytes' places.
  if (!prefix_on_map_) return false;
  auto at_bom = [&] {
    return next_state_.at_file_start && std::string_view{block_ + from, to - from}.starts_with(log_encoding_bom(encoding_));
  };
  switch (encoding_) {
    case LogEncoding::utf8:
      return !at_bom() && utf8_prefix_by_shrinks(block_, shrinks_, from, to, limit, within);
    case LogEncoding::utf16le:
    case LogEncoding::utf16be:
      return !at_bom() &&
             utf16_prefix_by_shrinks(encoding_ == LogEncoding::utf16be, block_, shrinks_, from, to, limit, within);
    case LogEncoding::iso2022jp:
      return jis_prefix_by_shrinks(block_, shrinks_, from, to, limit, next_state_, block_has_shifts_, within, after,
                                   state_at);
    case LogEncoding::euc_jp:
      return euc_jp_prefix_by_bytes(block_, from, to, limit, within);
    default:
      return false;
  }
}

bool LogReader::cut_read_on_map(std::size_t run_start, std::size_t from, std::size_t word, std::size_t& cut,
                                std::size_t& skip) {
  // The text looked at ends past the byte past the read, in the data.
  const std::size_t to = (word + 2) * 64;
  cut_declined_at_ = block_start_ + static_cast<std::int64_t>(from);  // until the cut is made
  Cp932Prefix within{};
  LogDecoderState after{};
  if (!measure_on_map(run_start, from, to, read_limit, within, after)) {
    map_declined_at_ = block_start_ + static_cast<std::int64_t>(from);
    return false;
  }
  // As take_measured_read takes it: the read ends before the character
  // of the byte past it, of one or two cp932 bytes, or takes that
  // character when its first cp932 byte is the read's last.  Not so where
  // the line ends before that character or it is longer.
  const std::size_t with_next = within.length + within.next_length;
  if (within.bytes == to - from || with_next <= read_limit || with_next > read_limit + 2 ||
      within.length + 1 < read_limit) {
    return false;
  }
  const std::size_t at = from + within.bytes;
  // The character's few bytes, on the map word or the next.
  const std::uint64_t feeds_there = line_feeds_[at / 64] >> (at % 64) | (line_feeds_[at / 64 + 1] << 1) << (63 - at % 64);
  if ((feeds_there & ((std::uint64_t{1} << within.next_bytes) - 1)) != 0) return false;
  skip = read_limit - within.length;
  if (marked_between(from, skip > 0 ? at + within.next_bytes : at)) return false;
  cut = at;
  cut_declined_at_ = -1;
  return true;
}
