// Packed logs in whole runs.  A log packed in any form — gzip, bzip2, xz,
// zstd, a ZIP whose file is stored or deflated, an LZH archive of any
// method and header level — goes through the same scripted run as the
// plain cp932 log and leaves the same NIFTY.MAC, reply files and memo.doc
// and shows the same screens, also when the log inside is UTF-8 or
// ISO-2022-JP.  Then the archives of several files, the member chosen or
// missing, damaged and truncated files, an encrypted member, the temporary
// file's place unusable or full, and a signal during the index pass.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/cp932_text.h"
#include "support/packed_forms.h"
#include "support/program_run.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"
#include "support/scripted_log_run.h"
#include "support/temporary_directory.h"
#include "support/viewer_fixture.h"

namespace {

const std::string sample_path = TOBI482_EXAMPLES "/NIF1226.LOG";

struct InsideLog {
  std::string name;
  std::string path;         // the cp932 log
  std::string search_word;  // cp932
  const char* charset;      // iconv's name of the encoding inside; nullptr: the cp932 bytes
  std::string lzh_fixture;  // its LZH archive in tests/golden/packed
};

std::vector<InsideLog> inside_logs() {
  return {
      {"sample_log", sample_path, "mizuku", nullptr, "sample_log.lzh"},
      {"page_sample", fixture_log("page_sample.log"), "質問", nullptr, "page_sample.lzh"},
      {"long_line", fixture_log("long_line.log"), "TOP", nullptr, "long_line.lzh"},
      {"crlf_eof", fixture_log("crlf_eof.log"), "abc", nullptr, "crlf_eof.lzh"},
      {"empty", fixture_log("empty.log"), "mizuku", nullptr, "empty.lzh"},
      {"lines21_no_last_lf", fixture_log("lines21_no_last_lf.log"), "line 2", nullptr, "lines21_no_last_lf.lzh"},
      {"sample_log_utf8", sample_path, "mizuku", "UTF-8", "sample_log_utf8.lzh"},
      {"sample_log_jis", sample_path, "mizuku", "ISO-2022-JP", "sample_log_jis.lzh"},
      {"page_sample_utf8", fixture_log("page_sample.log"), "質問", "UTF-8", "page_sample_utf8.lzh"},
      {"page_sample_jis", fixture_log("page_sample.log"), "質問", "ISO-2022-JP", "page_sample_jis.lzh"},
  };
}

// The run on the plain cp932 log, with the encoding told from the log.
const RunRecord& plain_run(const std::string& path, const std::string& search_word) {
  static std::map<std::string, RunRecord> runs;
  auto found = runs.find(path);
  if (found == runs.end()) found = runs.emplace(path, scripted_log_run(read_whole_file(path), search_word, {})).first;
  return found->second;
}

struct PackedCase {
  std::string name;
  InsideLog inside;
  std::optional<Packing> packing;  // made by the tool; else the LZH fixture
  std::string lzh_fixture;
  std::vector<std::string> options{};  // --log-encoding forced, or none
};

void PrintTo(const PackedCase& c, std::ostream* os) { *os << c.name; }

std::vector<PackedCase> packed_cases() {
  std::vector<PackedCase> cases;
  for (const InsideLog& inside : inside_logs()) {
    for (Packing packing : {Packing::gzip, Packing::bzip2, Packing::xz, Packing::zstd, Packing::zip_stored,
                            Packing::zip_deflated}) {
      cases.push_back({inside.name + "_" + packing_name(packing), inside, packing, ""});
    }
    cases.push_back({inside.name + "_lzh", inside, std::nullopt, inside.lzh_fixture});
  }
  // The encodings inside forced.
  const std::vector<InsideLog> logs = inside_logs();
  for (const InsideLog& inside : logs) {
    if (!inside.charset) continue;
    std::string option = std::string("--log-encoding=") + (inside.charset == std::string("UTF-8") ? "utf-8" : "iso-2022-jp");
    cases.push_back({inside.name + "_gzip_forced", inside, Packing::gzip, "", {option}});
    cases.push_back({inside.name + "_lzh_forced", inside, std::nullopt, inside.lzh_fixture, {option}});
  }
  // The sample log in LZH's other methods and header levels.
  for (const char* variant : {"stored", "lh6", "lh7", "level0", "level1"}) {
    cases.push_back({std::string("sample_log_lzh_") + variant, inside_logs().front(), std::nullopt,
                     std::string("sample_log_") + variant + ".lzh"});
  }
  return cases;
}

class PackedLogRun : public testing::TestWithParam<PackedCase> {};

TEST_P(PackedLogRun, SameFilesAndScreensAsThePlainLog) {
  const PackedCase& c = GetParam();
  const RunRecord& expected = plain_run(c.inside.path, c.inside.search_word);
  ASSERT_EQ(expected.exit_status, 1) << "the run ends at exit answer 3";
  ASSERT_TRUE(expected.files.contains("RES3.res") && expected.files.contains("memo.doc"))
      << "the script registers a mail and a reply and saves views";

  std::string packed;
  if (c.packing) {
    std::string log = read_whole_file(c.inside.path);
    if (c.inside.charset) {
      std::optional<std::string> converted = iconv_converted(log, c.inside.charset, "CP932");
      ASSERT_TRUE(converted) << "iconv converts the log";
      log = *converted;
    }
    packed = packed_by_tool(*c.packing, log);
  } else {
    packed = packed_fixture(c.lzh_fixture);
  }
  RunRecord run = scripted_log_run(packed, c.inside.search_word, c.options);

  EXPECT_EQ(run.exit_status, expected.exit_status);
  EXPECT_EQ(run.errors, expected.errors);
  EXPECT_EQ(run.files, expected.files);
  EXPECT_EQ(run.screens, expected.screens);
}

INSTANTIATE_TEST_SUITE_P(Table, PackedLogRun, testing::ValuesIn(packed_cases()),
                         [](const testing::TestParamInfo<PackedCase>& case_info) { return case_info.param.name; });

const std::string page_one_and_out = "x2x" "6" "\x1b" "1" "x" "x2x22" "1";

// Runs the program on `packed`, put in as `log_name`, with `options`
// before the log, fed `input`.
ChildResult run_on(const ProgramRun& run, const std::string& packed, const std::vector<std::string>& options,
                   const std::string& input = page_one_and_out, const std::string& log_name = "NIF0904.LOG") {
  run.write_file(log_name, packed);
  RunOptions run_options;
  run_options.environment = quiet_environment(run.directory());
  run_options.arguments = options;
  run_options.arguments.push_back(log_name);
  return run.run(input, run_options);
}

std::string several_zip() {
  return zip_archive({{"NIF0904.LOG", read_whole_file(fixture_log("page_sample.log"))},
                      {"NIF1226.LOG", read_whole_file(sample_path)},
                      {"OLD/", ""},
                      {"OLD/NIF0101.LOG", read_whole_file(fixture_log("crlf_eof.log"))}});
}

struct SeveralCase {
  const char* name;
  std::string archive;
};

std::vector<SeveralCase> several_cases() {
  return {{"zip", several_zip()}, {"lzh", packed_fixture("several.lzh")}};
}

const std::string member_names = "NIF0904.LOG\nNIF1226.LOG\nOLD/NIF0101.LOG\n";

TEST(PackedLogMembers, SeveralFilesWithoutAChoiceEndBeforeAnythingIsWritten) {
  for (const SeveralCase& c : several_cases()) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    run.write_file("NIFTY.MAC", "old macro\r\n");
    ChildResult result = run_on(run, c.archive, {});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.errors,
              "tobi482: NIF0904.LOG holds several files; choose one with --log-member=NAME\n" + member_names);
    EXPECT_EQ(result.output, "") << "not even the intro screen";
    EXPECT_EQ(run.read_file("NIFTY.MAC"), "old macro\r\n");
  }
}

TEST(PackedLogMembers, AMemberNotHeldIsSaidWithTheNames) {
  for (const SeveralCase& c : several_cases()) {
    for (const char* missing : {"NIF9999.LOG", "OLD", "OLD/", "nif1226.log"}) {
      SCOPED_TRACE(std::string(c.name) + " " + missing);
      ProgramRun run;
      ChildResult result = run_on(run, c.archive, {std::string("--log-member=") + missing});
      EXPECT_EQ(result.exit_status, 2);
      EXPECT_EQ(result.errors, "tobi482: NIF0904.LOG holds no file " + std::string(missing) +
                                   "; choose one with --log-member=NAME\n" + member_names);
      EXPECT_FALSE(run.has_file("NIFTY.MAC"));
    }
  }
}

TEST(PackedLogMembers, TheMemberChosenRunsAsThePlainLog) {
  struct Choice {
    const char* member;
    std::string path;
    std::string search_word;
  };
  const Choice choices[] = {{"NIF1226.LOG", sample_path, "mizuku"},
                            {"OLD/NIF0101.LOG", fixture_log("crlf_eof.log"), "abc"}};
  for (const SeveralCase& c : several_cases()) {
    for (const Choice& choice : choices) {
      SCOPED_TRACE(std::string(c.name) + " " + choice.member);
      const RunRecord& expected = plain_run(choice.path, choice.search_word);
      // Both options' forms; the archive's name and the member's are more
      // than the status line's 19 bytes, so it shows the archive's alone.
      for (bool separate : {false, true}) {
        std::vector<std::string> options;
        if (separate) {
          options = {"--log-member", choice.member};
        } else {
          options = {std::string("--log-member=") + choice.member};
        }
        RunRecord run = scripted_log_run(c.archive, choice.search_word, options);
        EXPECT_EQ(run.exit_status, expected.exit_status);
        EXPECT_EQ(run.errors, expected.errors);
        EXPECT_EQ(run.files, expected.files);
        EXPECT_EQ(run.screens, expected.screens);
      }
    }
  }
}

TEST(PackedLogMembers, TheStatusLineNamesTheMemberWhenBothFit) {
  struct NameCase {
    const char* log_name;
    const char* shown;
  };
  const NameCase names[] = {
      {"L.ZIP", "[ L.ZIP:NIF1226.LOG - P1/"},          // 17 bytes
      {"LOGS1995.ZIP", "[ LOGS1995.ZIP - P1/"},       // 24 bytes with the member: the archive's alone
  };
  for (const NameCase& name : names) {
    SCOPED_TRACE(name.log_name);
    ProgramRun run;
    ChildResult result = run_on(run, several_zip(), {"--log-member=NIF1226.LOG"}, page_one_and_out, name.log_name);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_NE(result.output.find(name.shown), std::string::npos);
  }
  // An archive of one file: its name alone.
  ProgramRun run;
  ChildResult result = run_on(run, zip_archive({{"NIF1226.LOG", read_whole_file(sample_path)}}), {},
                              page_one_and_out, "L.ZIP");
  EXPECT_NE(result.output.find("[ L.ZIP - P1/"), std::string::npos);
}

TEST(PackedLogMembers, CP932NamesAreShownAndChosenInTheConsoleEncoding) {
  // The archives of Japanese PCs name their files in cp932 (this literal's
  // bytes are cp932).
  const std::string cp932_name = "ログ.LOG";
  const std::string log = "ログの一行め\r\nline 2\r\n";
  const std::string archive = zip_archive({{cp932_name, log}, {"A.LOG", "a\r\n"}});
  const std::string save_first_view = "x2x" "6" + std::string("\0\x42", 2) + "\x1b" "3x";
  struct ConsoleCase {
    const char* lang;
    std::string shown;  // the name as listed, and as typed to choose it
  };
  const ConsoleCase consoles[] = {{"C.UTF-8", utf8(cp932_name)}, {"C", cp932_name}};
  for (const ConsoleCase& console : consoles) {
    SCOPED_TRACE(console.lang);
    ProgramRun listed;
    listed.write_file("NIF0904.LOG", archive);
    RunOptions options;
    options.environment = quiet_environment(listed.directory(), console.lang);
    options.arguments = {"NIF0904.LOG"};
    ChildResult result = listed.run("", options);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.errors, "tobi482: NIF0904.LOG holds several files; choose one with --log-member=NAME\n" +
                                 console.shown + "\nA.LOG\n");

    ProgramRun chosen;
    chosen.write_file("NIF0904.LOG", archive);
    options.environment = quiet_environment(chosen.directory(), console.lang);
    options.arguments = {"--log-member=" + console.shown, "NIF0904.LOG"};
    result = chosen.run(save_first_view, options);
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    EXPECT_EQ(chosen.read_file("memo.doc"), log);
  }
}

TEST(PackedLogMembers, DirectoriesAreNoMembers) {
  // One file beside directories is the archive's one file.
  std::string archive = zip_archive({{"OLD/", ""}, {"NEW/", ""}, {"NEW/NIF1226.LOG", read_whole_file(sample_path)}});
  RunRecord run = scripted_log_run(archive, "mizuku", {});
  const RunRecord& expected = plain_run(sample_path, "mizuku");
  EXPECT_EQ(run.exit_status, expected.exit_status);
  EXPECT_EQ(run.files, expected.files);
  EXPECT_EQ(run.screens, expected.screens);
  // Directories alone are no files at all.
  ProgramRun empty_run;
  ChildResult result = run_on(empty_run, zip_archive({{"OLD/", ""}}), {});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors, "tobi482: NIF0904.LOG is a ZIP archive that holds no files\n");
  EXPECT_FALSE(empty_run.has_file("NIFTY.MAC"));
}

TEST(PackedLogMembers, AnEncryptedMemberIsSaidBeforeAnythingIsWritten) {
  std::string archive = zip_archive({{"NIF1226.LOG", read_whole_file(sample_path)}}, "-P secret");
  ProgramRun run;
  ChildResult result = run_on(run, archive, {});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.errors, "tobi482: NIF1226.LOG in NIF0904.LOG is encrypted; unpack it with its password first\n");
  EXPECT_FALSE(run.has_file("NIFTY.MAC"));
}

// A log of numbered lines, long enough that its packed forms hold many
// blocks of the unpacker.
const std::string long_log = numbered_log(40000);

// The end of the log as the index screen says it: the byte count, and the
// line's text after it; nothing when no such line was shown.
std::optional<std::pair<std::size_t, std::string>> damage_line(const std::string& output) {
  const std::string head = "★LOG は ";
  std::size_t at = output.find(head);
  if (at == std::string::npos) return std::nullopt;
  std::size_t digits = at + head.size();
  std::size_t end = output.find(' ', digits);
  std::size_t line_end = output.find('\x1b', end);
  return std::make_pair(std::stoul(output.substr(digits, end - digits)), output.substr(end, line_end - end));
}

TEST(PackedLogDamage, ACutFileKeepsThePagesBeforeTheCutAndSaysWhereTheLogEnds) {
  struct CutCase {
    const char* name;
    std::string log;  // unpacked
    std::string packed;
    const char* reason;  // in what the line says
  };
  const std::string sample = read_whole_file(sample_path);
  const CutCase cuts[] = {
      {"gzip", long_log, packed_by_tool(Packing::gzip, long_log), "truncated gzip input)"},
      {"bzip2", long_log, packed_by_tool(Packing::bzip2, long_log), "truncated bzip2 input)"},
      {"xz", long_log, packed_by_tool(Packing::xz, long_log), "Lzma library error"},
      {"zstd", long_log, packed_by_tool(Packing::zstd, long_log), "Truncated zstd input)"},
      {"zip_deflated", long_log, packed_by_tool(Packing::zip_deflated, long_log), "ZIP decompression failed"},
      {"zip_stored", long_log, packed_by_tool(Packing::zip_stored, long_log), "Truncated ZIP file data)"},
      {"lzh_stored", sample, packed_fixture("sample_log_stored.lzh"), "Truncated LHa file data)"},
  };
  const std::string script = "x2x" "6" + std::string("\0\x42", 2) + "\x1b" "3x";
  for (const CutCase& cut : cuts) {
    SCOPED_TRACE(cut.name);
    ProgramRun run;
    ChildResult result = run_on(run, cut.packed.substr(0, cut.packed.size() * 2 / 3), {}, script);
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    auto line = damage_line(result.output);
    ASSERT_TRUE(line) << "the index screen says where the log ends";
    EXPECT_NE(line->second.find(cut.reason), std::string::npos) << utf8(line->second);
    ASSERT_LT(line->first, cut.log.size());
    // The start screen, which waits for the first key, says it again.
    std::size_t start_screen = result.output.find("★ふりだし");
    ASSERT_NE(start_screen, std::string::npos);
    EXPECT_GT(result.output.rfind("★LOG は ", start_screen), result.output.rfind("\x1b[2J", start_screen));
    // The pages are those of the log's first bytes, up to where it ends.
    ProgramRun plain;
    ChildResult plain_result = run_on(plain, cut.log.substr(0, line->first), {}, script);
    EXPECT_EQ(run.read_file("memo.doc"), plain.read_file("memo.doc"));
    EXPECT_EQ(run.read_file("RES1.res"), plain.read_file("RES1.res"));
    EXPECT_EQ(run.read_file("NIFTY.MAC"), plain.read_file("NIFTY.MAC"));
    EXPECT_NE(result.output.find(" - P1/"), std::string::npos);
  }
}

TEST(PackedLogDamage, AStartThatIsNoPackedFormIsReadAsThePlainLogOrSaidBroken) {
  struct StartCase {
    const char* name;
    std::string log;
    bool plain;  // read as the plain log; else an empty log said to be damaged at byte 0
  };
  const std::string text = "PK\x03\x04 is how a ZIP begins\r\nline 2\r\n";
  const StartCase starts[] = {
      {"zip_local_header_then_text", text, true},
      {"lzh_method_then_text", "ab-lh5- is an LZH method\r\n", true},
      {"bzip2_letters_then_text", "BZh9 looks like bzip2\r\n", true},
      {"gzip_header_then_garbage", std::string("\x1f\x8b\x08\x00", 4) + "garbage garbage\r\n", false},
      {"xz_magic_then_garbage", std::string("\xfd" "7zXZ\0", 6) + "garbage garbage\r\n", false},
  };
  const std::string script = "x2x" "6" + std::string("\0\x42", 2) + "\x1b" "3x";
  for (const StartCase& start : starts) {
    SCOPED_TRACE(start.name);
    ProgramRun run;
    ChildResult result = run_on(run, start.log, {}, script);
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    auto line = damage_line(result.output);
    if (start.plain) {
      EXPECT_FALSE(line);
      EXPECT_EQ(run.read_file("memo.doc"), start.log) << "the view saved is the log's bytes";
    } else {
      ASSERT_TRUE(line);
      EXPECT_EQ(line->first, 0u);
      EXPECT_EQ(run.read_file("memo.doc"), "") << "no binary page";
    }
  }
}

TEST(PackedLogTemporaryFile, AnUnusableTmpdirGivesWayToTmp) {
  std::string packed = packed_by_tool(Packing::gzip, read_whole_file(sample_path));
  const RunRecord& expected = plain_run(sample_path, "mizuku");
  for (const char* tmpdir : {"/nonexistent/directory", "/dev/null", ""}) {
    SCOPED_TRACE(tmpdir);
    ProgramRun run;
    run.write_file("NIF0904.LOG", packed);
    RunOptions options;
    options.environment = quiet_environment(run.directory());
    for (std::string& entry : options.environment) {
      if (entry.starts_with("TMPDIR=")) entry = std::string("TMPDIR=") + tmpdir;
    }
    options.arguments = {"NIF0904.LOG", "mizuku"};
    ChildResult result = run.run(whole_viewer_script, options);
    EXPECT_EQ(result.exit_status, expected.exit_status);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(run.read_file("memo.doc"), expected.files.at("memo.doc"));
    EXPECT_EQ(run.read_file("NIFTY.MAC"), expected.files.at("NIFTY.MAC"));
  }
}

TEST(PackedLogTemporaryFile, ALogThatUnpacksPastTheRoomLeftEndsWithStatusOneAndKeepsTheMacro) {
  // A file size limit makes the temporary file's writes fail as a full
  // disk does; the macro file's start section is far below it.
  for (Packing packing : {Packing::gzip, Packing::zip_deflated}) {
    SCOPED_TRACE(packing_name(packing));
    ProgramRun run;
    run.write_file("NIF0904.LOG", packed_by_tool(packing, long_log));
    RunOptions options;
    options.environment = quiet_environment(run.directory());
    options.arguments = {"NIF0904.LOG"};
    options.file_size_limit = 512 * 1024;
    ChildResult result = run.run(page_one_and_out, options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(result.errors.starts_with("tobi482: NIF0904.LOG unpacks to more than " + run.directory().string() +
                                          " can hold (stopped after "))
        << result.errors;
    EXPECT_TRUE(result.errors.ends_with("; make room there or set TMPDIR to a larger place\n")) << result.errors;
    EXPECT_EQ(run.read_file("NIFTY.MAC"), start_section()) << "the macro keeps what was written";
    EXPECT_FALSE(run.has_file("RES1.res")) << "no page was drawn";
  }
}

// The files in `directory` whose names start "tobi482-".
std::vector<std::string> temporary_files_in(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename();
    if (name.starts_with("tobi482-")) names.push_back(name);
  }
  return names;
}

// The size of a file of `directory`, no longer in it, that the process
// holds open; -1 when it holds none.
long long removed_file_size_in(pid_t pid, const std::filesystem::path& directory) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    if (error) continue;
    std::string text = target.string();
    if (!text.starts_with(directory.string() + "/tobi482-") || !text.ends_with(" (deleted)")) continue;
    auto size = std::filesystem::file_size(entry.path(), error);  // through the link, to the file itself
    if (!error) return static_cast<long long>(size);
  }
  return -1;
}

TEST(PackedLogTemporaryFile, ASignalDuringTheIndexPassLeavesNoTemporaryFile) {
  // bzip2 unpacks slowly: concatenated streams of a long log give an index
  // pass of a second or more.
  std::string one = packed_by_tool(Packing::bzip2, long_log);
  std::string packed;
  constexpr int copies = 12;
  for (int copy = 0; copy < copies; ++copy) packed += one;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    ProgramRun run;
    std::filesystem::path tmpdir = run.directory() / "tmp";
    std::filesystem::create_directory(tmpdir);
    run.write_file("NIF0904.LOG", packed);
    std::vector<std::string> environment = quiet_environment(run.directory());
    for (std::string& entry : environment) {
      if (entry.starts_with("TMPDIR=")) entry = "TMPDIR=" + tmpdir.string();
    }
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    ProgramCommand command({"NIF0904.LOG"}, environment);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(input[0], 0);
      close(input[0]);
      close(input[1]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      if (chdir(run.directory().c_str()) != 0) _exit(126);
      command.exec();
    }
    close(input[0]);
    // The intro's key, the mail answer and the notice's key: the viewer
    // starts and indexes.
    ASSERT_EQ(write(input[1], "x2x", 3), 3);
    // The signal comes once the temporary file has grown, while the
    // unpacking is still far from the log's end.
    long long written = -1;
    for (int wait = 0; wait < 10000 && written <= 0; ++wait) {
      written = removed_file_size_in(pid, tmpdir);
      if (written <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(written, 0) << "the index pass unpacks into a file already removed from " << tmpdir;
    EXPECT_LT(written, static_cast<long long>(long_log.size()) * copies / 2);
    EXPECT_EQ(temporary_files_in(tmpdir), std::vector<std::string>{});
    kill(pid, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(input[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(temporary_files_in(tmpdir), std::vector<std::string>{});
    EXPECT_EQ(temporary_files_in(run.directory()), std::vector<std::string>{});
  }
}

}  // namespace
