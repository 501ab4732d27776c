#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/dos_text_model.h"
#include "support/log_mappings.h"
#include "support/sparse_file.h"
#include "support/temporary_directory.h"
#include "log/log_reader.h"

namespace {

using namespace std::string_literals;

struct ReadCase {
  const char* name;
  std::string file;
  std::vector<std::string> reads;  // every read up to the first that finds nothing
  std::vector<bool> at_end;        // the indicator after each of them
};

const std::string line87(87, 'x');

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
  static const std::string pieces[] = {"a", " ", "  ", "\r", "\0"s, "\x94\xd4", "\x8d\x86", ":", "):", "->",
                                       "Y-", "BI", "\x82\xa0", "word ", "MES(", "- "};
  std::string log;
  std::uniform_int_distribution<int> length_of(0, 120), piece_of(0, 15), end_of(0, 9);
  while (log.size() < size) {
    int length = length_of(random);
    if (end_of(random) == 0) length = 200;  // now and then longer than two reads
    std::string line;
    while (static_cast<int>(line.size()) < length) line += pieces[piece_of(random)];
    log += line;
    log += end_of(random) < 6 ? "\r\n" : "\n";
  }
  if (with_end_byte) log.insert(size * 9 / 10, "\x1a");
  return log;
}

TEST(LogReader, AgreesWithTheStreamOverManyBlocks) {
  std::mt19937 random(482);
  for (auto [mapping, with_end_byte] : {std::pair{LogReader::Mapping::avx2, false}, {LogReader::Mapping::avx2, true},
                                        {LogReader::Mapping::ssse3, false}, {LogReader::Mapping::plain, true}}) {
    LogMappingLimit limit(mapping);
    SCOPED_TRACE(std::string(log_mapping_name(mapping)) + (with_end_byte ? ", with 1Ah" : ", without 1Ah"));
    std::string log = random_log(random, 3'000'000, with_end_byte);
    TemporaryDirectory directory;
    const std::string path = log_file(directory, log);
    LogReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    DosTextModel model(log);
    std::vector<std::int64_t> positions;
    std::size_t reads = 0;
    while (!model.at_end()) {
      ASSERT_EQ(static_cast<std::size_t>(reader.position().offset), model.position()) << "read " << reads;
      positions.push_back(reader.position().offset);
      std::string expected = model.read();
      ASSERT_EQ(std::string(reader.read()), expected) << "read " << reads;
      ASSERT_EQ(reader.at_end(), model.at_end()) << "read " << reads;
      ++reads;
    }
    EXPECT_GT(reads, 30000u);

    // Seeking back to a position gives the same reads again, in any order.
    std::shuffle(positions.begin(), positions.end(), random);
    positions.resize(2000);
    for (std::int64_t position : positions) {
      reader.seek({position});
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
  for (std::size_t i = from; i < to; ++i) {
    for (const LogReader::Mark& mark : marks) {
      if (static_cast<unsigned char>(bytes[i]) != mark.first) continue;
      if (mark.second < 0) return true;
      if (i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) == mark.second) return true;
    }
  }
  return false;
}

// Like random_log, with the marks below now and then, and their halves more often.
std::string sparsely_marked_log(std::mt19937& random, std::size_t size) {
  static const std::string pieces[] = {"a", " ", "\r", "\0"s, "\x82\xa0", "word ", "Q", "zZ", "\x94", "\xd5"};
  static const std::string marked[] = {"QZ", "@", "\x94\xd4"};
  std::string log;
  std::uniform_int_distribution<int> length_of(0, 120), piece_of(0, 9), end_of(0, 9), mark_of(0, 2400);
  while (log.size() < size) {
    int length = end_of(random) == 0 ? 200 : length_of(random);
    std::string line;
    while (static_cast<int>(line.size()) < length) {
      int mark = mark_of(random);
      line += mark < 3 ? marked[mark] : pieces[piece_of(random)];
    }
    log += line;
    log += end_of(random) < 6 ? "\r\n" : "\n";
  }
  return log;
}

// How often each way of reading was taken.
struct WaysTaken {
  std::size_t runs = 0, marked = 0, single = 0;
};

const std::vector<LogReader::Mark> test_marks{{'Q', 'Z'}, {'@'}, {0x94, 0xD4}};

// Reads `log` to its end with the marks above, in single reads and in runs
// of reads of random lengths, each against the model; from the first read
// at or after `check_from` on (the reads before it are taken unchecked).
void check_reads_and_runs(const std::string& log, std::mt19937& random, WaysTaken& ways,
                          std::size_t check_from = 0) {
  TemporaryDirectory directory;
  const std::string path = log_file(directory, log);
  LogReader reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  reader.set_marks(test_marks);
  DosTextModel model(log);
  while (static_cast<std::size_t>(reader.position().offset) < check_from && !reader.at_end()) reader.take_reads(1);
  model.seek(static_cast<std::size_t>(reader.position().offset));
  std::uniform_int_distribution<int> count_of(1, 30), single_of(0, 3);
  while (!model.at_end()) {
    if (single_of(random) == 0) {
      // A single read, with its marks.
      std::size_t read_start = model.position();
      std::string expected = model.read();
      bool cr_lf = false;
      std::string_view raw = reader.read_raw(cr_lf);
      ASSERT_EQ(std::string(reader.delivered(raw, cr_lf)), expected) << "read at " << read_start;
      ASSERT_EQ(raw.size(), model.position() - read_start);
      ASSERT_EQ(cr_lf, expected.size() + 1 == raw.size());
      ASSERT_EQ(reader.at_end(), model.at_end());
      ASSERT_EQ(reader.last_read_marked(), holds_mark(log, read_start, model.position(), test_marks))
          << "read at " << read_start;
      ++ways.single;
      continue;
    }
    // A run: as many model reads, none of them marked but the last, which
    // is marked when the run stopped early short of the end.
    int count = count_of(random);
    LogReader::ReadRun run = reader.take_reads(count);
    ASSERT_GE(run.taken, 1);
    ASSERT_LE(run.taken, count);
    bool data = false;
    std::size_t read_start = 0;
    std::string last;
    for (int i = 0; i < run.taken; ++i) {
      read_start = model.position();
      last = model.read();
      data |= !last.empty();
      if (i + 1 < run.taken) {
        ASSERT_FALSE(holds_mark(log, read_start, model.position(), test_marks)) << "passed a mark over at " << read_start;
        ASSERT_FALSE(model.at_end());
      }
    }
    ASSERT_EQ(static_cast<std::size_t>(reader.position().offset), model.position()) << "run ending at " << read_start;
    ASSERT_EQ(reader.at_end(), model.at_end());
    ASSERT_EQ(run.data, data);
    ASSERT_EQ(run.marked, holds_mark(log, read_start, model.position(), test_marks)) << "run ending at " << read_start;
    if (run.taken < count) {
      ASSERT_TRUE(run.marked || model.at_end());
    }
    if (run.marked) {
      bool cr_lf = false;
      std::string_view raw = reader.last_read_raw(cr_lf);
      ASSERT_EQ(std::string(raw), log.substr(read_start, model.position() - read_start));
      ASSERT_EQ(std::string(reader.delivered(raw, cr_lf)), last);
      ++ways.marked;
    }
    ++ways.runs;
  }
}

TEST(LogReader, MarksAndRunsOfReadsAgreeWithSingleReads) {
  std::mt19937 random(1995);
  std::string log = sparsely_marked_log(random, 2'000'000);
  for (LogReader::Mapping mapping : log_mappings) {
    SCOPED_TRACE(log_mapping_name(mapping));
    LogMappingLimit limit(mapping);
    WaysTaken ways;
    check_reads_and_runs(log, random, ways);
    // Every way was taken many times.
    EXPECT_GT(ways.runs, 1000u);
    EXPECT_GT(ways.marked, 50u);
    EXPECT_GT(ways.single, 1000u);
  }
}

// What crosses the end of the first block: the same stretch of lines
// placed at every offset of a window around it, so that each of its line
// ends, marks and long lines meets the end (and the refill, which starts
// the next block at the first read less than 88 bytes before the end) at
// every alignment.  Then a 1Ah at each offset around the end.  The filler
// lines before the window are taken unchecked.
TEST(LogReader, AgreesWithTheStreamAcrossTheEndOfABlock) {
  constexpr std::size_t end = LogReader::block_size;
  const std::string stretch = std::string(86, 'a') + "\r\n" + std::string(87, 'b') + "\n" +
                              std::string(87, 'c') + "\r\n" + std::string(88, 'd') + "\n" +
                              std::string(86, 'e') + "\n" + std::string(85, 'f') + "QZ" + "\r\n" +
                              std::string(86, 'g') + "Q" + "Z\n" + "\r\n\r\n" + "x\x94\xd4y@\n" +
                              std::string(88, 'h') + "\r\n" + "\r" + std::string(90, 'i') + "\n";
  // Lines of 50 bytes, then one that fills up to `offset`.
  auto filler = [](std::size_t offset) {
    std::string text;
    while (text.size() + 50 + 50 < offset) text += std::string(49, 'w') + "\n";
    text += std::string(offset - text.size() - 1, 'v') + "\n";
    return text;
  };
  std::mt19937 random(88);
  for (LogReader::Mapping mapping : log_mappings) {
    SCOPED_TRACE(log_mapping_name(mapping));
    LogMappingLimit limit(mapping);
    WaysTaken ways;
    for (std::size_t offset = end - stretch.size() - 90; offset <= end + 2; ++offset) {
      SCOPED_TRACE("stretch at " + std::to_string(offset));
      check_reads_and_runs(filler(offset) + stretch + "last", random, ways, end - 400);
      if (HasFatalFailure()) return;
    }
    for (std::size_t offset = end - 90; offset <= end + 2; ++offset) {
      SCOPED_TRACE("1Ah at " + std::to_string(offset));
      // After a line feed, in a line, and after a CR and a mark.
      std::string in_line = filler(offset - 40) + stretch;
      in_line.insert(offset, "\x1a");
      for (const std::string& log : {filler(offset) + "\x1a" + stretch, in_line,
                                     filler(offset - 4) + "QZ\r\x1a\n" + stretch}) {
        check_reads_and_runs(log, random, ways, end - 400);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_GT(ways.marked, 1000u);
  }
}

TEST(LogReader, ReadsAndSeeksPastFourGibibytes) {
  // A sparse file of 5 GiB with lines just before 2^31, at 2^32 and at its
  // end: every position is the file's offset, whatever its size.
  TemporaryDirectory directory;
  const auto name = directory.directory() / "huge.log";
  const std::int64_t two_gib = std::int64_t{1} << 31, four_gib = std::int64_t{1} << 32, size = 5 * (four_gib / 4);
  if (!write_sparse_file(name, size, {{two_gib - 6, "abc\nxyz\n"}, {four_gib - 1, "\nline at 4 GiB\r\n"},
                                      {size - 5, "\nlast"}})) {
    GTEST_SKIP() << "no sparse files here";
  }
  LogReader reader;
  ASSERT_TRUE(reader.open(name.c_str()));
  reader.seek({two_gib - 6});
  EXPECT_EQ(reader.read(), "abc\n");
  EXPECT_EQ(reader.read(), "xyz\n");
  EXPECT_EQ(reader.position().offset, two_gib + 2);
  reader.seek({four_gib - 1});
  EXPECT_EQ(reader.read(), "\n");
  LogPosition line = reader.position();
  EXPECT_EQ(line.offset, four_gib);
  EXPECT_EQ(reader.read(), "line at 4 GiB\n");
  reader.seek({size - 5});
  EXPECT_EQ(reader.read(), "\n");
  EXPECT_EQ(reader.read(), "last");
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(reader.position().offset, size);
  reader.seek(line);
  EXPECT_EQ(reader.read(), "line at 4 GiB\n");
}

}  // namespace
