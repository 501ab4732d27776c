// Telling a log's encoding from its first bytes.  Each reading is checked
// over the whole sample; a sequence that the sample's end cuts off counts
// as valid, since the sample may end inside a character.
#include <cstddef>

#include "text/cp932.h"
#include "text/iso2022jp_bytes.h"
#include "text/log_encoding.h"
#include "text/utf8_encoding.h"

namespace {

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// 7-bit text that designates JIS X 0208 (ESC $ B, ESC $ @) or half-width
// kana (ESC ( I) somewhere.
bool is_iso2022jp_text(std::string_view sample) {
  bool designated = false;
  const unsigned char* bytes = bytes_of(sample);
  for (std::size_t i = 0; i < sample.size(); ++i) {
    if (bytes[i] >= 0x80) return false;
    if (is_jis_designation(bytes + i, sample.size() - i)) {
      LogDecoderState::JisMode mode = designated_mode(bytes + i);
      designated |= mode == LogDecoderState::JisMode::kanji || mode == LogDecoderState::JisMode::kana;
    }
  }
  return designated;
}

struct Reading {
  bool valid = true;
  bool multi_byte = false;  // a character of more than one byte
  bool telling = false;     // something cp932 text would hardly hold, see below
};

// Well-formed UTF-8 throughout; telling when a character takes three or
// four bytes, the form every kana and kanji has.
Reading read_as_utf8(std::string_view sample) {
  Reading reading;
  const unsigned char* bytes = bytes_of(sample);
  std::size_t i = 0;
  while (i < sample.size()) {
    unsigned char first = bytes[i];
    if (first < 0x80) {
      ++i;
      continue;
    }
    int sequence = utf8_sequence_length(sample.substr(i));
    if (sequence == 0) return {false};
    // One cut off by the sample's end counts as well-formed; its lead byte
    // tells its length.
    std::size_t length = sequence > 0 ? static_cast<std::size_t>(sequence) : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    reading.multi_byte = true;
    if (length >= 3) reading.telling = true;
    i += length;
  }
  return reading;
}

// EUC-JP throughout: pairs of A1h-FEh, 8Eh with a kana byte, 8Fh with a
// pair.  Telling when a byte from E0h on is part of it: cp932 text that is
// also valid EUC-JP (no hiragana, katakana, punctuation or level 1 kanji,
// whose lead bytes 81h-9Fh EUC-JP never has) is half-width kana, which
// stay below E0h.
Reading read_as_euc_jp(std::string_view sample) {
  Reading reading;
  const unsigned char* bytes = bytes_of(sample);
  std::size_t i = 0;
  auto is_euc_byte = [](unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; };
  while (i < sample.size()) {
    unsigned char first = bytes[i];
    if (first < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    if (is_euc_byte(first)) {
      length = 2;
    } else if (first == 0x8E) {
      length = 2;
      if (i + 1 < sample.size() && bytes[i + 1] > 0xDF) return {false};
    } else if (first == 0x8F) {
      length = 3;
    } else {
      return {false};
    }
    for (std::size_t k = 0; k < length && i + k < sample.size(); ++k) {
      unsigned char byte = bytes[i + k];
      if (k > 0 && !is_euc_byte(byte)) return {false};
      if (byte >= 0xE0) reading.telling = true;
    }
    reading.multi_byte = true;
    i += length;
  }
  return reading;
}

// cp932 throughout: single bytes below 80h and A1h-DFh, lead and trail
// byte pairs.
bool is_valid_cp932(std::string_view sample) {
  const unsigned char* bytes = bytes_of(sample);
  std::size_t i = 0;
  while (i < sample.size()) {
    unsigned char byte = bytes[i];
    if (is_cp932_lead_byte(byte)) {
      if (i + 1 < sample.size() && !is_cp932_trail_byte(bytes[i + 1])) return false;
      i += 2;
    } else if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// A reading wins when it is valid and has a multi-byte character, and
// either is telling or the sample is not valid cp932.
bool is_certain(const Reading& reading, std::string_view sample) {
  return reading.valid && reading.multi_byte && (reading.telling || !is_valid_cp932(sample));
}

}  // namespace

LogEncoding detect_log_encoding(std::string_view sample) {
  sample = sample.substr(0, log_encoding_sample_size);
  for (LogEncoding encoding : {LogEncoding::utf8, LogEncoding::utf16le, LogEncoding::utf16be}) {
    if (sample.starts_with(log_encoding_bom(encoding))) return encoding;
  }
  if (is_iso2022jp_text(sample)) return LogEncoding::iso2022jp;
  if (is_certain(read_as_utf8(sample), sample)) return LogEncoding::utf8;
  if (is_certain(read_as_euc_jp(sample), sample)) return LogEncoding::euc_jp;
  return LogEncoding::cp932;
}

LogEncoding chosen_log_encoding(LogEncodingChoice choice, std::string_view sample) {
  if (choice.detect) return detect_log_encoding(sample);
  if (choice.bom_decides && sample.starts_with(log_encoding_bom(LogEncoding::utf16be))) return LogEncoding::utf16be;
  return choice.forced;
}
