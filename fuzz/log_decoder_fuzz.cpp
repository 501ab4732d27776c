// The log decoders against any bytes, in every encoding, taken in any
// blocks and with any room for their output.
//
// The input's first bytes choose the set-up; the rest is the log:
//   byte 0   bits 0-1: the encoding (cp932, UTF-8, EUC-JP, ISO-2022-JP),
//            or with bit 4 set, bit 0 the byte order of UTF-16 (LE, BE);
//            bit 2: decoding starts at the file's start (a BOM is
//            skipped there)
//   byte 1   the length of each block the log is handed over in (1-256)
//   byte 2   the room for the output of each block (4-259 bytes)
//
// Properties: every block and every step is handed a buffer of exactly its
// size, so AddressSanitizer sees any read past it, and never consumes more
// than it is given nor produces more than its room (a step at most
// log_decoder_max_output bytes); a final block or step always takes
// something; the text is the same whether decoded in one pass, in blocks of
// any size with any room, or step by step, and so is the decoder's state
// at the end; the text is valid cp932 (every lead byte followed by a trail
// byte) at most twice as long as the log, and the log's control bytes come
// out unchanged and in order (ISO-2022-JP's ESC, SO and SI excepted, which
// choose its modes; in UTF-16 the control units); cp932 is copied as it is.
// Telling the encoding from the same bytes gives one of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "exact_copy.h"
#include "fuzz_check.h"
#include "text/cp932.h"
#include "text/log_encoding.h"

namespace {

constexpr std::size_t header_size = 3;

bool is_valid_cp932(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (!is_cp932_lead_byte(byte)) continue;
    if (i + 1 == text.size() || !is_cp932_trail_byte(static_cast<unsigned char>(text[i + 1]))) return false;
    ++i;
  }
  return true;
}

// The control bytes below 20h, those that choose ISO-2022-JP's modes left
// out; in a UTF-16 log, the units below 20h.
std::string control_bytes(std::string_view text, LogEncoding encoding) {
  std::string controls;
  if (is_utf16(encoding)) {
    std::size_t high = encoding == LogEncoding::utf16be ? 0 : 1;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      if (text[i + high] == 0 && static_cast<unsigned char>(text[i + 1 - high]) < 0x20) controls.push_back(text[i + 1 - high]);
    }
    return controls;
  }
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    bool mode_byte = byte == 0x1B || byte == 0x0E || byte == 0x0F;
    if (byte < 0x20 && !(encoding == LogEncoding::iso2022jp && mode_byte)) controls.push_back(c);
  }
  return controls;
}

std::string decode_in_blocks(LogEncoding encoding, LogDecoderState& state, std::string_view log,
                             std::size_t block_length, std::size_t room) {
  std::string text;
  std::unique_ptr<char[]> output(new char[room]);
  std::size_t position = 0;
  std::size_t held = 0;  // bytes handed over again after a block that stopped short
  while (position < log.size()) {
    std::size_t length = std::min(log.size() - position, std::max(block_length, held + 1));
    bool final = position + length == log.size();
    ExactCopy block(log.substr(position, length));
    LogDecodeStep taken = decode_log_block(encoding, state, block.view(), final, output.get(), room);
    FUZZ_CHECK(taken.consumed <= length);
    FUZZ_CHECK(taken.produced <= room);
    FUZZ_CHECK(!final || taken.consumed > 0);
    text.append(output.get(), taken.produced);
    position += taken.consumed;
    held = length - taken.consumed;
  }
  return text;
}

std::string decode_by_steps(LogEncoding encoding, LogDecoderState& state, std::string_view log) {
  std::string text;
  std::size_t position = 0;
  while (position < log.size()) {
    ExactCopy rest(log.substr(position));
    char output[log_decoder_max_output];
    LogDecodeStep step = decode_log_step(encoding, state, rest.view(), true, output);
    FUZZ_CHECK(step.consumed > 0 && step.consumed <= rest.size);
    FUZZ_CHECK(step.produced <= log_decoder_max_output);
    text.append(output, step.produced);
    position += step.consumed;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < header_size) return 0;
  auto encoding = (data[0] & 0x10) == 0 ? static_cast<LogEncoding>(data[0] & 3)
                  : (data[0] & 1) == 0   ? LogEncoding::utf16le
                                         : LogEncoding::utf16be;
  LogDecoderState start;
  start.at_file_start = (data[0] & 4) != 0;
  std::size_t block_length = 1 + data[1];
  std::size_t room = log_decoder_max_output + data[2];
  std::string_view log(reinterpret_cast<const char*>(data) + header_size, size - header_size);

  LogDecoderState whole_state = start;
  std::string whole = decode_in_blocks(encoding, whole_state, log, log.size() + 1, log.size() * 2 + 8);
  FUZZ_CHECK(whole.size() <= 2 * log.size());
  // The decoded text is bytes, whatever the log's units.
  LogEncoding text_encoding = is_utf16(encoding) ? LogEncoding::cp932 : encoding;
  FUZZ_CHECK(control_bytes(whole, text_encoding) == control_bytes(log, encoding));
  if (encoding == LogEncoding::cp932) {
    FUZZ_CHECK(whole == log);
  } else {
    FUZZ_CHECK(is_valid_cp932(whole));
  }

  LogDecoderState block_state = start;
  FUZZ_CHECK(decode_in_blocks(encoding, block_state, log, block_length, room) == whole);
  FUZZ_CHECK(block_state == whole_state);

  LogDecoderState step_state = start;
  FUZZ_CHECK(decode_by_steps(encoding, step_state, log) == whole);
  FUZZ_CHECK(step_state == whole_state);

  auto detected = static_cast<unsigned>(detect_log_encoding(ExactCopy(log).view()));
  FUZZ_CHECK(detected <= static_cast<unsigned>(LogEncoding::utf16be));
  return 0;
}
