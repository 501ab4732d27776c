// The encodings a capture log may be held in, and their conversion to the
// cp932 form the viewer works on.
//
// A log captured as cp932 is read as it is.  The same log converted to
// UTF-8 (with or without a BOM), to EUC-JP, or captured as ISO-2022-JP
// (JIS) is turned back into exactly the cp932 bytes it came from, wherever
// the conversion kept them apart:
//
// - UTF-8, and UTF-16 in either byte order, by the cp932 mapping, with the look-alikes other converters
//   produce (U+301C, U+2016, U+2212, U+00A2, U+00A3, U+00AC, U+2014,
//   U+00A6, and U+00A5 and U+203E for the backslash and the tilde) taken as
//   the cp932 character they stand for.  Where cp932 holds a character
//   twice (NEC row 13 and JIS row 2, the NEC-selected and the IBM
//   extensions) it comes back as the code the platform's conversion gives
//   for it, as it does from every converter.  Half-width kana are single
//   bytes again; a character beyond U+FFFF is 〓.  A UTF-16 unit is one
//   character, a surrogate pair one beyond U+FFFF; its BOM (FF FE for
//   little-endian, FE FF for big-endian) is no character.
// - EUC-JP as Microsoft's variant: a JIS X 0208 pair maps arithmetically to
//   its cp932 pair, NEC row 13 and the NEC-selected IBM extensions of rows
//   89-92 included.  The rows where that gives no cp932 character (85-88,
//   93, 94) hold user-defined characters as eucJP-ms has them, and 8Fh with
//   a JIS X 0212 pair is the IBM extension, symbol or user-defined
//   character that eucJP-ms (glibc's EUC-JP-MS) and glibc's EUC-JP write
//   there; 8Eh and a byte A1h-DFh is that half-width kana.  (eucJP-ms's
//   user-defined characters of rows 89-92 read as the NEC-selected IBM
//   extensions there.)
// - ISO-2022-JP: ESC $ B and ESC $ @ start double-byte text (pairs mapped as
//   EUC-JP's, less 80h), ESC ( B and ESC ( J single-byte text, ESC ( I (or
//   SO up to SI) half-width kana.  Any other ESC passes through as a byte,
//   as do control bytes, in every mode and without changing it.  (SO, SI
//   and those escape sequences in the text a log was converted from are
//   read as shifts: converters pass them as they are.)
//
// A character that cp932 lacks becomes 〓 (81 AC); a byte that starts no
// valid sequence of the log's encoding becomes one '?' (a sequence cut off
// by the end of the data gives one '?' per byte); in UTF-16 an unpaired
// surrogate is two, one for each byte of its unit, and a last byte that
// the end of the data leaves alone is one.  Outside cp932, bytes
// below 80h that are no part of a sequence pass unchanged (CR, LF, 1Ah,
// the ESC of screen control sequences); in UTF-16 the units below 80h are
// those bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum class LogEncoding : std::uint8_t { cp932, utf8, euc_jp, iso2022jp, utf16le, utf16be };

constexpr bool is_utf16(LogEncoding encoding) {
  return encoding == LogEncoding::utf16le || encoding == LogEncoding::utf16be;
}

// What the user asked for: one encoding, or to tell it from the log, or
// (`bom_decides`, with `forced` UTF-16LE) UTF-16 in the byte order its BOM
// tells, little-endian without one.
struct LogEncodingChoice {
  bool detect = true;
  LogEncoding forced = LogEncoding::cp932;
  bool bom_decides = false;
};

// `auto`, `cp932`, `utf-8`, `euc-jp`, `iso-2022-jp`, `utf-16`, `utf-16le`
// or `utf-16be`, in any case; nothing for another name.
std::optional<LogEncodingChoice> log_encoding_choice_named(std::string_view name);
// The name as the option takes it ("utf-8" for LogEncoding::utf8, ...).
std::string_view log_encoding_name(LogEncoding encoding);

// The BOM a log in the encoding may begin with, which is no character of
// it; empty for the encodings that have none.
std::string_view log_encoding_bom(LogEncoding encoding);

// How many bytes at the start of a log detect_log_encoding looks at.
constexpr std::size_t log_encoding_sample_size = 64 * 1024;

// Tells the encoding from the first bytes of a log (at most
// log_encoding_sample_size; the sample may end inside a character, which
// counts as valid).  In order:
// - a UTF-8 BOM: UTF-8; a UTF-16 BOM: UTF-16 in its byte order (UTF-16
//   without one is not told);
// - 7-bit text that designates JIS X 0208 or half-width kana somewhere
//   (ESC $ B, ESC $ @, ESC ( I): ISO-2022-JP;
// - well-formed UTF-8 with a multi-byte character, when one of three or
//   four bytes is there (every kana and kanji is) or the text is not
//   valid cp932: UTF-8;
// - valid EUC-JP with a multi-byte character (no byte 80h-A0h except the
//   8Eh and 8Fh leads, which rules out cp932's kana, punctuation and level
//   1 kanji), when a byte from E0h on is part of it (cp932 text that is
//   also valid EUC-JP is half-width kana, below E0h) or the text is not
//   valid cp932: EUC-JP;
// - else cp932, which wins wherever nothing is certain: ASCII alone,
//   half-width kana alone, a pair like B4h C1h that is both 漢 and ｴﾁ.
LogEncoding detect_log_encoding(std::string_view sample);

// The encoding a log is read in, for the user's choice and the log's first
// bytes.
LogEncoding chosen_log_encoding(LogEncodingChoice choice, std::string_view sample);

// Where a decoder stands between two characters.  Only ISO-2022-JP has a
// state of its own; it is kept with every log position so that a page read
// again shows the same characters.
struct LogDecoderState {
  enum class JisMode : std::uint8_t { ascii, roman, kanji, kana };
  JisMode jis_mode = JisMode::ascii;
  bool shifted_out = false;  // SO seen, SI not yet: half-width kana
  bool at_file_start = false;  // a BOM here is skipped
  friend bool operator==(const LogDecoderState&, const LogDecoderState&) = default;
};

// The longest cp932 text one step of a decoder gives (the decoders give
// two at most: a double-byte character, 〓, or one byte).
constexpr std::size_t log_decoder_max_output = 4;

// One step of a decoder at the start of `input`: one character, one escape
// sequence (no output, the state changes), or one invalid byte.  `output`
// gets at most log_decoder_max_output bytes.  When `input` ends inside a
// sequence that more bytes could complete and `final` is false, the step
// takes nothing (consumed 0): the caller brings more bytes.  At the file's
// start (`at_file_start`) a UTF-8 or UTF-16 log's BOM is one step without output; the
// first step that takes bytes clears the mark, whatever the encoding.
struct LogDecodeStep {
  std::size_t consumed = 0;
  std::size_t produced = 0;
};
LogDecodeStep decode_log_step(LogEncoding encoding, LogDecoderState& state, std::string_view input, bool final,
                              char* output);

// As many steps as fit: decodes from `input` into `output` (room for
// `capacity` bytes) until the input is used up, the next step might not
// fit (less than log_decoder_max_output bytes of room are left; plain
// bytes still fill it), or (not `final`) the input ends inside a sequence.
// Returns the bytes consumed and produced; the text is the same however the
// input is cut into blocks.  For cp932 the bytes are copied, one step per
// byte.
LogDecodeStep decode_log_block(LogEncoding encoding, LogDecoderState& state, std::string_view input, bool final,
                               char* output, std::size_t capacity);
