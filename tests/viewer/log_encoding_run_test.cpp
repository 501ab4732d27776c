// A capture log reads alike in every encoding: each fixture log, and the
// sample log of examples/, converted by iconv from its cp932 bytes to
// UTF-8, EUC-JP, ISO-2022-JP and UTF-16 in both byte orders (with a BOM,
// which tells it, and without, read as the option says), goes through the
// same scripted run as the cp932 log itself, told from the log and forced
// with --log-encoding, and
// leaves the same NIFTY.MAC, reply files and memo.doc, byte for byte, and
// shows the same screens.
//
// Every fixture converts to every encoding; a fixture whose cp932 bytes
// iconv could not convert to one (invalid cp932, or half-width kana, which
// ISO-2022-JP lacks) would be left out of that column and named here.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/cp932_text.h"
#include "support/scripted_log_run.h"
#include "support/temporary_directory.h"
#include "support/viewer_fixture.h"

namespace {

struct LogFixture {
  std::string path;
  std::string search_word;  // cp932, found in the log where it has text
};

std::vector<LogFixture> log_fixtures() {
  return {
      {fixture_log("conference_header.log"), "今日"},
      {fixture_log("crlf_eof.log"), "abc"},
      {fixture_log("empty.log"), "mizuku"},
      {fixture_log("lines21_lf.log"), "line 1"},
      {fixture_log("lines21_no_last_lf.log"), "line 2"},
      {fixture_log("long_line.log"), "TOP"},
      {fixture_log("mail_then_header.log"), "mail"},
      {fixture_log("page_sample.log"), "質問"},
      {fixture_log("rule1_over_rule6.log"), "MES"},
      {fixture_log("screen_sample.log"), "mizuku"},
      {fixture_log("seventy_lines.log"), "line 3"},
      {TOBI482_EXAMPLES "/NIF1226.LOG", "mizuku"},
  };
}

struct Encoding {
  const char* option_name;  // as --log-encoding takes it
  const char* iconv_name;
  const char* bom = "";  // written before the converted log
  bool told = true;      // the log's first bytes tell it, else only forced
};

const Encoding encodings[] = {
    {"cp932", "CP932"},
    {"utf-8", "UTF-8"},
    {"euc-jp", "EUC-JP-MS"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"utf-16le", "UTF-16LE", "\xFF\xFE"},
    {"utf-16be", "UTF-16BE", "\xFE\xFF"},
    {"utf-16", "UTF-16BE", "\xFE\xFF"},
    {"utf-16", "UTF-16LE", "", false},
    {"utf-16le", "UTF-16LE", "", false},
    {"utf-16be", "UTF-16BE", "", false},
};

// The run on the cp932 log as it is, with the encoding told from the log.
const RunRecord& cp932_run(const LogFixture& fixture) {
  static std::map<std::string, RunRecord> runs;
  auto found = runs.find(fixture.path);
  if (found == runs.end()) {
    found = runs.emplace(fixture.path, scripted_log_run(read_whole_file(fixture.path), fixture.search_word, {})).first;
  }
  return found->second;
}

struct EncodingCase {
  std::string name;
  LogFixture fixture;
  Encoding encoding;
  bool forced;  // --log-encoding given, else told from the log
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

std::string case_name(const std::string& path, const Encoding& encoding, bool forced) {
  std::string name = std::filesystem::path(path).stem().string() + "_" + encoding.option_name +
                     (*encoding.bom ? "" : "_without_bom") + (forced ? "_forced" : "_detected");
  for (char& byte : name) {
    if (!std::isalnum(static_cast<unsigned char>(byte))) byte = '_';
  }
  return name;
}

std::vector<EncodingCase> encoding_cases() {
  std::vector<EncodingCase> cases;
  for (const LogFixture& fixture : log_fixtures()) {
    for (const Encoding& encoding : encodings) {
      for (bool forced : {false, true}) {
        bool reference = std::string(encoding.option_name) == "cp932" && !forced;
        bool named_twice = std::string(encoding.option_name) == "utf-16" && *encoding.bom && !forced;
        if (!reference && !named_twice && (forced || encoding.told)) cases.push_back({case_name(fixture.path, encoding, forced), fixture, encoding, forced});
      }
    }
  }
  return cases;
}

class LogEncodingRun : public testing::TestWithParam<EncodingCase> {};

TEST_P(LogEncodingRun, SameFilesAndScreensAsTheCp932Log) {
  const EncodingCase& c = GetParam();
  const RunRecord& expected = cp932_run(c.fixture);
  ASSERT_EQ(expected.exit_status, 1) << "the run ends at exit answer 3";
  ASSERT_EQ(expected.errors, "");
  ASSERT_TRUE(expected.files.contains("RES3.res") && expected.files.contains("memo.doc"))
      << "the script registers a mail and a reply and saves views";

  std::optional<std::string> log = iconv_converted(read_whole_file(c.fixture.path), c.encoding.iconv_name, "CP932");
  ASSERT_TRUE(log) << "iconv converts the fixture";
  log->insert(0, c.encoding.bom);
  std::vector<std::string> options;
  if (c.forced) options.push_back(std::string("--log-encoding=") + c.encoding.option_name);
  RunRecord converted = scripted_log_run(*log, c.fixture.search_word, options);

  EXPECT_EQ(converted.exit_status, expected.exit_status);
  EXPECT_EQ(converted.errors, expected.errors);
  EXPECT_EQ(converted.files, expected.files);
  EXPECT_EQ(converted.screens, expected.screens);
}

INSTANTIATE_TEST_SUITE_P(Table, LogEncodingRun, testing::ValuesIn(encoding_cases()),
                         [](const testing::TestParamInfo<EncodingCase>& case_info) { return case_info.param.name; });

}  // namespace
