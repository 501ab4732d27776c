// A log held in UTF-8, UTF-16, EUC-JP or ISO-2022-JP reads as the cp932 log it came
// from: the same reads, the same end, and positions that lead back to the
// same reads, also where a read cut at its limit splits a character and
// across the reader's blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/iconv_reference.h"
#include "support/iconv_text.h"
#include "support/console_capture.h"
#include "support/log_conversions.h"
#include "support/log_mappings.h"
#include "support/viewer_fixture.h"
#include "support/temporary_directory.h"
#include "reply/reply_target.h"
#include "viewer/location.h"
#include "viewer/log_index.h"
#include "log/log_reader.h"
#include "viewer/viewer_state.h"

namespace {

// A cp932 log of `lines` lines: ASCII, kanji, kana and half-width kana,
// lines longer than one read (one in `long_lines`, up to `longest` bytes
// and a piece), CR LF and LF, location markers.
std::string cp932_log(std::size_t lines, std::uint32_t seed, unsigned long long_lines = 8, unsigned long longest = 210) {
  const std::string pieces[] = {
      "今日は", "パソコン通信", "について", "ﾌｫｰﾗﾑ", "ＥＭＳ", "～", "　", "WTERM", " ", "(^^;",
      "NIFTY-Serve     TOP", "- FGALAPA MES(12):RE:質問 95/12/26 -", "番号  登録者ID  登録日  参照  題名",
      "利用料金情報    BILL", "電子メール（1:受信　2:送信", "①", "≒", "ｱ", "x",
  };
  std::mt19937 random(seed);
  std::string log;
  for (std::size_t line = 0; line < lines; ++line) {
    std::size_t length = random() % long_lines == 0 ? 90 + random() % (longest - 89) : random() % 70;
    std::string text;
    while (text.size() < length) text += pieces[random() % std::size(pieces)];
    log += text;
    log += random() % 3 == 0 ? "\n" : "\r\n";
  }
  return log;
}

std::string to_utf8(const std::string& cp932) { return iconv_reference_to_utf8(cp932); }
std::string to_utf8_with_bom(const std::string& cp932) { return "\xEF\xBB\xBF" + to_utf8(cp932); }
std::string to_utf16le(const std::string& cp932) { return iconv_text("UTF-16LE", "UTF-8", to_utf8(cp932)).value(); }
std::string to_utf16le_with_bom(const std::string& cp932) { return "\xFF\xFE" + to_utf16le(cp932); }
std::string to_utf16be_with_bom(const std::string& cp932) {
  return "\xFE\xFF" + iconv_text("UTF-16BE", "UTF-8", to_utf8(cp932)).value();
}

struct Conversion {
  const char* name;
  LogEncoding encoding;
  std::function<std::string(const std::string&)> convert;
  bool told = true;  // the log's first bytes tell the encoding
};

const Conversion conversions[] = {
    {"UTF-8", LogEncoding::utf8, to_utf8},
    {"UTF-8 with BOM", LogEncoding::utf8, to_utf8_with_bom},
    {"EUC-JP", LogEncoding::euc_jp, cp932_to_euc},
    {"ISO-2022-JP", LogEncoding::iso2022jp, [](const std::string& cp932) { return cp932_to_jis(cp932); }},
    {"ISO-2022-JP, kana by SO and SI", LogEncoding::iso2022jp,
     [](const std::string& cp932) { return cp932_to_jis(cp932, JisKana::shifted); }},
    {"UTF-16LE", LogEncoding::utf16le, to_utf16le, false},
    {"UTF-16LE with BOM", LogEncoding::utf16le, to_utf16le_with_bom},
    {"UTF-16BE with BOM", LogEncoding::utf16be, to_utf16be_with_bom},
};

struct Read {
  std::string bytes;
  bool at_end;
  friend bool operator==(const Read&, const Read&) = default;
};

Read next_read(LogReader& reader) {
  std::string bytes(reader.read());
  return {bytes, reader.at_end()};
}

// Both readers through the whole log, then back to positions taken on the
// way, in random order.
void expect_same_reading(LogReader& cp932, LogReader& decoded, std::uint32_t seed) {
  std::vector<std::pair<LogPosition, LogPosition>> positions;
  std::mt19937 random(seed);
  for (int reads = 0;; ++reads) {
    if (random() % 5 == 0) positions.emplace_back(cp932.position(), decoded.position());
    Read expected = next_read(cp932);
    Read got = next_read(decoded);
    ASSERT_EQ(got, expected) << "read " << reads;
    if (expected.bytes.empty()) break;
  }
  std::shuffle(positions.begin(), positions.end(), random);
  if (positions.size() > 400) positions.resize(400);
  for (const auto& [cp932_position, decoded_position] : positions) {
    cp932.seek(cp932_position);
    decoded.seek(decoded_position);
    for (int reads = 0; reads < 30; ++reads) {
      Read expected = next_read(cp932);
      ASSERT_EQ(next_read(decoded), expected) << "read " << reads << " after offset " << cp932_position.offset;
      if (expected.bytes.empty()) break;
    }
  }
}

TEST(DecodedLog, ReadsAsTheCp932LogItCameFrom) {
  const struct {
    const char* name;
    std::string cp932;
  } logs[] = {
      {"empty", ""},
      {"one line", "今日は ﾌｫｰﾗﾑ\r\n"},
      {"no last line feed", "あいう\r\nえお"},
      {"1Ah ends the data", "あい\r\nう\x1A" "えお\r\n"},
      // 上 is U+4E0A, 会 U+4F1A: in UTF-16 neither is a line feed or an end.
      {"characters whose UTF-16 holds 0Ah and 1Ah", "上会上\r\n会議室\n" + std::string(80, 'x') + "上会\r\nend"},
      {"long lines cut inside characters", std::string(200, 'x') + "\r\n" + std::string(43, 'x') + "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも\r\n"},
      {"a few blocks", cp932_log(30000, 7)},
  };
  TemporaryDirectory directory;
  for (const auto& log : logs) {
    for (const Conversion& conversion : conversions) {
      SCOPED_TRACE(std::string(log.name) + " as " + conversion.name);
      directory.write_file("cp932.log", log.cp932);
      directory.write_file("converted.log", conversion.convert(log.cp932));
      LogReader cp932, decoded;
      ASSERT_TRUE(cp932.open((directory.directory() / "cp932.log").c_str(), {false, LogEncoding::cp932}));
      ASSERT_TRUE(decoded.open((directory.directory() / "converted.log").c_str(), {false, conversion.encoding}));
      expect_same_reading(cp932, decoded, 11);
    }
  }
}

// The index pass takes runs of reads on the map of the log's own bytes and
// stops at the marks of the log's encoding: it gives the cp932 log's pages,
// locations and reply target, and every page read again from its place
// gives the same reads.
TEST(DecodedLog, IsIndexedAsTheCp932Log) {
  std::string log = cp932_log(20000, 3);
  // Lines longer than a read in the log's own bytes that hold a marker.
  for (int i = 0; i < 40; ++i) {
    log += "今日は今日は今日は今日は今日は今日は　- FGALAPA  MES(" + std::to_string(i) + "):部屋  95/09/04 -\r\n";
    log += "パソコン通信パソコン通信　電子メール（1:受信　2:送信\r\n" + std::string(30, 'x') + "\r\n";
  }
  log += cp932_log(3000, 4);
  TemporaryDirectory directory;
  directory.write_file("cp932.log", log);
  ReplyTarget expected_reply;
  ViewerState expected;
  open_test_log(expected, (directory.directory() / "cp932.log").string());
  console_output_of([&] { index_log(expected, expected_reply); });
  const std::string expected_forum(expected_reply.reply_forum.view());
  const std::int16_t expected_conference = expected_reply.conference_number;
  // Every way of mapping the blocks (UTF-16's has a way of its own).
  for (LogReader::Mapping mapping : log_mappings) {
    for (const Conversion& conversion : conversions) {
      SCOPED_TRACE(std::string(conversion.name) + ", mapped " + log_mapping_name(mapping));
      LogMappingLimit limit(mapping);
      directory.write_file("converted.log", conversion.convert(log));
      ReplyTarget reply;
      ViewerState viewer;
      const std::string path = (directory.directory() / "converted.log").string();
      if (conversion.told) {
        open_test_log(viewer, path);
      } else {
        ASSERT_TRUE(viewer.log.open(path.c_str(), {false, conversion.encoding}));
      }
      ASSERT_EQ(viewer.log.encoding(), conversion.encoding);
      console_output_of([&] { index_log(viewer, reply); });
      ASSERT_EQ(viewer.page_count, expected.page_count);
      EXPECT_EQ(reply.reply_forum.view(), expected_forum);
      EXPECT_EQ(reply.conference_number, expected_conference);
      for (int page = 1; page <= expected.page_count; ++page) {
        ASSERT_EQ(viewer.page_locations[page].view(), expected.page_locations[page].view()) << "page " << page;
        expected.log.seek(expected.page_offsets[page]);
        viewer.log.seek(viewer.page_offsets[page]);
        for (int read = 0; read < reads_per_page; ++read) {
          ASSERT_EQ(next_read(viewer.log), next_read(expected.log)) << "page " << page << ", read " << read;
        }
      }
    }
  }
}

// Runs of reads over lines longer than a read, two or three reads each,
// cut inside characters and holding markers in any of their reads: each
// run passes over reads without a rule, stops at the cp932 log's read,
// and the read after it is the cp932 log's.
TEST(DecodedLog, RunsOverLongLinesGoOnAsTheCp932Log) {
  const std::string log = cp932_log(40000, 21, 2, 300);
  TemporaryDirectory directory;
  directory.write_file("cp932.log", log);
  std::mt19937 random(5);
  for (const Conversion& conversion : conversions) {
    SCOPED_TRACE(conversion.name);
    directory.write_file("converted.log", conversion.convert(log));
    LogReader plain, decoded;
    ASSERT_TRUE(plain.open((directory.directory() / "cp932.log").c_str(), {false, LogEncoding::cp932}));
    ASSERT_TRUE(decoded.open((directory.directory() / "converted.log").c_str(), {false, conversion.encoding}));
    decoded.set_signs(location_marker_signs());
    int runs = 0, marked_runs = 0;
    while (!plain.at_end()) {
      int count = 1 + static_cast<int>(random() % 40);
      LogReader::ReadRun run = decoded.take_reads(count);
      ASSERT_GE(run.taken, 1);
      for (int taken = 0; taken < run.taken; ++taken) {
        Read read = next_read(plain);
        if (taken + 1 < run.taken || !run.marked) {
          ASSERT_EQ(location_rule(read.bytes), LocationRule::none) << "run " << runs << ", read " << taken;
        } else {
          bool cr_lf = false;
          std::string_view raw = decoded.last_read_raw(cr_lf);
          ASSERT_EQ(std::string(decoded.delivered(raw, cr_lf)), read.bytes) << "run " << runs;
          ++marked_runs;
        }
      }
      ASSERT_EQ(decoded.at_end(), plain.at_end()) << "run " << runs;
      ASSERT_EQ(next_read(decoded), next_read(plain)) << "after run " << runs;
      ++runs;
    }
    EXPECT_GT(marked_runs, 1000);
  }
}

// A log of the encoding's characters and of ill-formed pieces, in lines
// of any length: the runs of reads over it go on as the cp932 reads of
// what the decoder makes of the whole log.  (The decoder gives ill-formed
// bytes a '?' each, so the lines' lengths on the map hold only where the
// map leaves them out.)
// The cp932 form of `text` as the decoder makes it.
std::string decoded_form(LogEncoding encoding, const std::string& text) {
  std::string cp932(text.size() * log_decoder_max_output, '\0');
  LogDecoderState state{};
  LogDecodeStep step = decode_log_block(encoding, state, text, true, cp932.data(), cp932.size());
  EXPECT_EQ(step.consumed, text.size());
  cp932.resize(step.produced);
  return cp932;
}

// The runs of reads over `text` of `encoding`, of as many reads each as
// `run_length` tells, go on as the cp932 reads of the decoder's form of it.
void expect_runs_as_decoded_form(LogEncoding encoding, const std::string& text, const std::function<int()>& run_length) {
  TemporaryDirectory directory;
  directory.write_file("cp932.log", decoded_form(encoding, text));
  directory.write_file("converted.log", text);
  LogReader plain, decoded;
  ASSERT_TRUE(plain.open((directory.directory() / "cp932.log").c_str(), {false, LogEncoding::cp932}));
  ASSERT_TRUE(decoded.open((directory.directory() / "converted.log").c_str(), {false, encoding}));
  for (int run = 0; !plain.at_end(); ++run) {
    LogReader::ReadRun taken = decoded.take_reads(run_length());
    for (int read = 0; read < taken.taken; ++read) next_read(plain);
    ASSERT_EQ(decoded.at_end(), plain.at_end()) << "run " << run;
    ASSERT_EQ(next_read(decoded), next_read(plain)) << "after run " << run;
  }
}

TEST(DecodedLog, IllFormedTextIsRunAsItsDecodedForm) {
  // Random lines of the pieces; or, `at_read_limit`, every three pieces in
  // a row, filled up with ASCII to just under, at and just over the
  // length of a read, where a byte taken for shorter in cp932 than it is
  // makes two reads one.
  const struct {
    LogEncoding encoding;
    std::vector<std::string> pieces;
    bool at_read_limit = false;
  } logs[] = {
      {LogEncoding::utf8,
       {"\xE3\x81\x82" /* あ */, "\xE6\xBC\xA2" /* 漢 */, "\xEF\xBC\x88" /* （ */, "\xEF\xBD\xB1" /* ｱ */,
        "\xE2\x94\x80" /* ─ */, "\xED\xA0\x80" /* a surrogate */, "\xE0\x80\x80" /* overlong */,
        "\xEE\x80\x80" /* private use */, "\xE3\x81" /* cut */, "\x81", "\xF0\x9F\x98\x80", "\xC0\xAF",
        "\xC2\xA6" /* ¦ */, "x", "-> ", "BILL"}},
      // Bytes at the bounds of the rule of shrinks: only a lead of E1h-EFh
      // but EDh with two continuations after it is a shrink.
      {LogEncoding::utf8,
       {"\xE0", "\xE1", "\xEC", "\xED", "\xEF", "\xF0", "\xF8", "\x7F", "\x80", "\xBF", "\xC0", "\xC2\xA6" /* ¦ */},
       true},
      // ISO-2022-JP's designations, shifts, pairs and bytes of their own
      // in any order, the mode kept across line ends: lines longer than a
      // read are taken whole by their bytes off the map of shrinks.
      {LogEncoding::iso2022jp,
       {"\x1B$B", "\x1B$@", "\x1B(B", "\x1B(J", "\x1B(I", "\x0E", "\x0F", "4A" /* 漢 */, "$\"" /* あ */, "<u" /* 受 */,
        "x", ":", "\x1B" /* an ESC of its own */, "\x1B$", "\x80", "\r", " "}},
      {LogEncoding::iso2022jp,
       {"\x1B$B", "\x1B(B", "\x0E", "\x0F", "4A" /* 漢 */, "x", "\x1B", "\r"},
       true},
      {LogEncoding::utf16le,
       {std::string("\x42\x30", 2) /* あ */, std::string("\x22\x6F", 2) /* 漢 */, std::string("\x00\xD8", 2),
        std::string("\x00\xDC", 2), std::string("\x3D\xD8\x00\xDE", 4), std::string("\x71\xFF", 2) /* ｱ */,
        std::string("x\0", 2), std::string("-\0>\0", 4)}},
  };
  std::mt19937 random(8);
  for (const auto& log : logs) {
    SCOPED_TRACE(std::string(log_encoding_name(log.encoding)));
    std::string text;
    const std::string line_end = is_utf16(log.encoding) ? std::string("\r\0\n\0", 4) : "\r\n";
    if (log.at_read_limit) {
      for (const std::string& first : log.pieces) {
        for (const std::string& second : log.pieces) {
          for (const std::string& third : log.pieces) {
            std::string pieces = first + second + third;
            std::size_t length = decoded_form(log.encoding, pieces + "x").size() - 1;
            for (std::size_t wanted : {LogReader::read_limit - 1, LogReader::read_limit, LogReader::read_limit + 1}) {
              text += pieces + std::string(wanted - length, 'x') + "\n";  // a CR would hide one byte too few
            }
          }
        }
      }
    } else {
      for (int line = 0; line < 30000; ++line) {
        std::size_t pieces = random() % 4 == 0 ? 30 + random() % 90 : random() % 30;
        for (std::size_t piece = 0; piece < pieces; ++piece) text += log.pieces[random() % log.pieces.size()];
        text += line_end;
      }
    }
    expect_runs_as_decoded_form(log.encoding, text, [&] { return 1 + static_cast<int>(random() % 40); });
  }
}

TEST(DecodedLog, LongJisLinesEndTheirRunsAsTheCp932Log) {
  // Lines longer than a read, each after a short one, in runs that end
  // before it, at each of its reads or after it, and go on: a run that
  // starts inside a line starts after a cut, through a pair where the
  // line is of pairs from its start.
  auto pairs = [](std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) text += "4A";  // 漢
    return text;
  };
  const struct {
    const char* name;
    std::string line;
  } lines[] = {
      {"pairs, then ASCII", "\x1B$B" + pairs(130) + "\x1B(Bx\n"},
      {"pairs to a CR LF", "\x1B$B" + pairs(130) + "\r\n"},
      {"pairs, then a designation and a CR LF", "\x1B$B" + pairs(130) + "\x1B(B\r\n"},
      {"a designation inside the CR LF", "x\x1B$B" + pairs(86) + "\r\x1B(B\n"},  // 175 bytes: two reads
      {"a designation just before the LF", "x\x1B$B" + pairs(87) + "\x1B(B\n"},
      {"88 bytes with a CR LF", std::string(86, 'x') + "\r\n"},
      {"88 bytes with an LF", std::string(87, 'x') + "\n"},
      {"175 bytes with a CR LF", std::string(173, 'x') + "\r\n"},
      {"175 bytes with an LF", std::string(174, 'x') + "\n"},
      {"half-width kana by SO and SI", "\x0E" + std::string(150, '1') + "\x0F\r\n"},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.name);
    for (int first = 1; first <= 4; ++first) {
      for (int then = 1; then <= 6; ++then) {
        SCOPED_TRACE("runs of " + std::to_string(first) + " and " + std::to_string(then));
        int runs = 0;
        expect_runs_as_decoded_form(LogEncoding::iso2022jp, "a\r\n" + line.line + line.line + "end\r\n",
                                    [&] { return runs++ == 0 ? first : then; });
      }
    }
  }
}

TEST(DecodedLog, EscapeSequencesAloneBetweenCharactersAreCrossed) {
  // Far more designations than a block holds between two lines: the reads
  // and positions after them are still those of the cp932 log.
  std::string jis = "\x1B$B$\"\x1B(B\r\n";
  for (int i = 0; i < 400000; ++i) jis += "\x1B(B";
  jis += "\x1B$B$$\x1B(B\r\nend\r\n";
  const std::string cp932 = "\x82\xA0\r\n\x82\xA2\r\nend\r\n";
  TemporaryDirectory directory;
  directory.write_file("cp932.log", cp932);
  directory.write_file("jis.log", jis);
  LogReader plain, decoded;
  ASSERT_TRUE(plain.open((directory.directory() / "cp932.log").c_str(), {false, LogEncoding::cp932}));
  ASSERT_TRUE(decoded.open((directory.directory() / "jis.log").c_str(), {false, LogEncoding::iso2022jp}));
  expect_same_reading(plain, decoded, 5);
}

// A UTF-16 log dense with the location markers' signs, their halves and
// units that hold a sign's units in their other byte: the runs of reads
// stop at the same reads with every mapping of the blocks as with the
// plain one, which compares unit by unit, and every sign is met.
TEST(DecodedLog, Utf16SignsStopTheRunsAtTheSameReadsInEveryMapping) {
  const std::string pieces[] = {"->", "Y-", "BI", ":受", "番", "):", "-", ">", "Y", "B", "I", ":", ")", "受",
                                "x", "あ", "漢", "上", "会", "\x81\x5B" /* ー */, "\r\n", "\n", "  "};
  std::mt19937 random(16);
  std::string cp932;
  while (cp932.size() < 600000) cp932 += pieces[random() % std::size(pieces)];
  struct Run {
    int taken;
    bool marked;
    std::int64_t offset;
    bool operator==(const Run&) const = default;
  };
  TemporaryDirectory directory;
  for (const Conversion& conversion : conversions) {
    if (!is_utf16(conversion.encoding)) continue;
    SCOPED_TRACE(conversion.name);
    directory.write_file("converted.log", conversion.convert(cp932));
    std::vector<Run> plain_runs;
    for (LogReader::Mapping mapping : {LogReader::Mapping::plain, LogReader::Mapping::ssse3, LogReader::Mapping::avx2}) {
      SCOPED_TRACE(log_mapping_name(mapping));
      LogMappingLimit limit(mapping);
      LogReader reader;
      ASSERT_TRUE(reader.open((directory.directory() / "converted.log").c_str(), {false, conversion.encoding}));
      reader.set_signs(location_marker_signs());
      std::vector<Run> runs;
      while (!reader.at_end()) {
        LogReader::ReadRun run = reader.take_reads(40);
        ASSERT_GT(run.taken, 0);
        runs.push_back({run.taken, run.marked, reader.position().offset});
      }
      if (mapping == LogReader::Mapping::plain) {
        plain_runs = runs;
        // Most runs stop at a sign.
        EXPECT_GT(std::count_if(runs.begin(), runs.end(), [](const Run& run) { return run.marked; }), 20000);
        continue;
      }
      ASSERT_EQ(runs.size(), plain_runs.size());
      for (std::size_t k = 0; k < runs.size(); ++k) {
        ASSERT_EQ(runs[k], plain_runs[k]) << "run " << k << " of " << runs.size();
      }
    }
  }
}

TEST(DecodedLog, AJisSignIsMarkedOnlyWhereTheDecodedTextCanHoldIt) {
  // The sign :受 is 受 after a designation in ISO-2022-JP; a 受 of message
  // text, without ':' and escape sequences before it, is no mark.
  struct Case {
    const char* line;
    bool marked;
  };
  const Case cases[] = {
      {"1:\x1B$B<u?.\x1B(B", true},           // 1:受信
      {"1:\x1B(J\x1B$B<u?.\x1B(B", true},    // two designations between
      {"1:\x0E\x0F\x1B$B<u?.\x1B(B", true},  // shifts too
      {"\x1B$B<u?.\x1B(B", false},             // 受信
      {"1;\x1B$B<u?.\x1B(B", false},           // 1;受信
      {"\x1B$B!'<u?.\x1B(B", false},           // ：受信, the full-width colon
      {"1:<u", false},                          // ASCII text
      {"\x1B$BHV9f\x1B(B", true},              // 番号: a sign without one inside
      {"\x1B$B?.<u\x1B(B", false},             // 信受, 受 after another pair
      {"1:\x1B(B\x1B$B<u\x1B(B", true},       // a designation without effect between
      // Signs of ASCII ("BI", "->", "):") are pairs' bytes in double-byte
      // text, and marks only outside it.
      {"\x1B$BBI->\x1B(B", false},
      {"\x1B$B$\"BI):\x1B(B", false},
      {"\x1B$B$\" $\"->\x1B(B", false},       // a blank between pairs keeps the set
      {"\x1B$BBI\x1B(BBILL", true},
      {"\x1B$@$\"\x1B(J->", true},
  };
  TemporaryDirectory directory;
  for (const Case& test : cases) {
    // At every place in a word of the block's map, after a first line.
    for (std::size_t first_line : {1, 40, 58, 59, 60, 61, 62, 63, 64, 80}) {
      for (LogReader::Mapping mapping : log_mappings) {
        SCOPED_TRACE(testing::PrintToString(test.line) + " after " + std::to_string(first_line) + ", mapped " +
                     log_mapping_name(mapping));
        LogMappingLimit limit(mapping);
        directory.write_file("jis.log", std::string(first_line, 'x') + "\r\n" + test.line + "\r\nend\r\n");
        LogReader reader;
        ASSERT_TRUE(reader.open((directory.directory() / "jis.log").c_str(), {false, LogEncoding::iso2022jp}));
        reader.set_signs(location_marker_signs());
        LogReader::ReadRun run = reader.take_reads(10);
        EXPECT_EQ(run.marked, test.marked);
        if (test.marked) {
          EXPECT_EQ(run.taken, 2);
        }
      }
    }
  }
}

}  // namespace
