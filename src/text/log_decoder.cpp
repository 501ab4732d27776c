// The log decoders' entry points: the start of the file (a UTF-8 BOM), then
// the chosen encoding's step or block loop.
#include <algorithm>
#include <cstring>

#include "text/log_decoder_steps.h"
#include "text/log_encoding.h"

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

enum class FileStart { bom, wait, text };

// What the bytes at the start of the file are: a UTF-8 log's BOM, the start
// of one that more bytes will tell, or text.
FileStart file_start(LogEncoding encoding, std::string_view input, bool final) {
  if (encoding != LogEncoding::utf8) return FileStart::text;
  if (input.starts_with(utf8_bom)) return FileStart::bom;
  if (!final && input.size() < utf8_bom.size() && utf8_bom.starts_with(input)) return FileStart::wait;
  return FileStart::text;
}

const unsigned char* bytes_of(std::string_view input) { return reinterpret_cast<const unsigned char*>(input.data()); }

}  // namespace

LogDecodeStep decode_log_step(LogEncoding encoding, LogDecoderState& state, std::string_view input, bool final,
                              char* output) {
  if (input.empty()) return {};
  if (state.at_file_start) {
    FileStart start = file_start(encoding, input, final);
    if (start == FileStart::wait) return {};
    state.at_file_start = false;
    if (start == FileStart::bom) return {utf8_bom.size(), 0};
  }
  const unsigned char* bytes = bytes_of(input);
  switch (encoding) {
    case LogEncoding::utf8: return utf8_decode_step(bytes, input.size(), final, output);
    case LogEncoding::euc_jp: return euc_jp_decode_step(bytes, input.size(), final, output);
    case LogEncoding::iso2022jp: return iso2022jp_decode_step(state, bytes, input.size(), final, output);
    default: return pass_byte(bytes[0], output);
  }
}

LogDecodeStep decode_log_block(LogEncoding encoding, LogDecoderState& state, std::string_view input, bool final,
                               char* output, std::size_t capacity) {
  std::size_t skipped = 0;
  if (state.at_file_start && !input.empty()) {
    FileStart start = file_start(encoding, input, final);
    if (start == FileStart::wait) return {};
    state.at_file_start = false;
    if (start == FileStart::bom) skipped = utf8_bom.size();
  }
  const unsigned char* bytes = bytes_of(input) + skipped;
  std::size_t size = input.size() - skipped;
  LogDecodeStep block;
  switch (encoding) {
    case LogEncoding::utf8: block = utf8_decode_block(bytes, size, final, output, capacity); break;
    case LogEncoding::euc_jp: block = euc_jp_decode_block(bytes, size, final, output, capacity); break;
    case LogEncoding::iso2022jp: block = iso2022jp_decode_block(state, bytes, size, final, output, capacity); break;
    default:
      block.consumed = block.produced = std::min(size, capacity);
      if (block.consumed != 0) std::memcpy(output, bytes, block.consumed);
      break;
  }
  block.consumed += skipped;
  return block;
}
