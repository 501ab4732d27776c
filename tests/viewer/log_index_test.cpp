#include <gtest/gtest.h>

#include <memory>

#include <random>
#include <string>
#include <vector>

#include "core/console.h"
#include "reply/reply_target.h"
#include "support/console_capture.h"
#include "support/log_mappings.h"
#include "support/screen_golden.h"
#include "support/sparse_file.h"
#include "support/terminal_capture.h"
#include "support/test_terminal.h"
#include "support/temporary_directory.h"
#include "support/viewer_fixture.h"
#include "viewer/location.h"
#include "viewer/log_index.h"
#include "viewer/status_line.h"

namespace {

constexpr const char* top_menu_text = "■ただいま、Ｎｉｆｔｙをさまよっています。";
constexpr const char* mail_menu_text = "■ただいま、電子メールにお立ち寄りしています。";

struct IndexCase {
  const char* log;
  std::int16_t pages;
  std::vector<std::int64_t> offsets;      // page_offsets[1], [2], ...
  std::vector<std::string> locations;     // page_locations[1], [2], ...
  std::string forum;
  std::int16_t conference;
};

std::vector<IndexCase> index_cases() {
  const std::string crlf_header = "- FGALAPA  MES(12):会議室  95/09/04 -\n";
  const std::string conference_header = "- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\n";
  return {
      // One empty page; nothing tracked, so its location stays as it was.
      {"empty.log", 1, {0}, {""}, "", 0},
      // The last line feed makes a second, empty page.
      {"lines21_lf.log", 2, {0, 168}, {" ", ""}, "", 0},
      {"lines21_no_last_lf.log", 1, {0}, {" "}, "", 0},
      // 100 bytes are two reads; the marker split across them is not found.
      {"long_line.log", 2, {0, 139}, {" ", ""}, "", 0},
      // CR LF arrives as LF; the 1Ah ends the data before the TOP menu line.
      {"crlf_eof.log", 1, {0}, {crlf_header}, "FGALAPA", 12},
      {"rule1_over_rule6.log", 1, {0}, {top_menu_text}, "FDOS", 3},
      {"conference_header.log", 1, {0}, {conference_header}, "FGALAPA", 12},
      {"mail_then_header.log", 2, {0, 205}, {mail_menu_text, "- FMIDI  MES(5):音楽の部屋  95/09/04 -\n"}, "FMIDI", 5},
  };
}

TEST(IndexLog, CutsFixtureLogsIntoPagesWithLocations) {
  for (const IndexCase& test : index_cases()) {
    SCOPED_TRACE(test.log);
    ReplyTarget reply;
    ViewerState viewer;
    open_test_log(viewer, fixture_log(test.log));
    console_output_of([&] { index_log(viewer, reply); });
    EXPECT_EQ(viewer.page_count, test.pages);
    EXPECT_EQ(viewer.current_page, test.pages);
    for (std::size_t page = 1; page <= test.offsets.size(); ++page) {
      EXPECT_EQ(viewer.page_offsets[page].offset, test.offsets[page - 1]) << "page " << page;
      EXPECT_EQ(viewer.page_locations[page].view(), test.locations[page - 1]) << "page " << page;
    }
    EXPECT_EQ(reply.reply_forum.view(), test.forum);
    EXPECT_EQ(reply.conference_number, test.conference);
  }
}

TEST(IndexLog, WritesThePageCounterAndTheColoursTrackingLeaves) {
  ReplyTarget reply;
  ViewerState viewer;
  open_test_log(viewer, fixture_log("lines21_lf.log"));
  std::string output = console_output_of([&] { index_log(viewer, reply); });
  // Page 1 has lines (tracking leaves red on normal); page 2 is empty.
  EXPECT_EQ(output,
            "\x1b[16;20H\x1b[37m\x1b[44mindex [ p - 1 ]\n\x1b[0m\x1b[31m"
            "\x1b[16;20H\x1b[37m\x1b[44mindex [ p - 2 ]\n");
}

TEST(IndexLog, StopsCountingAt500Pages) {
  TemporaryDirectory directory;
  directory.enter();
  // 501 full pages, then 10 reads more; the header on the very last line.
  std::string log;
  for (int line = 0; line < 501 * 21 + 9; ++line) log += "line " + std::to_string(line) + "\n";
  std::size_t last_group = 0;
  {
    // Page starts beyond the 500th all go to page 500: the last group of
    // reads begins after 501 * 21 lines.
    std::size_t position = 0;
    for (int line = 0; line < 501 * 21; ++line) position = log.find('\n', position) + 1;
    last_group = position;
  }
  log += "- FDOS  MES(8):/ -\n";
  write_whole_file("big.log", log);
  ReplyTarget reply;
  ViewerState viewer;
  open_test_log(viewer, "big.log");
  std::string output = console_output_of([&] { index_log(viewer, reply); });
  EXPECT_EQ(viewer.page_count, 500);
  EXPECT_EQ(viewer.page_offsets[500].offset, static_cast<std::int64_t>(last_group));
  EXPECT_EQ(viewer.page_offsets[501].offset, 0);
  EXPECT_EQ(viewer.page_locations[500].view(), "- FDOS  MES(8):/ -\n");
  EXPECT_EQ(reply.reply_forum.view(), "FDOS");
  const std::string limit_messages =
      "\x1b[18;20Hわぉ～５００ページを越えてしまった\x1b[19;10H暴走させないためこれ以降はすべて５００頁です";
  // Pages 501 and 502 were started and both came back to 500.
  std::size_t count = 0;
  for (std::size_t at = output.find(limit_messages); at != std::string::npos;
       at = output.find(limit_messages, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 2u);
  EXPECT_NE(output.find(limit_messages + "\x1b[16;20H\x1b[37m\x1b[44mindex [ p - 500 ]\n"), std::string::npos);
}

TEST(IndexLog, ReadsALogPastFourGibibytesToItsEnd) {
  // Captures joined into one file past 4 GiB: a header at its start, a
  // conference header past 4 GiB and a page of lines after it; the holes
  // between read as lines of NUL bytes.  Page 500 is the last group of
  // reads, after the last header, and the reply goes to its conference.
  TemporaryDirectory directory;
  const auto path = directory.directory() / "joined.log";
  const std::int64_t four_gib = std::int64_t{1} << 32, size = four_gib + (1 << 20);
  const std::string header = "- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\r\n";
  std::string tail = "\n" + header;
  for (int line = 1; line <= 19; ++line) tail += "message line " + std::to_string(line) + "\r\n";
  if (!write_sparse_file(path, size, {{0, "- FDOS  MES(8):/ -\r\n"}, {size - static_cast<std::int64_t>(tail.size()), tail}})) {
    GTEST_SKIP() << "no sparse files here";
  }
  ReplyTarget reply;
  ViewerState viewer;
  open_test_log(viewer, path.string());
  console_output_of([&] { index_log(viewer, reply); });
  EXPECT_EQ(viewer.page_count, 500);
  EXPECT_EQ(viewer.page_locations[1].view(), "- FDOS  MES(8):/ -\n");
  EXPECT_EQ(viewer.page_locations[500].view(), "- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\n");
  EXPECT_EQ(reply.reply_forum.view(), "FGALAPA");
  EXPECT_EQ(reply.conference_number, 12);
  // The last page begins past 4 GiB, within the lines after the header
  // or just before them, and ends with the last line of the file.
  EXPECT_GT(viewer.page_offsets[500].offset, size - static_cast<std::int64_t>(tail.size()) - 21 * 87);
  viewer.log.seek(viewer.page_offsets[500]);
  std::string page;
  for (int read = 0; read < 21; ++read) page += viewer.log.read();
  EXPECT_TRUE(viewer.log.at_end());
  EXPECT_TRUE(page.ends_with("message line 19\n")) << page.substr(page.size() - std::min<std::size_t>(page.size(), 40));
}

// The index of a log read one read at a time, with every read tracked, and
// the pass's output written page by page: what the index pass must give,
// however it takes its reads and puts its output together.
struct ReferenceIndex {
  std::int16_t pages = 0;
  std::vector<std::int64_t> offsets;
  std::vector<std::string> locations;
  std::string forum;
  std::int16_t conference = 0;
  std::string output;
};

const std::string limit_notice =
    "\x1b[18;20Hわぉ～５００ページを越えてしまった\x1b[19;10H暴走させないためこれ以降はすべて５００頁です";
const std::string page_end_colours = "\x1b[0m\x1b[31m";

std::string page_counter(int page) { return "\x1b[16;20H\x1b[37m\x1b[44mindex [ p - " + std::to_string(page) + " ]\n"; }

ReferenceIndex reference_index(const std::string& path) {
  ReplyTarget reply;
  ViewerState viewer;
  LogReader& reader = viewer.log;
  reader.open(path.c_str());
  ReferenceIndex index;
  index.offsets.assign(page_table_size, 0);
  index.locations.assign(page_table_size, "");
  index.locations[0] = " ";
  int page = 0, started = 0;
  bool previous_had_lines = false;
  while (!reader.at_end()) {
    page = std::min(++started, static_cast<int>(page_limit));
    index.offsets[page] = reader.position().offset;
    if (previous_had_lines) index.output += page_end_colours;
    if (started > page_limit) index.output += limit_notice;
    index.output += page_counter(page);
    previous_had_lines = false;
    for (int read = 0; read < 21; ++read) {
      std::string_view piece = reader.read();
      if (piece.empty()) continue;
      previous_had_lines = true;
      update_location_and_reply_target(piece, viewer, reply);
      index.locations[page] = std::string(viewer.location_text.view());
    }
  }
  if (previous_had_lines) index.output += page_end_colours;
  index.pages = static_cast<std::int16_t>(page);
  index.forum = std::string(reply.reply_forum.view());
  index.conference = reply.conference_number;
  return index;
}

// The index pass of the log at `path` against that reference.
void expect_index_as(const ReferenceIndex& expected, const std::string& path) {
  ReplyTarget reply;
  ViewerState viewer;
  open_test_log(viewer, path);
  std::string output = console_output_of([&] { index_log(viewer, reply); });
  ASSERT_EQ(viewer.page_count, expected.pages);
  ASSERT_EQ(output, expected.output);
  for (int page = 1; page <= expected.pages; ++page) {
    ASSERT_EQ(viewer.page_offsets[page].offset, expected.offsets[page]) << "page " << page;
    ASSERT_EQ(viewer.page_locations[page].view(), expected.locations[page]) << "page " << page;
  }
  EXPECT_EQ(reply.reply_forum.view(), expected.forum);
  EXPECT_EQ(reply.conference_number, expected.conference);
}

void expect_index_as_reference(const std::string& path) { expect_index_as(reference_index(path), path); }

TEST(IndexLog, AgreesWithTrackingEveryReadOnALargeLog) {
  TemporaryDirectory directory;
  directory.enter();
  std::mt19937 random(137);
  const std::vector<std::string> lines{
      "今日は、パソコン通信の話です。\r\n",
      "00123/00456 QZX48105  山田　太郎   RE:質問です        (95/09/04 12:34)\r\n",
      "> 引用された行です\r\n",
      "\r\n",
      std::string(130, 'w') + "\r\n",
      "- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\r\n",
      "- FDOS  MES(3):雑談  95/09/04 -\n",
      "NIFTY-Serve     TOP\r\n",
      "電子メール（1:受信　2:送信　3:削除）\r\n",
      "番号  登録者ID  登録日  参照  題名\r\n",
      "番号　総数　登録済　最新　　ライブラリ\r\n",
      "利用料金情報    BILL\r\n",
      "Enter Connection-ID  --->\r\n",
      "ID: -> BI Y- ): :\x8e 番号\r\n",
  };
  std::discrete_distribution<int> pick{400, 60, 60, 40, 10, 2, 2, 1, 1, 1, 1, 1, 1, 2};
  std::string log;
  while (log.size() < 1'500'000) log += lines[static_cast<std::size_t>(pick(random))];
  write_whole_file("mixed.log", log);

  expect_index_as_reference("mixed.log");
}

// Marker lines crossing the end of the first block: the same stretch of
// them placed at every offset of a window around it, for every mapping.
// It holds every rule, a marker cut by the 87-byte limit, signs without
// their markers, a rule that wins over a header on the same line, and
// a CR LF before a header's last bytes.
TEST(IndexLog, AgreesWithTrackingEveryReadAcrossTheEndOfABlock) {
  TemporaryDirectory directory;
  directory.enter();
  const std::string stretch = std::string(70, 'a') + "Enter Connection-ID  --->\r\n" +
                              "- FDOS  MES(3):雑談  95/09/04 -\r\n" + "Enter Connection-ID  --->\r\n" +
                              "ID: -> BI Y- ): :\x8e 番号\r\n" + "- FMIDI  MES(5):NIFTY-Serve     TOP -\n" +
                              std::string(60, 'b') + "電子メール（1:受信　2:送信\r\n" + "番号  登録者ID  登録日  参照  題名\n" +
                              "番号　総数　登録済　最新　　ライブラリ\r\n" + "利用料金情報    BILL\n" +
                              "- FGALAPA  MES(12):部屋  95/09/04 -\r\n";
  constexpr std::size_t end = LogReader::block_size;
  for (std::size_t offset = end - stretch.size() - 90; offset <= end + 2; offset += 1) {
    SCOPED_TRACE("stretch at " + std::to_string(offset));
    std::string log;
    while (log.size() + 40 + 40 < offset) log += std::string(39, 'w') + "\n";
    log += std::string(offset - log.size() - 1, 'v') + "\n";
    write_whole_file("edge.log", log + stretch + "今日は\r\n");
    ReferenceIndex expected = reference_index("edge.log");
    for (LogReader::Mapping mapping : log_mappings) {
      SCOPED_TRACE(log_mapping_name(mapping));
      LogMappingLimit limit(mapping);
      expect_index_as(expected, "edge.log");
      if (HasFailure()) return;
    }
  }
}

// Past page 500 the pages are read in batches, and the one that holds the
// end of the log is read again for the start of its last page: logs that
// end at and about the edges of the batches and of their pages, with and
// without a last line feed, at the end of the file or at a 1Ah, with the
// location changing on the way.
struct BatchEdgeCase {
  const char* name;
  int reads_past_limit;  // whole lines after the 500 pages
  std::string end;       // after them
};

void PrintTo(const BatchEdgeCase& c, std::ostream* out) { *out << c.name; }

class IndexPastPage500 : public ::testing::TestWithParam<BatchEdgeCase> {};

TEST_P(IndexPastPage500, AgreesWithTrackingEveryRead) {
  const BatchEdgeCase& c = GetParam();
  TemporaryDirectory directory;
  directory.enter();
  std::string log;
  for (int line = 1; line <= 500 * 21 + c.reads_past_limit; ++line) {
    if (line % 2000 == 0) {
      log += "- FDOS  MES(" + std::to_string(line / 2000) + "):雑談  95/09/04 -\r\n";
    } else {
      log += line % 3 == 0 ? "\n" : "line\n";
    }
  }
  write_whole_file("past.log", log + c.end);
  expect_index_as_reference("past.log");
}

constexpr int batch_reads = 64 * 21;

INSTANTIATE_TEST_SUITE_P(
    Table, IndexPastPage500,
    ::testing::Values(BatchEdgeCase{"ends_with_page_500", 0, ""}, BatchEdgeCase{"one_read_more", 1, ""},
                      BatchEdgeCase{"one_read_more_without_a_line_feed", 0, "last"},
                      BatchEdgeCase{"a_page_less_one_read", 20, ""}, BatchEdgeCase{"a_page", 21, ""},
                      BatchEdgeCase{"a_page_and_one_read", 22, ""}, BatchEdgeCase{"a_batch_less_one_read", batch_reads - 1, ""},
                      BatchEdgeCase{"a_batch", batch_reads, ""}, BatchEdgeCase{"a_batch_and_one_read", batch_reads + 1, ""},
                      BatchEdgeCase{"a_batch_and_a_page", batch_reads + 21, ""},
                      BatchEdgeCase{"batches_and_a_header_last", 5 * batch_reads + 7,
                                    "- FMIDI  MES(5):音楽の部屋  95/09/04 -"},
                      BatchEdgeCase{"batches_then_a_1ah", 3 * batch_reads + 30, "\x1a" + std::string(5000, '\n')}),
    [](const ::testing::TestParamInfo<BatchEdgeCase>& param_info) { return std::string(param_info.param.name); });

// On a terminal the pass leaves out most of its pieces: the screen it ends
// on must be the one that its whole output draws, counter, limit notice and
// colours alike.
TEST(IndexLogOnATerminal, EndsOnTheScreenOfItsWholeOutput) {
  TemporaryDirectory directory;
  directory.enter();
  struct TerminalCase {
    const char* name;
    std::string log;
  };
  std::string text_past_limit;
  while (text_past_limit.size() < 600 * 21 * 30) {
    text_past_limit += "- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\r\n";
    for (int line = 0; line < 40; ++line) text_past_limit += "今日は、パソコン通信の話です。\r\n";
  }
  const TerminalCase cases[] = {
      {"a_page_and_a_half", std::string(31, '\n')},
      {"an_empty_last_page", std::string(21, '\n')},
      {"line_feeds_past_page_500", std::string(700 * 21 + 5, '\n')},
      {"text_past_page_500", text_past_limit},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_whole_file("shown.log", c.log);
    auto index = [] {
      set_color(0);
      clear_screen();
      ReplyTarget reply;
      auto viewer = std::make_unique<ViewerState>();
      open_test_log(*viewer, "shown.log");
      index_log(*viewer, reply);
    };
    std::string whole_output = console_output_of(index);
    TestTerminal terminal(25, 80, AmbiguousWidth::narrow);
    terminal.feed(terminal_output_of(index));
    EXPECT_EQ(terminal.dos_dump(), in_dos_colours(screen_dump_of(whole_output)));
  }
}

TEST(IndexStatus, ShowsNameAndPageCounts) {
  ReplyTarget reply;
  ViewerState viewer;
  viewer.log_file_name.assign("NIF0904.LOG");
  std::string output = console_output_of([&] { show_index_status(viewer, " Indexをしてるらしい。"); });
  EXPECT_EQ(output, "\x1b[37m\x1b[46m\x1b[24;0H■ tobi482 ■ [ NIF0904.LOG - P0/0 ]  Indexをしてるらしい。 \x1b[0m");
}

}  // namespace
