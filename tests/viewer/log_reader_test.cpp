/*
 * Checks LogReader against a table of small logs, then in step with DosTextModel on large random
 * ones. There, reader and model start from the same bytes, make the same reads and seeks, and are
 * compared on text, raw byte position and end indicator. The block mapping is switched for the
 * whole LogReader class, so BothMappings sets it for one scope and then puts the vector form back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/dos_text_model.h"
#include "support/temporary_directory.h"
#include "viewer/log_reader.h"

namespace {

using namespace std::string_literals;

struct ReadCase {
  const char* name;
  std::string file;
  std::vector<std::string> reads;  // every read up to the first that finds nothing
  std::vector<bool> at_end;        // the indicator after each of them
};

// The longest text one read returns, counted after CR LF has become LF: 86 bytes and CR LF fit,
// while 87 bytes leave their line end to the next read.
const std::string line87(87, 'x');

// The indicator rises when a read runs into the end, not when it stops just before it. After
// "abc\n" it is still false and an empty read follows, but "def" without a line feed looks for
// more and sets it. A full 87-byte read looks no further and leaves it false.
std::vector<ReadCase> read_cases() {
  return {
      {"empty", "", {""}, {true}},
      {"line with line feed", "abc\n", {"abc\n", ""}, {false, true}},
      {"last line without line feed", "abc\ndef", {"abc\n", "def"}, {false, true}},
      {"CR LF becomes LF", "ab\r\ncd\r\n", {"ab\n", "cd\n", ""}, {false, false, true}},
      {"lone CR stays", "a\rb\n\r", {"a\rb\n", "\r"}, {false, true}},
      {"CR before end of data stays", "ab\r\x1a\n", {"ab\r"}, {true}},
      {"1Ah ends the data", "ab\ncd\x1a" "ef\n", {"ab\n", "cd"}, {false, true}},
      {"1Ah right after a line", "ab\n\x1a" "cd\n", {"ab\n", ""}, {false, true}},
      {"NUL bytes are carried", "a\0b\n"s, {"a\0b\n"s, ""}, {false, true}},
      {"100-byte line is two reads", std::string(100, 'y') + "\n",
       {std::string(87, 'y'), std::string(13, 'y') + "\n", ""}, {false, false, true}},
      {"87 bytes at the end have not met it", line87, {line87, ""}, {false, true}},
      {"86 bytes and CR LF make 87", std::string(86, 'z') + "\r\n",
       {std::string(86, 'z') + "\n", ""}, {false, true}},
      {"87 bytes and CR LF: the CR LF is the next read", line87 + "\r\n", {line87, "\n", ""}, {false, false, true}},
      {"87 bytes and LF", line87 + "\n", {line87, "\n", ""}, {false, false, true}},
      {"87 bytes, CR and more", line87 + "\rq\n", {line87, "\rq\n", ""}, {false, false, true}},
  };
}

// The bytes as a log file in the directory; its path.
std::string log_file(const TemporaryDirectory& directory, const std::string& bytes) {
  directory.write_file("test.log", bytes);
  return (directory.directory() / "test.log").string();
}

TEST(LogReader, ReadsAsADosTextStream) {
  for (const ReadCase& test : read_cases()) {
    SCOPED_TRACE(test.name);
    TemporaryDirectory directory;
    const std::string path = log_file(directory, test.file);
    LogReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    // Opening does not set the indicator, even for the empty log; a read has to meet the end
    // first.
    ASSERT_FALSE(reader.at_end());
    for (std::size_t i = 0; i < test.reads.size(); ++i) {
      EXPECT_EQ(std::string(reader.read()), test.reads[i]) << "read " << i;
      EXPECT_EQ(reader.at_end(), test.at_end[i]) << "read " << i;
    }
    EXPECT_EQ(std::string(reader.read()), "") << "after the end";
  }
}

TEST(LogReader, RefusesWhatIsNoRegularFile) {
  LogReader reader;
  EXPECT_FALSE(reader.open("/nonexistent/NIF0904.LOG"));
  EXPECT_FALSE(reader.open("/tmp"));
  EXPECT_FALSE(reader.is_open());
}

// Random logs of several blocks: lines of any length with CR LF and LF
// ends, lone CRs, NULs and double-byte characters.
std::string random_log(std::mt19937& random, std::size_t size, bool with_end_byte) {
  // The s suffix keeps the NUL as a one-byte string; a plain "\0" would add nothing. The upper
  // bound 15 of piece_of is the last index here, so the two change together.
  static const std::string pieces[] = {"a", " ", "  ", "\r", "\0"s, "\x94\xd4", "\x8d\x86", ":", "):", "->",
                                       "Y-", "BI", "\x82\xa0", "word ", "MES(", "- "};
  std::string log;
  std::uniform_int_distribution<int> length_of(0, 120), piece_of(0, 15), end_of(0, 9);
  while (log.size() < size) {
    int length = length_of(random);
    // 200 bytes exceed 2 * 87 = 174, so such a line takes at least three reads.
    if (end_of(random) == 0) length = 200;  // now and then longer than two reads
    std::string line;
    while (static_cast<int>(line.size()) < length) line += pieces[piece_of(random)];
    log += line;
    log += end_of(random) < 6 ? "\r\n" : "\n";
  }
  // No piece contains 1Ah, so this is the one end byte. With size 3,000,000 it goes in at
  // 2,700,000, and what follows it must stay unread.
  if (with_end_byte) log.insert(size * 9 / 10, "\x1a");
  return log;
}

// The block mapping has a vector form and a plain one; both are checked.
class BothMappings {
 public:
  explicit BothMappings(bool vector) { LogReader::use_vector_mapping(vector); }
  // Runs also when a failed ASSERT leaves the scope early, so later tests do not inherit the plain
  // mapping.
  ~BothMappings() { LogReader::use_vector_mapping(true); }
};

TEST(LogReader, AgreesWithTheStreamOverManyBlocks) {
  std::mt19937 random(482);
  for (bool with_end_byte : {false, true}) {
    BothMappings mapping(with_end_byte);
    SCOPED_TRACE(with_end_byte ? "with 1Ah, vector mapping" : "without 1Ah, plain mapping");
    std::string log = random_log(random, 3'000'000, with_end_byte);
    TemporaryDirectory directory;
    const std::string path = log_file(directory, log);
    LogReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    DosTextModel model(log);
    std::vector<std::int32_t> positions;
    std::size_t reads = 0;
    while (!model.at_end()) {
      ASSERT_EQ(static_cast<std::size_t>(reader.position()), model.position()) << "read " << reads;
      positions.push_back(reader.position());
      std::string expected = model.read();
      ASSERT_EQ(std::string(reader.read()), expected) << "read " << reads;
      ASSERT_EQ(reader.at_end(), model.at_end()) << "read " << reads;
      ++reads;
    }
    // A read takes at most 88 raw bytes, 86 and CR LF, so the 2,700,000 bytes before the 1Ah need
    // more than 30,600 reads. A smaller count means the loop stopped early.
    EXPECT_GT(reads, 30000u);

    // Seeking back to a position gives the same reads again, in any order.
    std::shuffle(positions.begin(), positions.end(), random);
    positions.resize(2000);
    for (std::int32_t position : positions) {
      reader.seek(position);
      model.seek(static_cast<std::size_t>(position));
      for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(std::string(reader.read()), model.read()) << "from " << position;
        ASSERT_EQ(reader.at_end(), model.at_end()) << "from " << position;
      }
    }
  }
}

// A mark as the reader is asked to find it, looked for byte by byte.
bool holds_mark(const std::string& bytes, std::size_t from, std::size_t to,
                const std::vector<LogReader::Mark>& marks) {
  // A two-byte mark belongs to the range that holds its first byte: Q at to - 1 with Z at to
  // counts here and not for the next range.
  for (std::size_t i = from; i < to; ++i) {
    for (const LogReader::Mark& mark : marks) {
      if (static_cast<unsigned char>(bytes[i]) != mark.first) continue;
      if (mark.second < 0) return true;
      if (i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) == mark.second) return true;
    }
  }
  return false;
}

void check_marks_and_plain_reads();

// Like random_log, with the marks below now and then, and their halves more often.
std::string sparsely_marked_log(std::mt19937& random, std::size_t size) {
  // Q before zZ and 94h before D5h are near misses. No piece starts with Z or D4h or holds @, so
  // marks come only from the second list.
  static const std::string pieces[] = {"a", " ", "\r", "\0"s, "\x82\xa0", "word ", "Q", "zZ", "\x94", "\xd5"};
  static const std::string marked[] = {"QZ", "@", "\x94\xd4"};
  std::string log;
  std::uniform_int_distribution<int> length_of(0, 120), piece_of(0, 9), end_of(0, 9), mark_of(0, 2400);
  while (log.size() < size) {
    int length = end_of(random) == 0 ? 200 : length_of(random);
    std::string line;
    while (static_cast<int>(line.size()) < length) {
      int mark = mark_of(random);
      // Three of 2401 draws give a mark, about one in 800 pieces. Pieces average 1.6 bytes, so
      // marks lie some 1,300 bytes apart, near the length of 21 reads, and both skips and single
      // reads occur often.
      line += mark < 3 ? marked[mark] : pieces[piece_of(random)];
    }
    log += line;
    log += end_of(random) < 6 ? "\r\n" : "\n";
  }
  return log;
}

TEST(LogReader, MarksAndPlainReadsAgreeWithSingleReads) {
  for (bool vector : {true, false}) {
    SCOPED_TRACE(vector ? "vector mapping" : "plain mapping");
    BothMappings mapping(vector);
    check_marks_and_plain_reads();
  }
}

void check_marks_and_plain_reads() {
  std::mt19937 random(1995);
  std::string log = sparsely_marked_log(random, 2'000'000);
  TemporaryDirectory directory;
  const std::string path = log_file(directory, log);
  const std::vector<LogReader::Mark> marks{{'Q', 'Z'}, {'@'}, {0x94, 0xD4}};
  LogReader reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  reader.set_marks(marks);
  DosTextModel model(log);
  std::size_t skipped = 0, single = 0;
  while (!model.at_end()) {
    std::size_t start = model.position();
    // True means the reader moved exactly 21 reads on without a mark or the end; on false it must
    // still stand at start, where the single reads begin. A false with no mark in reach passes
    // here, and the skip count at the end bounds how often.
    if (reader.skip_plain_reads(21)) {
      for (int i = 0; i < 21; ++i) model.read();
      ASSERT_EQ(static_cast<std::size_t>(reader.position()), model.position());
      ASSERT_FALSE(model.at_end());
      ASSERT_FALSE(holds_mark(log, start, model.position(), marks)) << "skipped a mark at " << start;
      ++skipped;
      continue;
    }
    for (int i = 0; i < 21 && !model.at_end(); ++i) {
      std::size_t read_start = model.position();
      std::string expected = model.read();
      bool cr_lf = false;
      std::string_view raw = reader.read_raw(cr_lf);
      ASSERT_EQ(raw.size(), model.position() - read_start);
      // Only CR LF shortens the text: "ab\r\n" is 4 raw bytes and reads as 3, so 3 + 1 == 4
      // expects true, while "ab\n" has 3 of each and expects false.
      ASSERT_EQ(cr_lf, expected.size() + 1 == raw.size());
      ASSERT_EQ(reader.last_read_marked(), holds_mark(log, read_start, model.position(), marks))
          << "read at " << read_start;
      ++single;
    }
  }
  // Both ways were taken many times.
  EXPECT_GT(skipped, 50u);
  EXPECT_GT(single, 1000u);
}

TEST(LogReader, DataEndsWhereAPageOffsetCouldNoLongerNameIt) {
  // A sparse file a little over 2 GiB: the bytes at and beyond offset
  // 2^31 - 1 cannot be positions of the page table, so the data ends there.
  TemporaryDirectory directory;
  const std::string name = (directory.directory() / "huge.log").string();
  int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(descriptor, 0);
  // Held as off_t so that limit + 100 does not overflow 32 bits.
  const off_t limit = LogReader::position_limit;
  ASSERT_EQ(ftruncate(descriptor, limit + 100), 0);
  const std::string tail = "abc\nxyz\n";
  // "abc\n" fills limit - 6 to limit - 3, x and y take limit - 2 and limit - 1, and z lands on
  // limit itself, so the second read ends before z.
  ASSERT_EQ(pwrite(descriptor, tail.data(), tail.size(), limit - 6), static_cast<ssize_t>(tail.size()));
  close(descriptor);
  LogReader reader;
  ASSERT_TRUE(reader.open(name.c_str()));
  reader.seek(static_cast<std::int32_t>(limit - 6));
  EXPECT_EQ(reader.read(), "abc\n");
  EXPECT_EQ(reader.read(), "xy");
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(reader.position(), LogReader::position_limit);
}

}  // namespace
