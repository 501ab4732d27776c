// The capture log as the viewer reads it: a DOS text stream, taken in reads
// of at most 87 bytes.
//
// - CR LF arrives as one LF; a CR not directly followed by LF stays.
// - A byte 1Ah ends the data, as it does for a DOS text stream.
// - A read takes the bytes up to and including the next LF, but at most 87.
// - The end of the data is met as fgets meets it: a read that delivers a
//   last piece without LF has reached the end, and so has a read that finds
//   nothing; a read that stops because it holds 87 bytes has not looked
//   further.
// - Positions are the file's byte offsets, 64-bit, so seeking back to a
//   position gives the same reads again whatever the log's size.
//
// A log held in UTF-8, UTF-16, EUC-JP or ISO-2022-JP is read as its cp932 form:
// the same reads, each delivered in cp932.  The block then holds the file's
// own bytes, mapped as those of a cp932 log (its line feeds and 1Ah are the
// same bytes, or in UTF-16 the same units, whose last byte the map marks;
// the marks are given in the log's encoding); a line whose own
// bytes fit into a read is one read in cp932 too, since no character is
// longer in cp932 than in these encodings, and a longer line is measured
// in cp932 and cut where the cp932 log would be cut.  Only the reads
// delivered are converted.  Positions name the place in the file with the
// decoder's state there.
//
// A packed log (host/packed_log.h) is read through its temporary file,
// which each block read first has unpacked as far as the block reaches
// (log_file.h); positions are then those of the unpacked log.
//
// Every byte is carried, NUL included.  The file is read in large blocks,
// and each block is mapped in one pass: one bit for each line feed, and
// one for each byte where a byte or byte pair of interest to the caller (a
// "mark") begins; the same pass finds a 1Ah.  A read then finds its end by
// a bit scan, and a run of reads is taken on the map in one step that
// stops at the first read holding a mark.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "log/log_file.h"
#include "log/log_position.h"
#include "text/log_encoding.h"

struct Cp932Prefix;  // text/log_line_length.h

class LogReader {
 public:
  static constexpr std::size_t read_limit = 87;  // a read buffer of 88 bytes with its terminator
#ifndef TOBI482_LOG_BLOCK_SIZE
#define TOBI482_LOG_BLOCK_SIZE (1 << 18)
#endif
  // The file is read in blocks of this size.  The log's fuzz target builds
  // the reader with small blocks, so that its reads cross from block to
  // block all the time.  The first block starts at the position opened or
  // sought to; the next one at the first read that starts less than 88
  // bytes before its end.
  static constexpr std::size_t block_size = TOBI482_LOG_BLOCK_SIZE;

  // A byte, or a byte directly followed by another, that the reader marks;
  // in a UTF-16 log a unit, or a unit directly followed by another.
  struct Mark {
    std::uint16_t first;
    int second = -1;  // -1: the first alone
    // In ISO-2022-JP, the byte that only escape sequences and shifts stand
    // between and the first (a sign with a designation inside it, see
    // text/log_sign.h); -1: any.
    int before = -1;
    // In ISO-2022-JP, a sign of ASCII, which double-byte text never holds.
    bool single_byte = false;
  };
  static constexpr std::size_t mark_limit = 6;
  // The look-up tables of the mapping: by the low and the high half of a
  // byte, and of the byte after it, one bit for each mark, and one for the
  // line feed and one for the 1Ah, which the same look-ups find.  Each
  // table of 16 entries is there twice, so that vectors of 16 or 32 bytes
  // load it as they are.
  struct MarkTables {
    alignas(32) unsigned char first_low[32] = {}, first_high[32] = {};
    alignas(32) unsigned char second_low[32] = {}, second_high[32] = {};
  };

  LogReader() = default;
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // Opens the file for reading; false when it cannot be opened (or is no
  // regular file, which could not be read again after a seek).  The log is
  // read in the encoding chosen, or the one its first bytes tell.
  bool open(const char* path, LogEncodingChoice choice = {});
  // The same for the log that `packed` unpacks, which the caller keeps
  // open while the reader reads it.
  void open_packed(PackedLog& packed, LogEncodingChoice choice = {});
  // The encoding the open log is read in.
  LogEncoding encoding() const { return encoding_; }
  void close();
  bool is_open() const { return log_file_is_open(file_); }

  // One read.  The bytes stay valid until the next call of any member; an
  // empty result is a read that found no data.
  std::string_view read();
  // The same read as it lies in the file: when `cr_lf` comes back true the
  // bytes end in CR LF, which the read delivers as one LF.
  inline std::string_view read_raw(bool& cr_lf);
  // What `read` delivers for a result of `read_raw`: a CR LF at its end
  // becomes one LF.  Valid until the next call of any member.
  std::string_view delivered(std::string_view raw, bool cr_lf);
  // The end-of-file indicator: set by the first read that reached the end.
  bool at_end() const { return at_end_; }
  // Where the next read begins.
  LogPosition position();
  // Back (or on) to a position taken from `position`; clears the indicator.
  void seek(LogPosition position);
  void rewind() { seek({}); }

  // The marks to look for from now on (at most mark_limit; none to stop),
  // in the bytes of the log's encoding.
  void set_marks(std::span<const Mark> marks);
  // The same for signs given in cp932 (one or two characters each), looked
  // for as the log's encoding holds them (text/log_sign.h); a sign that
  // the encoding cannot hold is left out.
  void set_signs(std::span<const std::string_view> signs);
  // True when the bytes of the last read, as they lie in the file, hold a
  // mark.  A pair whose second byte lies just after the read may count too.
  bool last_read_marked() const { return marked_between(last_start_, last_end_); }
  // The last read as it lies in the file (see read_raw).
  std::string_view last_read_raw(bool& cr_lf);

  // Up to `count` reads taken as read_raw takes them, stopping early after
  // the end of the data and after the first read that holds a mark (which
  // last_read_raw then gives).
  struct ReadRun {
    int taken = 0;        // reads taken, an empty one at the end included
    bool data = false;    // some read delivered bytes
    bool marked = false;  // the last read holds a mark
  };
  ReadRun take_reads(int count);

  // How a block is mapped: byte by byte, or with the vector instructions
  // that the processor has (chosen at run time).  The tests and the fuzz
  // target check every way; `limit_mapping` makes every reader use at most
  // the given one (the best the processor has when that is less).
  enum class Mapping { plain, ssse3, avx2 };
  static void limit_mapping(Mapping mapping);
  static Mapping mapping_in_use();

 private:
  void start_reading(LogEncodingChoice choice);
  void fill(std::size_t wanted);
  LogEncoding encoding_chosen(LogEncodingChoice choice) const;
  // The reads of a log in another encoding (see the top of this file):
  // the state after reads taken on the map from `run_start` on, a line
  // taken whole when its cp932 form fits into a read, one read converted.
  void passed_mapped_reads(std::size_t run_start, bool marked);
  // Whether the walk cuts long reads of a log in another encoding on the
  // map: past the file's start (and its BOM).
  inline bool reads_cut_on_map() const;
  // A read from `from` whose line the walk found longer than a read at
  // the word `word` (with a whole word of data after it), in a run of
  // reads from `run_start`, cut as take_measured_read cuts it when the map
  // of shrinks tells where: `cut` where the next read starts, `skip` the
  // cp932 bytes of its first character that the cut read takes.  False
  // where take_measured_read is to take it: text the map does not tell
  // exactly, a line feed as the byte past the read (a line of 88 bytes),
  // a mark in the read.  Where the map cannot tell the cut,
  // `map_declined_at_` keeps the read's file offset, so that
  // take_measured_read measures it at once; and `cut_declined_at_` keeps
  // it whenever the read is left uncut, so that the walk's next run,
  // which starts at that read, does not measure it again.
  bool cut_read_on_map(std::size_t run_start, std::size_t from, std::size_t word, std::size_t& cut,
                       std::size_t& skip);
  // The whole characters of the block's text[from, to) within `limit`
  // cp932 bytes (text/log_prefix_on_map.h), told without decoding where the
  // encoding's measure can (false elsewhere), the decoder's state being
  // next_state_ at `state_at`; `after` the state after them in
  // ISO-2022-JP.
  bool measure_on_map(std::size_t state_at, std::size_t from, std::size_t to, std::size_t limit, Cp932Prefix& within,
                      LogDecoderState& after) const;
  bool take_measured_read();
  // Whether the block's line [from, end), which ends in a line feed, ends
  // in CR LF in its cp932 form.
  bool line_ends_in_cr_lf(std::size_t from, std::size_t end) const;
  inline bool jis_line_ends_in_cr_lf(std::size_t from, std::size_t end) const;
  // Where the bytes on the map of shrinks that end just before `at` (in
  // ISO-2022-JP escape sequences and shifts) begin, `from` at the earliest.
  inline std::size_t shrinks_start_before(std::size_t at, std::size_t from) const;
  std::string_view read_decoded(bool& cr_lf);
  // The steps of that read: false when the block ends before they tell it
  // and more of the file would.
  struct ReadSteps;
  bool decode_read_steps(ReadSteps& read);
  void end_read_at(const ReadSteps& read, std::size_t length);
  void pass_over(std::size_t from, std::size_t to, LogDecoderState& state) const;
  // The cp932 form of the bytes [from, to) of the block, from `state`,
  // the first `skip` bytes left out, into decoded_.
  std::string_view decode_range(std::size_t from, std::size_t to, LogDecoderState state, std::size_t skip);
  void map_block();
  // Takes off the map the marks of an ISO-2022-JP block that stand where
  // the decoded text cannot hold their signs: those that need their byte
  // before where it is not there, and signs of ASCII inside double-byte
  // text.  One near the block's start, whose bytes before it the block
  // lacks, stays.
  void drop_marks_out_of_place();
  bool mark_in_place(std::size_t at) const;
  // Whether the last designation or shift before `at`, not far before it
  // in the block, is a designation of double-byte text.
  bool in_double_byte_text(std::size_t at) const;
  // Where the first line feed at or after `from` and before `limit` is in
  // the block; `limit` when there is none.
  std::size_t line_feed_before(std::size_t from, std::size_t limit) const { return first_bit(line_feeds_, from, limit); }
  // Where the first mark at or after `from` begins; the block's length
  // when none does.
  std::size_t mark_at_or_after(std::size_t from) const { return first_bit(mark_starts_, from, block_length_); }
  static std::size_t first_bit(const std::uint64_t* map, std::size_t from, std::size_t limit);
  inline std::size_t find_line_feed(std::size_t from, std::size_t limit) const;
  // Reads of a run taken on the whole words of the map alone (see
  // take_reads); 0 when the next read is to be taken by read_raw.
  int take_mapped_reads(int wanted, bool& marked);
  // The same, built with and without the processor's population count and
  // bit manipulation instructions; take_mapped_reads chooses at run time.
  int take_mapped_reads_popcount(int wanted, bool& marked);
  // With those instructions, the walks of a log in another encoding, each
  // built apart from cp932's: where its lines are measured on the map of
  // shrinks (`lines_measured_on_map_`), where it has that map, and without.
  int take_measured_lines_popcount(int wanted, bool& marked);
  int take_shrunk_reads_popcount(int wanted, bool& marked);
  int take_decoded_reads_popcount(int wanted, bool& marked);
  int take_mapped_reads_generic(int wanted, bool& marked);
  // In a log in another encoding (`decoded`), a line longer than a read is
  // cut on the map where the map tells the cut (cut_read_on_map), and the
  // walk goes on from the cut.  Where the encoding has a map of shrinks
  // (`shrunk`), a line's length is its bytes less its bits on that map: a
  // bound on its cp932 length; else its bytes are.  Where that bound is
  // the length (`whole_lines`), a long line the run goes on past is taken
  // whole (take_long_line_whole).
  template <bool decoded, bool shrunk, bool whole_lines>
  inline int walk_mapped_reads(int wanted, bool& marked);
  // That walk, as the log's encoding has it.
  inline int walk_for_encoding(int wanted, bool& marked);
  // Where a walk over the map stands.
  struct MapWalk {
    std::size_t start;         // the run's first read
    std::size_t read_start;    // the read walked over
    std::size_t skipped_read;  // a read that begins with cp932 bytes the read before took
    std::size_t mark;          // the first mark met, SIZE_MAX before one
    int need;                  // the reads still wanted
  };
  // Those bytes of the walked read: next_skip_ for the run's first, one
  // for a read after a cut through a character.
  std::size_t walked_read_skip(const MapWalk& walk) const {
    return walk.read_start != walk.skipped_read ? 0 : walk.read_start == walk.start ? next_skip_ : 1;
  }
  // The walked read's line, found longer than a read, taken whole where
  // its bytes off the map of shrinks are its cp932 bytes
  // (`lines_measured_on_map_`), its line feed lies in the `words` whole
  // words of data, and its reads hold no mark and leave the run more to
  // take: true when the walk goes on after the line, its reads counted.
  inline bool take_long_line_whole(MapWalk& walk, std::size_t words);
  // The walked read, found longer than a read at the word `word` of the
  // `words` whole words of data, cut there: true when the walk goes on
  // from the cut, the read counted.
  inline bool cut_walked_read(MapWalk& walk, std::size_t word, std::size_t words);
  // The run ends in the word at `base` after the `need`-th line feed of
  // `through` (of `in_word`, which becomes `need`).
  inline void end_run_in_word(std::uint64_t through, int& in_word, int need, std::size_t base, std::size_t read_start);
  // Whether a mark starts at a byte from `from` up to, not including, `to`.
  bool marked_between(std::size_t from, std::size_t to) const;

  static_assert(block_size % 64 == 0 && block_size >= 2 * (read_limit + 1));
  static constexpr std::int64_t unknown_end = INT64_MAX;
  // Zeros after the data, for the mapping, which reads 66 bytes past the
  // last whole word of the data.
  static constexpr std::size_t block_padding = 128;
  // One word for each 64 bytes of the block, and two more that a search
  // near the end may look at (they only hold bits beyond the data).
  static constexpr std::size_t map_size = block_size / 64 + 3;

  LogFile file_;
  LogEncoding encoding_ = LogEncoding::cp932;
  // Where the next read and the last one begin in a log read through a
  // decoder: the decoder's state, and the cp932 bytes of a character cut
  // by a read's limit that the earlier read took.
  LogDecoderState next_state_{}, last_state_{};
  std::uint8_t next_skip_ = 0, last_skip_ = 0;
  // The cp932 bytes at the end of the last read's bytes that the read
  // leaves to the next: those of a character a cut read takes the first
  // byte of.
  std::uint8_t last_left_ = 0;
  bool block_has_shifts_ = false;  // an ISO-2022-JP block holds SO or SI
  bool prefix_on_map_ = false;     // measure_on_map may measure (prefix_on_map_possible)
  bool lines_measured_on_map_ = false;  // in ISO-2022-JP: a line's bytes off the map of shrinks are its cp932 bytes
  std::int64_t map_declined_at_ = -1;  // the file offset of the last read the walk could not cut on the map
  std::int64_t cut_declined_at_ = -1;  // the file offset of the last read the walk left uncut
  char decoded_[read_limit + 1 + log_decoder_max_output] = {};  // the cp932 form of the last read
  std::size_t decoded_length_ = 0;
  bool last_decoded_ = false;  // decoded_ holds the last read
  char* block_ = nullptr;          // block_size + block_padding bytes
  std::uint64_t* line_feeds_ = nullptr;  // one bit for each byte of the block
  std::uint64_t* mark_starts_ = nullptr; // the same for the first bytes of the marks
  std::uint64_t* shrinks_ = nullptr;     // in another encoding, the bytes its cp932 form is shorter by
  Mark marks_[mark_limit] = {};
  MarkTables tables_{};
  std::size_t mark_count_ = 0;
  std::int64_t block_start_ = 0;   // file offset of block_[0]
  std::size_t block_length_ = 0;   // bytes of data in the block
  std::size_t next_ = 0;           // index of the next byte to deliver
  std::size_t last_start_ = 0, last_end_ = 0;  // the last read in the block
  std::int64_t data_end_ = unknown_end;  // a 1Ah or the end of the file, once known
  bool end_in_block_ = false;      // the block reaches data_end_
  bool at_end_ = false;
  char piece_[read_limit + 1] = {};  // a read whose CR LF became LF
};

// The reads are the inner loop of the index pass, so they are inline.

inline std::size_t LogReader::find_line_feed(std::size_t from, std::size_t limit) const {
  // A read spans at most 88 bytes, so its line feed lies in one of the
  // three words from `from` on.
  std::size_t word = from / 64;
  unsigned shift = from % 64;
  std::uint64_t here = line_feeds_[word] >> shift;
  std::uint64_t next = line_feeds_[word + 1], after = line_feeds_[word + 2];
  std::size_t offset = here != 0   ? static_cast<std::size_t>(std::countr_zero(here))
                       : next != 0 ? 64 - shift + static_cast<std::size_t>(std::countr_zero(next))
                                   : 128 - shift + static_cast<std::size_t>(std::countr_zero(after));
  return std::min(from + offset, limit);
}

inline bool LogReader::jis_line_ends_in_cr_lf(std::size_t from, std::size_t end) const {
  // Escape sequences and shifts, which some converters write between the
  // CR and the line feed, have no cp932 form: the byte before them counts.
  std::size_t last = shrinks_start_before(end - 1, from);  // end - 1: the line feed
  return last > from && block_[last - 1] == '\r';
}

inline std::size_t LogReader::shrinks_start_before(std::size_t at, std::size_t from) const {
  while (at > from && (shrinks_[(at - 1) / 64] >> ((at - 1) % 64) & 1) != 0) --at;
  return at;
}

inline std::string_view LogReader::read_raw(bool& cr_lf) {
  if (encoding_ != LogEncoding::cp932 && is_open()) return read_decoded(cr_lf);
  cr_lf = false;
  if (!is_open()) {
    at_end_ = true;
    return {};
  }
  // One byte beyond the limit: a CR LF whose LF is the 88th byte still
  // makes a read of 87.
  if (block_length_ - next_ < read_limit + 1) fill(read_limit + 1);
  std::size_t available = block_length_ - next_;
  std::size_t start = next_;
  std::size_t length;
  if (available == 0) {
    at_end_ = true;
    length = 0;
  } else {
    std::size_t limit = start + std::min(available, read_limit + 1);
    std::size_t found = find_line_feed(start, limit);
    if (found < limit && found > start && block_[found - 1] == '\r') {
      cr_lf = true;
      length = found - start + 1;
    } else if (found < limit && found - start + 1 <= read_limit) {
      length = found - start + 1;
    } else if (available >= read_limit) {
      length = read_limit;
    } else {
      // Fewer than 87 bytes without a line feed: the data ends here.
      length = available;
      at_end_ = true;
    }
  }
  next_ = start + length;
  last_start_ = start;
  last_end_ = next_;
  return {block_ + start, length};
}

inline LogReader::ReadRun LogReader::take_reads(int count) {
  ReadRun run;
  while (run.taken < count) {
    if (is_open() && next_ + read_limit + 1 <= block_length_) {
      std::size_t run_start = next_;
      bool marked = false;
      int taken = take_mapped_reads(count - run.taken, marked);
      if (taken > 0) {
        if (encoding_ != LogEncoding::cp932) passed_mapped_reads(run_start, marked);
        run.taken += taken;
        run.data = true;
        if (marked) {
          run.marked = true;
          break;
        }
        continue;
      }
    }
    // One read as read_raw takes it: at the block's end, for a long line
    // and at the end of the data.  A line of a log in another encoding
    // that its cp932 form fits into a read is taken whole, measured.
    if (encoding_ != LogEncoding::cp932 && take_measured_read()) {
      ++run.taken;
      run.data = true;
    } else {
      bool cr_lf = false;
      std::string_view raw = read_raw(cr_lf);
      ++run.taken;
      if (raw.empty()) break;
      run.data = true;
    }
    if (last_read_marked()) {
      run.marked = true;
      break;
    }
    if (at_end_) break;
  }
  return run;
}
