// The capture-log reader, the location tracking and the message header
// test against any log and any order of reads, seeks and skips.
//
// The input's first bytes choose the set-up and the steps; the rest is the
// log:
//   byte 0   bits 0-1: the mapping: 0 AVX-512, 1 the plain loop, 2 SSSE3,
//            3 AVX2 (each as far as the processor has it)
//   byte 1   the number of steps
//   then     one byte per step (below)
//   the rest is the log.
// After the steps every read to the end of the data is taken and tracked.
// The reader is built with blocks of 256 bytes (fuzz/CMakeLists.txt), so
// reads cross from one block into the next throughout.
//
// Properties of the reader: every read agrees with a byte-wise model of a
// DOS text stream read with fgets into 88 bytes (CR LF as LF, 1Ah ends the
// data), so no read is longer than 87 bytes; the position only grows while
// reading and names the next byte exactly; a seek back to a position taken
// earlier gives the very reads taken there before; a run of reads lands
// where as many reads would and stops only at the end or after a marked
// read; and with the location markers' signs set, a read that could change
// the location is never reported plain, its marks are where the signs
// are, and the rule found from them is the rule of the whole read, which
// is what the index pass relies on when it passes reads over.
//
// Properties of the tracking, for every read (each handed over in a buffer
// of exactly its size, so AddressSanitizer sees any over-read): a read that
// matches no rule changes nothing; a conference header sets `reply_forum`
// to the GO name its forum word begins with and `conference_number` to its number, and becomes the
// location itself; a mail menu line sets "MAIL"; the other rules set a
// fixed text that matches no rule itself, so that tracking a recorded
// location again changes nothing; the page's entry always holds the
// location; the drawing holds no byte of the log that could steer the
// terminal.  The
// header test agrees with its own model.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "reply/reply_target.h"
#include "host/console_output.h"
#include "fuzz_check.h"
#include "support/dos_text_model.h"
#include "text/log_sign.h"
#include "viewer/location.h"
#include "log/log_reader.h"
#include "viewer/viewer_state.h"

namespace {

constexpr std::size_t header_size = 2;

// The rules' own statement of a message header line.
bool model_message_header(std::string_view line) {
  auto digit = [&](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
  auto capital = [&](std::size_t i) { return line[i] >= 'A' && line[i] <= 'Z'; };
  if (line.size() <= 41) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    if (!digit(i) || !digit(i + 6) || !digit(i + 15)) return false;
  }
  for (std::size_t i = 12; i < 15; ++i) {
    if (!capital(i)) return false;
  }
  return !digit(5) && !digit(11) && !capital(15) && !digit(20);
}

// The forum word of a conference header: after the first blank and any
// blanks after it, the GO name's ASCII letters and digits up to the first
// other byte.
std::string model_forum_word(std::string_view line) {
  std::size_t i = line.find(' ');
  if (i == std::string_view::npos) return {};
  while (i < line.size() && line[i] == ' ') ++i;
  auto in_go_name = [](char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
  };
  std::string word;
  while (i < line.size() && in_go_name(line[i])) word.push_back(line[i++]);
  return word;
}

// The conference number: after the first "(" and the "(" that follow it,
// cut at the next "("; then past any ")" and cut at the next ")"; read as
// a signed decimal into 16 bits.
int model_conference_number(std::string_view line) {
  std::size_t i = line.find('(');
  if (i == std::string_view::npos) return 0;
  while (i < line.size() && line[i] == '(') ++i;
  std::string_view rest = line.substr(i);
  rest = rest.substr(0, rest.find('('));
  std::size_t j = 0;
  while (j < rest.size() && rest[j] == ')') ++j;
  rest = rest.substr(j);
  rest = rest.substr(0, rest.find(')'));
  std::size_t k = 0;
  while (k < rest.size() && (rest[k] == ' ' || (rest[k] >= '\t' && rest[k] <= '\r'))) ++k;
  bool negative = false;
  if (k < rest.size() && (rest[k] == '-' || rest[k] == '+')) negative = rest[k++] == '-';
  unsigned value = 0;
  for (; k < rest.size() && rest[k] >= '0' && rest[k] <= '9'; ++k) value = value * 10 + unsigned(rest[k] - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

bool holds(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// The drawing may only hold the console's own sequences: ESC [ n m,
// ESC [ n ; n H and ESC [ K.  Any other control byte than LF would have come
// from the log.
void check_drawing_is_harmless(std::string_view output) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    auto byte = static_cast<unsigned char>(output[i]);
    if (byte == 0x1b) {
      FUZZ_CHECK(i + 1 < output.size() && output[i + 1] == '[');
      std::size_t j = i + 2;
      while (j < output.size() && ((output[j] >= '0' && output[j] <= '9') || output[j] == ';')) ++j;
      FUZZ_CHECK(j < output.size() && (output[j] == 'm' || output[j] == 'H' || output[j] == 'K'));
      i = j;
      continue;
    }
    FUZZ_CHECK(byte >= 0x20 || byte == '\n' || byte == '\t');
    FUZZ_CHECK(byte != 0x7f);
  }
}

// What the console wrote: standard output is a memory file here, read back
// and emptied around each tracked read.
int console_capture_descriptor() {
  static int descriptor = [] {
    int memory = memfd_create("fuzz-console", MFD_CLOEXEC);
    FUZZ_CHECK(memory >= 0 && dup2(memory, STDOUT_FILENO) == STDOUT_FILENO);
    close(memory);
    return STDOUT_FILENO;
  }();
  return descriptor;
}

void clear_console_output() {
  output_flush();
  FUZZ_CHECK(ftruncate(console_capture_descriptor(), 0) == 0);
  FUZZ_CHECK(lseek(console_capture_descriptor(), 0, SEEK_SET) == 0);
}

std::string console_output_written() {
  output_flush();
  int descriptor = console_capture_descriptor();
  std::string bytes;
  char block[4096];
  for (off_t offset = 0;;) {
    ssize_t count = pread(descriptor, block, sizeof block, offset);
    FUZZ_CHECK(count >= 0);
    if (count == 0) break;
    bytes.append(block, static_cast<std::size_t>(count));
    offset += count;
  }
  return bytes;
}

struct Snapshot {
  std::string location, forum, recorded;
  std::int16_t number;
};

// The viewer whose location the reads are tracked in, and the reply target
// they set.
ViewerState& tracking_viewer() {
  static ViewerState viewer;
  return viewer;
}
ReplyTarget& tracked_reply() {
  static ReplyTarget reply;
  return reply;
}

// A read of a page being drawn: classified, then the location row drawn.
void track_location(std::string_view line) {
  LocationRule rule = classify_read_of_page(line, tracking_viewer(), tracked_reply());
  draw_location_row(tracking_viewer(), rule);
}

Snapshot snapshot() {
  const ViewerState& viewer = tracking_viewer();
  Snapshot taken{std::string(viewer.location_text.view()), std::string(tracked_reply().reply_forum.view()), {},
                 tracked_reply().conference_number};
  if (viewer.current_page >= 0 && viewer.current_page < page_table_size) {
    taken.recorded = viewer.page_locations[static_cast<std::size_t>(viewer.current_page)].view();
  }
  return taken;
}

// One tracked read, as the page display tracks it.
void track_and_check(std::string_view read) {
  // A copy of exactly the read's size: any look past it is an over-read.
  std::unique_ptr<char[]> exact(new char[read.size()]);
  std::copy(read.begin(), read.end(), exact.get());
  std::string_view line(exact.get(), read.size());

  FUZZ_CHECK(is_message_header(line) == (model_message_header(line) ? 1 : 0));

  Snapshot before = snapshot();
  clear_console_output();
  LocationRule rule = location_rule(line);
  track_location(line);
  Snapshot after = snapshot();

  if (rule == LocationRule::conference_header) {
    for (std::string_view marker : {"- ", "MES(", "):", "/", " -"}) FUZZ_CHECK(holds(line, marker));
    LocationText expected_location(line);
    FixedText<40> expected_forum(model_forum_word(line));
    FUZZ_CHECK(after.location == expected_location.view());
    FUZZ_CHECK(after.forum == expected_forum.view());
    FUZZ_CHECK(after.number == model_conference_number(line));
  } else {
    FUZZ_CHECK(after.number == before.number);
    if (rule == LocationRule::mail_menu) {
      FUZZ_CHECK(after.forum == "MAIL");
    } else {
      FUZZ_CHECK(after.forum == before.forum);
    }
    if (rule == LocationRule::none) {
      FUZZ_CHECK(after.location == before.location);
    } else {
      FUZZ_CHECK(location_rule(after.location) == LocationRule::none);
    }
  }
  if (rule == LocationRule::top_menu) {
    FUZZ_CHECK(holds(line, "Enter Connection-ID  --->") || holds(line, "NIFTY-Serve     TOP"));
  }
  bool page_in_table = tracking_viewer().current_page >= 0 && tracking_viewer().current_page < page_table_size;
  if (page_in_table) FUZZ_CHECK(after.recorded == after.location);

  const std::string drawn = console_output_written();
  check_drawing_is_harmless(drawn);
  // The location's row blanked after it, before its line end.
  FUZZ_CHECK(drawn.ends_with("\x1b[0m\x1b[K\n") || drawn.ends_with("\x1b[0m\x1b[K\n\n"));

  // The previous-page command tracks the recorded location, cut to 79
  // bytes, again: a fixed location text changes nothing.
  if (page_in_table && rule != LocationRule::none && rule != LocationRule::conference_header) {
    Snapshot recorded = snapshot();
    LocationText copy(recorded.recorded);
    copy.cut(79);
    std::unique_ptr<char[]> again(new char[copy.size()]);
    std::copy(copy.view().begin(), copy.view().end(), again.get());
    track_location({again.get(), copy.size()});
    Snapshot retracked = snapshot();
    FUZZ_CHECK(retracked.location == recorded.location);
    FUZZ_CHECK(retracked.forum == recorded.forum);
    FUZZ_CHECK(retracked.number == recorded.number);
  }
}

// The file the reader opens: a memory file, written afresh for each input.
int log_descriptor() {
  static int descriptor = memfd_create("fuzz-log", MFD_CLOEXEC);
  return descriptor;
}

std::string log_path() {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", log_descriptor());
  return path;
}

class ReaderCheck {
 public:
  ReaderCheck(LogReader& reader, DosTextModel& model) : reader_(reader), model_(model) {}

  // One read of the reader against the model; tracked when it has data.
  void read(bool raw) {
    std::size_t before = model_.position();
    FUZZ_CHECK(static_cast<std::size_t>(reader_.position().offset) == before);
    std::string expected = model_.read();
    std::string got;
    if (raw) {
      bool cr_lf = false;
      std::string_view bytes = reader_.read_raw(cr_lf);
      FUZZ_CHECK(!cr_lf || (bytes.size() >= 2 && bytes.ends_with("\r\n")));
      got.assign(bytes);
      if (cr_lf) got.erase(got.size() - 2, 1);
    } else {
      got.assign(reader_.read());
    }
    FUZZ_CHECK(got.size() <= LogReader::read_limit);
    FUZZ_CHECK(got == expected);
    FUZZ_CHECK(reader_.at_end() == model_.at_end());
    std::size_t after = model_.position();
    FUZZ_CHECK(static_cast<std::size_t>(reader_.position().offset) == after);
    FUZZ_CHECK(after >= before && (after > before) == !got.empty());

    // The same position always gives the same read.
    auto [seen, fresh] = reads_at_.try_emplace(before, got);
    if (!fresh) FUZZ_CHECK(seen->second == got);

    if (got.empty()) return;
    if (marks_set_) {
      // A read the tracking would act on is never reported plain; one
      // reported marked holds a sign (its second byte may follow the read).
      std::string_view data = model_.data();
      if (location_rule(got) != LocationRule::none) FUZZ_CHECK(reader_.last_read_marked());
      if (reader_.last_read_marked()) FUZZ_CHECK(holds_sign(data, before, after));
      check_marks(got, before, after);
    }
    track_and_check(got);
  }

  // A run of reads against as many model reads.
  void take(int count) {
    LogReader::ReadRun run = reader_.take_reads(count);
    FUZZ_CHECK(run.taken >= 1 && run.taken <= count);
    bool data = false;
    std::size_t before = 0, after = 0;
    std::string piece;
    for (int taken = 0; taken < run.taken; ++taken) {
      before = model_.position();
      piece = model_.read();
      after = model_.position();
      data |= !piece.empty();
      if (taken + 1 < run.taken) {
        // Passed over: neither the end nor a read the tracking acts on.
        FUZZ_CHECK(!piece.empty() && !model_.at_end());
        if (marks_set_) FUZZ_CHECK(!holds_sign(model_.data(), before, after - 1));
        if (marks_set_) FUZZ_CHECK(location_rule(piece) == LocationRule::none);
      }
    }
    FUZZ_CHECK(static_cast<std::size_t>(reader_.position().offset) == after);
    FUZZ_CHECK(reader_.at_end() == model_.at_end());
    FUZZ_CHECK(run.data == data);
    FUZZ_CHECK(!run.marked || marks_set_);
    if (run.taken < count) FUZZ_CHECK(run.marked || model_.at_end());
    if (marks_set_ && !piece.empty()) {
      if (!run.marked) FUZZ_CHECK(location_rule(piece) == LocationRule::none);
      if (run.marked) check_marks(piece, before, after);
    }
  }

  void seek_back(unsigned choice) {
    if (reads_at_.empty()) return;
    auto chosen = reads_at_.begin();
    std::advance(chosen, choice % reads_at_.size());
    reader_.seek({static_cast<std::int64_t>(chosen->first)});
    model_.seek(chosen->first);
    FUZZ_CHECK(!reader_.at_end());
    FUZZ_CHECK(static_cast<std::size_t>(reader_.position().offset) == chosen->first);
  }

  void rewind() {
    reader_.rewind();
    model_.seek(0);
    FUZZ_CHECK(reader_.position().offset == 0 && !reader_.at_end());
  }

  void toggle_marks() {
    marks_set_ = !marks_set_;
    if (marks_set_) {
      reader_.set_signs(location_marker_signs());
    } else {
      reader_.set_marks({});
    }
  }

  bool at_end() const { return model_.at_end(); }

 private:
  // The last read, delivered as `got` from the bytes [before, after) of the
  // data: its raw bytes, and a sign in it when it has a rule.
  void check_marks(const std::string& got, std::size_t before, std::size_t after) {
    std::string_view data = model_.data();
    bool cr_lf = false;
    std::string_view raw = reader_.last_read_raw(cr_lf);
    FUZZ_CHECK(raw == data.substr(before, after - before));
    FUZZ_CHECK(cr_lf == (raw.size() == got.size() + 1));
    // A read that has a rule holds a sign, so the index pass, which looks
    // at marked reads only, misses none.
    if (location_rule(got) != LocationRule::none) FUZZ_CHECK(holds_sign(data, before, after));
  }

  static bool holds_sign(std::string_view data, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      for (std::string_view sign : location_marker_signs()) {
        LogSign mark = log_sign_in(LogEncoding::cp932, sign).value();
        if (static_cast<unsigned char>(data[i]) != mark.first) continue;
        if (mark.second < 0) return true;
        if (i + 1 < data.size() && static_cast<unsigned char>(data[i + 1]) == mark.second) return true;
      }
    }
    return false;
  }

  LogReader& reader_;
  DosTextModel& model_;
  bool marks_set_ = false;
  std::map<std::size_t, std::string> reads_at_;
};

void set_page(unsigned char step) {
  static constexpr std::int16_t pages[16] = {0, 1, 2, 3, 4, 5, 10, 21, 100, 250, 499, 500, 501, 1, 2, 3};
  tracking_viewer().current_page = pages[(step >> 4) & 15];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < header_size) return 0;
  unsigned char flags = data[0];
  std::size_t step_count = data[1];
  if (size < header_size + step_count) return 0;
  std::string_view steps(reinterpret_cast<const char*>(data) + header_size, step_count);
  std::string_view content(reinterpret_cast<const char*>(data) + header_size + step_count,
                           size - header_size - step_count);

  std::string file(content);

  int descriptor = log_descriptor();
  FUZZ_CHECK(descriptor >= 0);
  FUZZ_CHECK(ftruncate(descriptor, 0) == 0);
  std::size_t written = 0;
  while (written < file.size()) {
    ssize_t count = pwrite(descriptor, file.data() + written, file.size() - written, static_cast<off_t>(written));
    FUZZ_CHECK(count > 0);
    written += static_cast<std::size_t>(count);
  }

  // A fresh state for each input, as at the start of a run.
  tracked_reply() = ReplyTarget{};
  tracking_viewer().location_text.assign(" ");
  static constexpr LogReader::Mapping mappings[] = {LogReader::Mapping::avx2, LogReader::Mapping::plain,
                                                    LogReader::Mapping::ssse3, LogReader::Mapping::avx2};
  LogReader::limit_mapping(mappings[flags & 3]);
  static LogReader reader;
  FUZZ_CHECK(reader.open(log_path().c_str(), {false, LogEncoding::cp932}));
  reader.set_marks({});  // as the checks begin: no marks
  DosTextModel model(file);
  ReaderCheck check(reader, model);

  for (char step_byte : steps) {
    auto step = static_cast<unsigned char>(step_byte);
    switch (step & 7) {
      case 0:
      case 1: check.read(false); break;
      case 2: check.read(true); break;
      case 3: check.seek_back(step >> 3); break;
      case 4: check.take(1 + (step >> 3) % 24); break;
      case 5: check.toggle_marks(); break;
      case 6: check.rewind(); break;
      default: set_page(step); break;
    }
  }
  // Every read to the end, and one more that finds nothing.
  while (!check.at_end()) check.read(false);
  check.read(false);
  reader.close();
  return 0;
}
