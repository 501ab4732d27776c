#include "text/log_prefix_on_map.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "text/byte_vectors.h"
#include "text/iso2022jp_bytes.h"
#include "text/log_decoder_tables.h"
#include "text/utf8_encoding.h"

namespace {

// Where the `rank`-th set bit of `bits` (from 0) is; `bits` has more.
template <typename Count>
unsigned set_bit_of_rank(std::uint64_t bits, unsigned rank, Count count_bits) {
  for (unsigned byte = 0;; ++byte) {
    auto group = static_cast<unsigned>((bits >> (8 * byte)) & 0xFF);
    auto count = static_cast<unsigned>(count_bits(group));
    if (rank < count) {
      for (; rank > 0; --rank) group &= group - 1;
      return 8 * byte + static_cast<unsigned>(std::countr_zero(group));
    }
    rank -= count;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The same by the processor's bit deposit, where that is fast: not on the
// AMD processors before Zen 3, which take it step by step.
__attribute__((target("bmi,bmi2"), always_inline)) inline unsigned set_bit_of_rank_deposited(std::uint64_t bits,
                                                                                             unsigned rank) {
  return static_cast<unsigned>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << rank, bits)));
}

// Told once, as the program starts, so that a cut asks a constant (before
// that, false: the step by step way, as good a result).
const bool deposit_is_fast = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
}();

// The `rank`-th set bit of `bits`, the faster way of the two.
__attribute__((target("popcnt,bmi,bmi2"), always_inline)) inline unsigned bit_of_rank(std::uint64_t bits, unsigned rank) {
  auto count_bits = [](unsigned group) __attribute__((target("popcnt"))) { return std::popcount(group); };
  return deposit_is_fast ? set_bit_of_rank_deposited(bits, rank) : set_bit_of_rank(bits, rank, count_bits);
}
#endif

// The bits of word `word` of a map for the bytes [from, to).
std::uint64_t bits_within(std::uint64_t bits, std::size_t word, std::size_t from, std::size_t to) {
  std::size_t base = word * 64;
  if (from > base) bits &= ~std::uint64_t{0} << (from - base);
  if (to < base + 64) bits &= (std::uint64_t{1} << (to - base)) - 1;
  return bits;
}

// Among 32 bytes, those of 80h on (`wide`), and those that a lead byte of
// a three-byte character (E1h-EFh) at them makes one whose cp932 form is
// two bytes for certain: a low half of 3 to 9 (U+3000 to U+9FFF), or EFh
// followed by BCh (the full-width forms U+FF00 to U+FF3F).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) inline std::uint64_t utf8_common_leads_256(const unsigned char* at, std::uint64_t& wide) {
  const char y = static_cast<char>(0x80);
  const __m256i halves = _mm256_setr_epi8(0, 0, 0, y, y, y, y, y, y, y, 0, 0, 0, 0, 0, 0,  //
                                          0, 0, 0, y, y, y, y, y, y, y, 0, 0, 0, 0, 0, 0);
  __m256i here = load_256(at);
  __m256i forms = _mm256_and_si256(equal_256(here, 0xEF), equal_256(load_256(at + 1), 0xBC));
  wide = mask_256(here);
  return mask_256(_mm256_or_si256(_mm256_shuffle_epi8(halves, _mm256_and_si256(here, _mm256_set1_epi8(0x0F))), forms));
}

// Among 32 bytes, the leads of the rest of the full-width forms, EFh BDh
// and EFh BEh (U+FF40 to U+FFBF); `kana` those of the half-width kana
// among them, one cp932 byte each: EFh BDh A1h-BFh and EFh BEh 80h-9Fh.
__attribute__((target("avx2"))) inline std::uint64_t utf8_late_form_leads_256(const unsigned char* at, std::uint64_t& kana) {
  __m256i lead = equal_256(load_256(at), 0xEF), next = load_256(at + 1), after = load_256(at + 2);
  const __m256i a0 = _mm256_set1_epi8(static_cast<char>(0xA0));
  __m256i bd = equal_256(next, 0xBD), be = equal_256(next, 0xBE);
  kana = mask_256(_mm256_and_si256(lead, _mm256_or_si256(_mm256_and_si256(bd, _mm256_cmpgt_epi8(after, a0)),
                                                         _mm256_and_si256(be, _mm256_cmpgt_epi8(a0, after)))));
  return mask_256(_mm256_and_si256(lead, _mm256_or_si256(bd, be)));
}

// The (limit + 1)-th byte of text[from, to) off the map of shrinks, or `to`
// when there are not that many; `counted` the bytes off the map before it.
// In text whose every character the map tells exactly (see the callers),
// each byte off the map is one cp932 byte: that byte is the cp932 byte
// past the limit.
__attribute__((target("popcnt,bmi,bmi2"), always_inline)) inline std::size_t byte_past_limit_on_map(const std::uint64_t* shrinks, std::size_t from,
                                                                     std::size_t to, std::size_t limit,
                                                                     std::size_t& counted) {
  auto count_bits = [](std::uint64_t bits) __attribute__((target("popcnt"))) { return std::popcount(bits); };
  counted = 0;
  for (std::size_t word = from / 64; word * 64 < to; ++word) {
    std::uint64_t kept = bits_within(~shrinks[word], word, from, to);
    auto here = static_cast<std::size_t>(count_bits(kept));
    if (counted + here > limit) {
      auto rank = static_cast<unsigned>(limit - counted);
      counted = limit;
      return word * 64 + bit_of_rank(kept, rank);
    }
    counted += here;
  }
  return to;
}

// The prefix of text[from, to) within `limit` from the map of shrinks, a
// word at a time, where every character up to the byte past the limit is
// ASCII or one that utf8_common_leads_256 or utf8_late_form_leads_256
// tells: the leads of three-byte characters are the bits of `shrinks`
// (each followed by two continuation bytes), and a half-width kana's
// second byte is taken off the map too, so that each byte left is one
// cp932 byte.  A line starts at a character, so no lead before it reaches
// into it.
__attribute__((target("avx2,popcnt,bmi,bmi2"))) bool utf8_prefix_on_map(const unsigned char* bytes, const std::uint64_t* shrinks,
                                                                   std::size_t from, std::size_t to, std::size_t limit,
                                                                   Cp932Prefix& prefix) {
  auto count_bits = [](std::uint64_t bits) __attribute__((target("popcnt"))) { return std::popcount(bits); };
  std::size_t counted = 0;  // the cp932 bytes before the word
  std::size_t past = to;    // the cp932 byte past the limit, once found
  std::size_t looked_at = to;  // the text whose characters must be told
  std::uint64_t carried = 0, kana_carried = 0;  // a lead's continuations, a kana's second byte, past the word before
  for (std::size_t word = from / 64; word * 64 < looked_at; ++word) {
    std::uint64_t wide_low = 0, wide_high = 0;
    std::uint64_t told = utf8_common_leads_256(bytes + word * 64, wide_low) |
                         utf8_common_leads_256(bytes + word * 64 + 32, wide_high) << 32;
    std::uint64_t leads = shrinks[word], kana = 0;
    if (bits_within(leads & ~told, word, from, to) != 0) {  // some other characters: kana, say
      std::uint64_t kana_low = 0, kana_high = 0;
      told |= utf8_late_form_leads_256(bytes + word * 64, kana_low) |
              utf8_late_form_leads_256(bytes + word * 64 + 32, kana_high) << 32;
      kana = kana_low | kana_high << 32;
    }
    std::uint64_t covered = leads | leads << 1 | leads << 2 | carried;
    std::uint64_t off_map = leads | (kana << 1) | kana_carried;
    carried = leads >> 63 | leads >> 62;
    kana_carried = kana >> 63;
    if (past == to) {
      std::uint64_t kept = bits_within(~off_map, word, from, to);
      auto here = static_cast<std::size_t>(count_bits(kept));
      if (counted + here > limit) {
        auto rank = static_cast<unsigned>(limit - counted);
        past = word * 64 + bit_of_rank(kept, rank);
        looked_at = std::min(to, past + 3);  // up to the end of the character there
        counted = limit;
      } else {
        counted += here;
      }
    }
    if (bits_within(((wide_low | wide_high << 32) & ~covered) | (leads & ~told), word, from, looked_at) != 0) return false;
  }
  if (past == to) {
    prefix = {to - from, counted};
    return true;
  }
  // The character that byte belongs to, from its lead on.
  std::size_t start = past;
  while (start > from && is_utf8_continuation(bytes[start])) --start;
  const bool ascii = bytes[start] < 0x80;
  const bool single = ascii || is_utf8_half_width_kana(bytes + start);
  std::size_t end = start + (ascii ? 1 : 3);
  std::size_t before = single ? 0 : past - start - 1;  // its cp932 bytes before the one past
  prefix = {start - from, limit - before, end - start, single ? 1u : 2u};
  return true;
}

// Whether the units of text[from, to) (from and to at units) are all ASCII
// or of U+3000 to U+9FFF or U+FF00 to U+FF60: one cp932 byte for each byte
// off the map of shrinks.  Sixteen units at a time, the last group's
// units past `to` left out.
__attribute__((target("avx2"))) bool utf16_text_is_common(bool big_endian, const unsigned char* text, std::size_t from,
                                                          std::size_t to) {
  for (std::size_t at = from; at < to; at += 32) {
    __m256i units = load_256(text + at);
    if (big_endian) units = swap_unit_bytes_256(units);
    __m256i ascii = _mm256_cmpeq_epi16(_mm256_and_si256(units, _mm256_set1_epi16(static_cast<short>(0xFF80))),
                                       _mm256_setzero_si256());
    __m256i top = _mm256_srli_epi16(units, 12);
    __m256i common = _mm256_and_si256(_mm256_cmpgt_epi16(top, _mm256_set1_epi16(2)), _mm256_cmpgt_epi16(_mm256_set1_epi16(10), top));
    // The full-width forms, compared as signed numbers with the top bit
    // turned over.
    __m256i flipped = _mm256_xor_si256(units, _mm256_set1_epi16(static_cast<short>(0x8000)));
    __m256i forms = _mm256_andnot_si256(_mm256_cmpgt_epi16(flipped, _mm256_set1_epi16(static_cast<short>(0xFF60 ^ 0x8000))),
                                        _mm256_cmpgt_epi16(flipped, _mm256_set1_epi16(static_cast<short>(0xFEFF ^ 0x8000))));
    auto told = static_cast<std::uint32_t>(mask_256(_mm256_or_si256(_mm256_or_si256(ascii, common), forms)));
    if (to - at < 32) told |= ~std::uint32_t{0} << (to - at);
    if (told != ~std::uint32_t{0}) return false;
  }
  return true;
}

__attribute__((target("avx2,popcnt,bmi,bmi2"))) bool utf16_prefix_on_map(bool big_endian, const unsigned char* bytes,
                                                                const std::uint64_t* shrinks, std::size_t from,
                                                                std::size_t to, std::size_t limit, Cp932Prefix& prefix) {
  std::size_t counted = 0;
  const std::size_t past = byte_past_limit_on_map(shrinks, from, to, limit, counted);
  if (past == to) {
    if (!utf16_text_is_common(big_endian, bytes, from, to)) return false;
    prefix = {to - from, counted};
    return true;
  }
  // The unit that byte belongs to: an ASCII unit's only byte off the map
  // is its second; a two-byte unit may be cut after its first.
  const std::size_t start = past - (past - from) % 2;
  if (!utf16_text_is_common(big_endian, bytes, from, start + 2)) return false;
  const bool ascii = (shrinks[start / 64] >> (start % 64) & 1) != 0;
  const std::size_t before = ascii ? 0 : past - start;  // its cp932 bytes before the one past
  prefix = {start - from, limit - before, 2, ascii ? 1u : 2u};
  return true;
}

// The bytes from `low` to `high` among 64.
__attribute__((target("avx2"))) std::uint64_t bytes_between(const unsigned char* at, unsigned char low, unsigned char high) {
  return mask_256(within_256(load_256(at), low, high)) | mask_256(within_256(load_256(at + 32), low, high)) << 32;
}

// Where the run of bytes from `low` to `high` (and off the map of
// shrinks, when there is one) that ends just before text[past] begins,
// `from` at the latest: a double-byte text's pairs are taken from its
// first byte.
__attribute__((target("avx2"))) std::size_t pair_run_start(const unsigned char* text, const std::uint64_t* shrinks,
                                                           std::size_t from, std::size_t past, unsigned char low,
                                                           unsigned char high) {
  if (past <= from) return from;
  for (std::size_t word = (past - 1) / 64;; --word) {
    std::uint64_t off_run = ~bytes_between(text + word * 64, low, high) | (shrinks ? shrinks[word] : 0);
    std::uint64_t breaks = bits_within(off_run, word, from, past);
    if (breaks != 0) return word * 64 + 64 - static_cast<std::size_t>(std::countl_zero(breaks));
    if (word * 64 <= from) return from;
  }
}

__attribute__((target("avx2,popcnt,bmi,bmi2"))) void jis_prefix_on_map(const unsigned char* text, const std::uint64_t* shrinks,
                                                              std::size_t from, std::size_t to, std::size_t limit,
                                                              const LogDecoderState& state, std::size_t state_at,
                                                              bool shifts, Cp932Prefix& prefix, LogDecoderState& after) {
  // Each byte off the map is one cp932 byte, or half a pair of two: the
  // cp932 byte past the limit is the (limit + 1)-th of them.
  std::size_t counted = 0;
  const std::size_t past = byte_past_limit_on_map(shrinks, from, to, limit, counted);
  after = state;
  if (past == to) {
    prefix = {to - from, counted};
    advance_jis_state_by_shrinks(reinterpret_cast<const char*>(text), shrinks, state_at, to, after, shifts);
    return;
  }
  auto graphic = [](unsigned char byte) { return byte >= 0x21 && byte <= 0x7E; };
  if (!graphic(text[past])) {
    prefix = {past - from, limit, 1, 1};
    advance_jis_state_by_shrinks(reinterpret_cast<const char*>(text), shrinks, state_at, past, after, shifts);
    return;
  }
  // The mode there is the one at the run's start: the state's, when the
  // run is all of the text before from where the state holds; a
  // designation's that ends it, when the block holds no shifts; else the
  // one the map tells.
  const std::size_t run_start = pair_run_start(text, shrinks, from, past, 0x21, 0x7E);
  // It is the state after the prefix, which ends at the cut or a byte
  // before it, inside the run.
  after.at_file_start = false;
  if (run_start > state_at) {
    const unsigned char* before = text + run_start - 3;
    bool designated = !shifts && run_start >= state_at + 3 &&
                      (shrinks[(run_start - 1) / 64] >> ((run_start - 1) % 64) & 1) != 0 && before[0] == jis_escape &&
                      (before[1] == '$' || before[1] == '(');
    if (designated) {
      after.jis_mode = designated_mode(before);
    } else {
      advance_jis_state_by_shrinks(reinterpret_cast<const char*>(text), shrinks, state_at, run_start, after, shifts);
    }
  }
  if (after.shifted_out || after.jis_mode != LogDecoderState::JisMode::kanji) {
    prefix = {past - from, limit, 1, 1};
    return;
  }
  // A pair's second byte, or a character of its own: a pair when a graphic
  // byte follows (a byte on the map is none), else one byte.
  if ((past - run_start) % 2 == 1) {
    prefix = {past - 1 - from, limit - 1, 2, 2};
    return;
  }
  std::size_t next = past + 1 < to && graphic(text[past + 1]) ? 2 : 1;
  prefix = {past - from, limit, next, next};
}

// Whether text[from, to) holds a byte from `low` to `high`.
__attribute__((target("avx2"))) bool holds_bytes_between(const unsigned char* text, std::size_t from, std::size_t to,
                                                         unsigned char low, unsigned char high) {
  for (std::size_t word = from / 64; word * 64 < to; ++word) {
    if (bits_within(bytes_between(text + word * 64, low, high), word, from, to) != 0) return true;
  }
  return false;
}

__attribute__((target("avx2"))) bool euc_jp_prefix_on_bytes(const unsigned char* text, std::size_t from, std::size_t to,
                                                            std::size_t limit, Cp932Prefix& prefix) {
  // Without 8Eh and 8Fh every byte is one cp932 byte (a pair of A1h-FEh
  // two for two): the cp932 byte past the limit is the byte there.
  const std::size_t past = from + std::min(limit, to - from);
  if (holds_bytes_between(text, from, std::min(to, past + 1), 0x8E, 0x8F)) return false;
  if (past == to) {
    prefix = {to - from, to - from};
    return true;
  }
  auto pair_byte = [](unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; };
  const std::size_t run_start = pair_run_start(text, nullptr, from, past, 0xA1, 0xFE);
  if (pair_byte(text[past]) && (past - run_start) % 2 == 1) {
    prefix = {past - 1 - from, limit - 1, 2, 2};
    return true;
  }
  std::size_t next = pair_byte(text[past]) && past + 1 < to && pair_byte(text[past + 1]) ? 2 : 1;
  prefix = {past - from, limit, next, next};
  return true;
}
#endif

// The last bit of the map for the bytes [from, to), or SIZE_MAX.
std::size_t last_bit_within(const std::uint64_t* map, std::size_t from, std::size_t to) {
  if (from >= to) return SIZE_MAX;
  for (std::size_t word = (to - 1) / 64;; --word) {
    std::uint64_t bits = bits_within(map[word], word, from, to);
    if (bits != 0) return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
    if (word * 64 <= from) return SIZE_MAX;
  }
}

}  // namespace

void advance_jis_state_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                                  LogDecoderState& state, bool shifts) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const LogDecoderState start = state;
  state.at_file_start = false;
  // The map's bytes from the end back: a shift, or a designation's last
  // byte (its three bytes on the map, the first ESC).  The state changes
  // a field at a time, which a caller reads back without waiting for the
  // stores (a state built apart and returned whole would wait).
  bool mode_found = false, shift_found = !shifts;
  for (std::size_t end = to; !(mode_found && shift_found);) {
    std::size_t at = last_bit_within(shrinks, from, end);
    if (at == SIZE_MAX) break;
    if (bytes[at] == jis_shift_out || bytes[at] == jis_shift_in) {
      if (!shift_found) state.shifted_out = bytes[at] == jis_shift_out;
      shift_found = true;
      end = at;
      continue;
    }
    // A designation cut by the stretch's start is none in it.
    if (at < from + 2 || bytes[at - 2] != jis_escape || (bytes[at - 1] != '$' && bytes[at - 1] != '(')) {
      state = jis_state_after(start, {text + from, to - from}, shifts);
      return;
    }
    if (!mode_found) state.jis_mode = designated_mode(bytes + at - 2);
    mode_found = true;
    end = at - 2;
  }
}

bool prefix_on_map_possible(LogEncoding encoding) {
#if defined(__x86_64__) || defined(__i386__)
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt") || !__builtin_cpu_supports("bmi") ||
      !__builtin_cpu_supports("bmi2")) {
    return false;
  }
  switch (encoding) {
    case LogEncoding::utf8:
    case LogEncoding::utf16le:
    case LogEncoding::utf16be: return common_points_are_double();
    case LogEncoding::euc_jp:
    case LogEncoding::iso2022jp: return jis_x0208_pairs_are_double();
    default: return false;
  }
#else
  (void)encoding;
  return false;
#endif
}

bool jis_prefix_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                           std::size_t limit, const LogDecoderState& state, bool shifts, Cp932Prefix& prefix,
                           LogDecoderState& after, std::size_t state_at) {
#if defined(__x86_64__) || defined(__i386__)
  if (from >= to) return false;
  state_at = std::min(state_at, from);
  jis_prefix_on_map(reinterpret_cast<const unsigned char*>(text), shrinks, from, to, limit, state, state_at, shifts, prefix,
                    after);
  if (prefix.bytes == 0 && state_at == from) after = state;  // nothing passed
  return true;
#else
  (void)text, (void)shrinks, (void)from, (void)to, (void)limit, (void)state, (void)shifts, (void)prefix, (void)after,
      (void)state_at;
  return false;
#endif
}

bool euc_jp_prefix_by_bytes(const char* text, std::size_t from, std::size_t to, std::size_t limit, Cp932Prefix& prefix) {
#if defined(__x86_64__) || defined(__i386__)
  if (from >= to) return false;
  return euc_jp_prefix_on_bytes(reinterpret_cast<const unsigned char*>(text), from, to, limit, prefix);
#else
  (void)text, (void)from, (void)to, (void)limit, (void)prefix;
  return false;
#endif
}

bool utf8_prefix_by_shrinks(const char* text, const std::uint64_t* shrinks, std::size_t from, std::size_t to,
                            std::size_t limit, Cp932Prefix& prefix) {
#if defined(__x86_64__) || defined(__i386__)
  if (from >= to) return false;
  return utf8_prefix_on_map(reinterpret_cast<const unsigned char*>(text), shrinks, from, to, limit, prefix);
#else
  (void)text, (void)shrinks, (void)from, (void)to, (void)limit, (void)prefix;
  return false;
#endif
}

bool utf16_prefix_by_shrinks(bool big_endian, const char* text, const std::uint64_t* shrinks, std::size_t from,
                             std::size_t to, std::size_t limit, Cp932Prefix& prefix) {
#if defined(__x86_64__) || defined(__i386__)
  if (from >= to || (to - from) % 2 != 0) return false;
  return utf16_prefix_on_map(big_endian, reinterpret_cast<const unsigned char*>(text), shrinks, from, to, limit, prefix);
#else
  (void)big_endian, (void)text, (void)shrinks, (void)from, (void)to, (void)limit, (void)prefix;
  return false;
#endif
}

