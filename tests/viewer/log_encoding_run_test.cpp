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

#include "support/program_run.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"
#include "support/screen_golden.h"
#include "support/cp932_text.h"
#include "support/viewer_fixture.h"

namespace {

const std::string log_name = "NIF0904.LOG";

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

// Top of the log; pages 1 and 2 saved to memo.doc; paging on past the end
// of the longest log, where the reply target is the conference found last
// (or none); a reply registered there (a new message: the reply file edited
// by an editor that changes nothing, yes, a title, yes); back to the top
// and a mail registered from page 1 (recipient, edit, yes, recipient and
// title, yes); exit answer 3, which leaves the last reply file too.
const std::string f8 = std::string("\0\x42", 2);
const std::string f10 = std::string("\0\x44", 2);
const std::string home = std::string("\0\x47", 2);
const std::string run_script = "x2x" "6" + f8 + " " + f8 + repeated(" ", 12) + f10 + "0\n" "11" "title1\n" "1" +
                               home + "\t" "qzx00001\n" "11" "qzx00001\n" "hi\n" "1" "\x1b" "3x";

struct RunRecord {
  int exit_status = -1;
  std::string errors;
  std::map<std::string, std::string> files;  // everything the run left but the log
  std::string screens;
};

RunRecord scripted_run(const LogFixture& fixture, const std::string& log, const std::vector<std::string>& options) {
  ProgramRun run;
  run.write_file(log_name, log);
  RunOptions run_options;
  run_options.environment = quiet_environment(run.directory());
  run_options.arguments = options;
  run_options.arguments.push_back(log_name);
  run_options.arguments.push_back(fixture.search_word);
  ChildResult result = run.run(run_script, run_options);
  RunRecord record;
  record.exit_status = result.exit_status;
  record.errors = result.errors;
  for (const auto& entry : std::filesystem::directory_iterator(run.directory())) {
    std::string name = entry.path().filename();
    if (name != log_name) record.files[name] = run.read_file(name);
  }
  record.screens = screen_dumps_of(result.output);
  return record;
}

// The run on the cp932 log as it is, with the encoding told from the log.
const RunRecord& cp932_run(const LogFixture& fixture) {
  static std::map<std::string, RunRecord> runs;
  auto found = runs.find(fixture.path);
  if (found == runs.end()) {
    found = runs.emplace(fixture.path, scripted_run(fixture, read_whole_file(fixture.path), {})).first;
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
  RunRecord converted = scripted_run(c.fixture, *log, options);

  EXPECT_EQ(converted.exit_status, expected.exit_status);
  EXPECT_EQ(converted.errors, expected.errors);
  EXPECT_EQ(converted.files, expected.files);
  EXPECT_EQ(converted.screens, expected.screens);
}

INSTANTIATE_TEST_SUITE_P(Table, LogEncodingRun, testing::ValuesIn(encoding_cases()),
                         [](const testing::TestParamInfo<EncodingCase>& case_info) { return case_info.param.name; });

}  // namespace
