// The log decoders' entry points: the start of the file (a BOM), then
// the chosen encoding's step or block loop.
#include <algorithm>
#include <cstring>

#include "text/log_decoder_steps.h"
#include "text/log_encoding.h"

namespace {

// Decodes log bytes a single step at a time or as a block filling the output. Both ways first
// settle whether the input opens with a BOM, tracked by `at_file_start` in the caller's state,
// then hand the bytes to the chosen encoding's routine. Bytes not counted in `consumed` must be
// passed again, with the same state and more input or, for a block, more room.
enum class FileStart { bom, wait, text };

// What the bytes at the start of the file are: the log's BOM, the start of
// one that more bytes will tell, or text.
FileStart file_start(LogEncoding encoding, std::string_view input, bool final) {
  std::string_view bom = log_encoding_bom(encoding);
  if (bom.empty()) return FileStart::text;
  if (input.starts_with(bom)) return FileStart::bom;
  // With a three-byte BOM, its first two bytes alone wait for the third; when `final` is set none
  // can come, so they are text.
  if (!final && input.size() < bom.size() && bom.starts_with(input)) return FileStart::wait;
  return FileStart::text;
}

const unsigned char* bytes_of(std::string_view input) { return reinterpret_cast<const unsigned char*>(input.data()); }

}  // namespace

LogDecodeStep decode_log_step(LogEncoding encoding, LogDecoderState& state, std::string_view input, bool final,
                              char* output) {
  if (input.empty()) return {};
  if (state.at_file_start) {
    FileStart start = file_start(encoding, input, final);
    // The flag stays set here, so the next call tests the longer input from its start again.
    if (start == FileStart::wait) return {};
    state.at_file_start = false;
    // A BOM is a step of its own: bytes consumed, nothing produced.
    if (start == FileStart::bom) return {log_encoding_bom(encoding).size(), 0};
  }
  const unsigned char* bytes = bytes_of(input);
  switch (encoding) {
    case LogEncoding::utf8: return utf8_decode_step(bytes, input.size(), final, output);
    case LogEncoding::euc_jp: return euc_jp_decode_step(bytes, input.size(), final, output);
    case LogEncoding::iso2022jp: return iso2022jp_decode_step(state, bytes, input.size(), final, output);
    case LogEncoding::utf16le: return utf16_decode_step(false, bytes, input.size(), final, output);
    case LogEncoding::utf16be: return utf16_decode_step(true, bytes, input.size(), final, output);
    default: return pass_byte(bytes[0], output);
  }
}

LogDecodeStep decode_log_block(LogEncoding encoding, LogDecoderState& state, std::string_view input, bool final,
                               char* output, std::size_t capacity) {
  std::size_t skipped = 0;
  // Empty input decides nothing and must leave the flag set for the first real bytes.
  if (state.at_file_start && !input.empty()) {
    FileStart start = file_start(encoding, input, final);
    if (start == FileStart::wait) return {};
    state.at_file_start = false;
    if (start == FileStart::bom) skipped = log_encoding_bom(encoding).size();
  }
  // `skipped` is nonzero only when the input begins with the whole BOM, so the subtraction below
  // cannot wrap.
  const unsigned char* bytes = bytes_of(input) + skipped;
  std::size_t size = input.size() - skipped;
  LogDecodeStep block;
  switch (encoding) {
    case LogEncoding::utf8: block = utf8_decode_block(bytes, size, final, output, capacity); break;
    case LogEncoding::euc_jp: block = euc_jp_decode_block(bytes, size, final, output, capacity); break;
    case LogEncoding::iso2022jp: block = iso2022jp_decode_block(state, bytes, size, final, output, capacity); break;
    case LogEncoding::utf16le: block = utf16_decode_block(false, bytes, size, final, output, capacity); break;
    case LogEncoding::utf16be: block = utf16_decode_block(true, bytes, size, final, output, capacity); break;
    default:
      block.consumed = block.produced = std::min(size, capacity);
      // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
      if (block.consumed != 0) std::memcpy(output, bytes, block.consumed);
      break;
  }
  // The block loop counted from after the BOM. Even if it took nothing, the BOM must be reported,
  // since the cleared flag would let it be decoded as text next time.
  block.consumed += skipped;
  return block;
}
