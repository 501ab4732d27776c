// The soak: seeded random key streams through the real program, over random
// small capture logs.  Each stream answers the prompts in the order a run
// meets them (intro, mail question, viewer commands with their dialogs,
// forum questions, log-off question), with answers each prompt understands,
// mixed with noise bytes and typed lines that throw the order off.  The
// shell key "*" never occurs; every editor the program may start is `true`
// (typed as the editor's name in the reply dialog, and as VISUAL, EDITOR
// and the only command on PATH), so no run changes anything outside its
// directory.
//
// Each run passes when the program ends by itself within 5 seconds with
// status 0 or 1, without a sanitizer report, and NIFTY.MAC holds nothing
// but whole CR LF lines.
//
//   TOBI482_SOAK_RUNS        number of runs (default 300)
//   TOBI482_SOAK_FIRST_SEED  seed of the first run (default 1)
//   TOBI482_SOAK_SEED        replays that one seed and prints its case
// tests/hardening/run_soak.sh runs many in parallel processes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/console_io.h"
#include "support/byte_diagnostics.h"
#include "support/program_run.h"
#include "support/quiet_run.h"

namespace {

using namespace std::string_literals;

constexpr double longest_run_seconds = 5.0;
// Never in a stream: the shell key, and the bytes that would give a typed
// command name a meaning of its own to /bin/sh (redirection, sourcing,
// expansion), should noise ever end up as the editor's name.
constexpr std::string_view left_out_bytes = "*.><|&;$`()\\'\"{}";

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine_) < p; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }
  unsigned char byte() { return static_cast<unsigned char>(between(0, 255)); }

 private:
  std::mt19937_64 engine_;
};

// --- capture logs ---

const std::vector<std::string> forum_words = {"FGALAPA", "FGALEL", "FWINF", "FGALWT", "FASCII",
                                              "FTOOLONGFORUMNAMEFORTHEREPLYFIELDOFTHIRTYNINEBYTES", "MAIL"};

std::string conference_header(Rng& rng) {
  std::string number = std::to_string(rng.pick(std::vector<int>{1, 2, 12, 0, -3, 32767, 70000, 999999999}));
  if (rng.chance(0.1)) number = "(" + number + ")";
  std::string line = "- " + rng.pick(forum_words) + "  MES(" + number + "):";
  line += rng.pick(std::vector<std::string>{"パソコン通信の部屋", "雑談", "ｶﾀｶﾅ", std::string(60, 'w')});
  line += "  95/09/04 -";
  return line;
}

std::string random_bytes(Rng& rng, int length) {
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes.push_back(static_cast<char>(rng.byte()));
  return bytes;
}

std::string log_line(Rng& rng) {
  switch (rng.between(0, 15)) {
    case 0: return "NIFTY-Serve     TOP";
    case 1: return "Enter Connection-ID  --->";
    case 2: return "利用料金情報    BILL";
    case 3: return "電子メール（1:受信　2:送信";
    case 4: return "番号  登録者ID  登録日  参照  題名";
    case 5: return "番号　総数　登録済　最新　　ライブ";
    case 6:
    case 7: return conference_header(rng);
    case 8: return "00123/00456 QZX48105  山田　太郎   RE:質問です        (95/09/04 12:34)";
    case 9: return std::string(static_cast<std::size_t>(rng.between(88, 300)), 'L');
    case 10: return random_bytes(rng, rng.between(0, 120));
    case 11: return "\x1b[2J\x1b]0;title\x07\x1b[6n mizuku";
    case 12: return std::string(static_cast<std::size_t>(rng.between(1, 90)), '\0');
    default: return rng.pick(std::vector<std::string>{"今日は。", "mizukuさん、こんにちは。", "", "RE: 質問です", "  "});
  }
}

std::string capture_log(Rng& rng) {
  std::string log;
  int lines = rng.chance(0.1) ? rng.between(200, 700) : rng.between(0, 90);
  for (int i = 0; i < lines; ++i) {
    log += log_line(rng);
    log += rng.chance(0.8) ? "\r\n" : rng.chance(0.5) ? "\n" : "\r";
  }
  if (rng.chance(0.05)) log += "\x1a" "after the end\r\n";
  if (rng.chance(0.2)) log += "last line without its end";
  return log;
}

// --- key streams ---

class StreamBuilder {
 public:
  StreamBuilder(Rng& rng, double noise_rate) : rng_(rng), noise_rate_(noise_rate) {}

  void key(unsigned char byte) {
    noise();
    put(byte);
  }
  void any_key() { key(safe_byte()); }
  // One of the keys, or (rarely) any byte.
  void answer(std::string_view keys) {
    if (rng_.chance(0.1)) {
      any_key();
    } else {
      key(static_cast<unsigned char>(keys[static_cast<std::size_t>(rng_.between(0, int(keys.size()) - 1))]));
    }
  }
  void line(std::string_view text) {
    noise();
    if (rng_.chance(0.05)) bytes_ += rng_.chance(0.5) ? "\n" : "   \n";  // an empty line first
    for (char byte : text) put(static_cast<unsigned char>(byte));
    bytes_ += rng_.chance(0.1) ? "\r\n" : "\n";
  }
  void number_line(const std::vector<std::string>& numbers) { line(rng_.chance(0.1) ? junk_word() : rng_.pick(numbers)); }

  std::string junk_word() {
    std::string word;
    int length = rng_.between(1, rng_.chance(0.1) ? 120 : 12);
    for (int i = 0; i < length; ++i) word.push_back(static_cast<char>(safe_printable()));
    return word;
  }

  const std::string& bytes() const { return bytes_; }

 private:
  void put(unsigned char byte) {
    if (left_out_bytes.find(static_cast<char>(byte)) == std::string_view::npos) bytes_.push_back(static_cast<char>(byte));
  }

  unsigned char safe_byte() {
    for (;;) {
      unsigned char byte = rng_.byte();
      if (left_out_bytes.find(static_cast<char>(byte)) == std::string_view::npos) return byte;
    }
  }
  unsigned char safe_printable() {
    for (;;) {
      auto byte = static_cast<unsigned char>(rng_.between(0x21, 0x7e));
      if (left_out_bytes.find(static_cast<char>(byte)) == std::string_view::npos) return byte;
    }
  }

  void noise() {
    if (!rng_.chance(noise_rate_)) return;
    switch (rng_.between(0, 3)) {
      case 0: put(safe_byte()); break;
      case 1: {
        std::string text = junk_word() + (rng_.chance(0.5) ? " " + junk_word() : "");
        for (char byte : text) put(static_cast<unsigned char>(byte));
        bytes_ += "\n";
        break;
      }
      case 2: bytes_ += "\n"; break;
      default: {
        // A whole PC key: 0 and a scan code.
        put(0);
        put(static_cast<unsigned char>(rng_.between(0x3b, 0x53)));
        break;
      }
    }
  }

  Rng& rng_;
  double noise_rate_;
  std::string bytes_;
};

constexpr unsigned char kana_one = 0xC7, kana_two = 0xCC, kana_three = 0xB1, kana_e = 0xB2;

const std::vector<std::string> words_for_titles = {"resだよん", "hello", "題名", std::string(100, 't'), "x"};
const std::vector<std::string> mail_ids = {"qzx48105", "ABC12345", "!", std::string(60, 'i'), "(..)"};

void emit_title(StreamBuilder& stream, Rng& rng) {
  stream.line(rng.chance(0.1) ? stream.junk_word() : rng.pick(words_for_titles));
}

void emit_mail_form(StreamBuilder& stream, Rng& rng) {
  std::string id = rng.pick(mail_ids);
  stream.line(id == "!" ? "QZX48105" : id);
  emit_title(stream, rng);
}

// The reply dialog, from its first menu to one of its ends.
void emit_reply_dialog(StreamBuilder& stream, Rng& rng, bool mail_target, bool new_message) {
  for (int menus = 0; menus < 4; ++menus) {
    int choice = rng.between(0, 99);
    if (choice < 60) {
      stream.answer(std::string{'1', char(kana_one)});
      break;
    }
    if (choice < 70) {
      stream.answer(std::string{'3', char(kana_three)});  // the memo in the editor, then the dialog ends
      return;
    }
    if (choice < 85) {
      stream.answer(std::string{'E', 'e', char(kana_e)});
      stream.line("true");  // the editor's name, for the rest of the dialog
      continue;
    }
    stream.answer("0x");
    return;
  }
  // After the editor.
  for (;;) {
    int choice = rng.between(0, 99);
    if (choice < 70) {
      stream.answer(std::string{'1', char(kana_one)});
      break;
    }
    if (choice < 85) {
      stream.answer(std::string{'2', char(kana_two)});  // the editor again
      continue;
    }
    stream.answer("03");
    return;
  }
  if (mail_target) {
    emit_mail_form(stream, rng);
  } else if (new_message) {
    emit_title(stream, rng);
  }
  for (int confirms = 0; confirms < 4; ++confirms) {
    int choice = rng.between(0, 99);
    if (choice < 60) {
      stream.answer(std::string{'1', char(kana_one)});
      return;
    }
    if (choice < 85) {
      stream.answer(std::string{'2', '3', char(kana_two), char(kana_three)});
      // The forum form: forum, conference, reply number, then a title for
      // a new message; "MAIL" goes on to the mail form.
      std::string forum = rng.chance(0.15) ? "mail" : rng.pick(forum_words);
      if (rng.chance(0.1)) forum = stream.junk_word();
      stream.line(forum);
      if (forum == "mail" || forum == "MAIL") {
        emit_mail_form(stream, rng);
      } else {
        stream.number_line({"2", "12", "-1", "99999"});
        std::string reply = rng.pick(std::vector<std::string>{"0", "1682", "0", "-7"});
        stream.number_line({reply});
        if (reply == "0") emit_title(stream, rng);
      }
      continue;
    }
    stream.answer("0x");
    return;
  }
}

struct ViewerCommandKeys {
  std::string_view bytes;  // the bytes that select it; a direct key first where there is one
  bool has_direct_key;
  int weight;
};

enum class Follow { nothing, one_key, page_number, reply, mail, exit_go_on };

struct CommandChoice {
  ViewerCommandKeys keys;
  Follow follow;
};

const std::vector<CommandChoice> command_choices = {
    {{" 3\x3d\x4d\x51", true, 20}, Follow::nothing},          // next page
    {{"5\x3f\x49\x4b", false, 8}, Follow::nothing},           // previous page
    {{"6\x40\x47", false, 3}, Follow::nothing},               // top
    {{"\x08" "7\x41", true, 5}, Follow::page_number},         // jump
    {{"\x50", false, 8}, Follow::nothing},                    // line down
    {{"\x48", false, 5}, Follow::nothing},                    // line up
    {{"\x0d" "1\x3b", true, 3}, Follow::one_key},             // help
    {{"2\x3c", false, 2}, Follow::one_key},                   // notice
    {{"8\x42\x52", false, 5}, Follow::nothing},               // memo save
    {{"9\x43\x53", false, 2}, Follow::nothing},               // memo clear
    {{"0\x44\x4f", false, 8}, Follow::reply},                 // reply registration
    {{"\x09" "4\x3e", true, 5}, Follow::mail},                // mail registration
    {{"\x00", false, 3}, Follow::one_key},                    // rest screen
    {{"\x1b" "Ee", true, 3}, Follow::exit_go_on},             // exit menu, then back
};

const CommandChoice& pick_command(Rng& rng) {
  int total = 0;
  for (const CommandChoice& choice : command_choices) total += choice.keys.weight;
  int chosen = rng.between(1, total);
  for (const CommandChoice& choice : command_choices) {
    chosen -= choice.keys.weight;
    if (chosen <= 0) return choice;
  }
  return command_choices.front();
}

// The command's byte: alone as the first command or as a direct key, else
// after the byte that a two-byte key (or any other byte) sends first.
void emit_command_byte(StreamBuilder& stream, Rng& rng, std::string_view bytes, bool has_direct_key, bool first) {
  auto chosen = static_cast<unsigned char>(bytes[static_cast<std::size_t>(rng.between(0, int(bytes.size()) - 1))]);
  bool direct = has_direct_key && chosen == static_cast<unsigned char>(bytes[0]);
  if (!first && !direct) stream.key(rng.chance(0.7) ? 0 : static_cast<unsigned char>(rng.between('a', 'z') & ~0x20));
  stream.key(chosen);
}

// Returns false when the stream leaves the program there.
bool emit_viewer(StreamBuilder& stream, Rng& rng) {
  int commands = rng.between(0, 40);
  for (int i = 0; i < commands; ++i) {
    const CommandChoice& choice = pick_command(rng);
    std::string_view bytes = choice.keys.bytes;
    if (bytes.empty()) bytes = std::string_view("\0", 1);
    emit_command_byte(stream, rng, bytes, choice.keys.has_direct_key, i == 0);
    switch (choice.follow) {
      case Follow::nothing: break;
      case Follow::one_key: stream.any_key(); break;
      case Follow::page_number: stream.number_line({"1", "2", "0", "-3", "7", "30", "501", "99999"}); break;
      case Follow::reply: {
        std::string number = rng.pick(std::vector<std::string>{"0", "137", "12", "-5", "99999"});
        stream.number_line({number});
        emit_reply_dialog(stream, rng, false, number == "0");
        break;
      }
      case Follow::mail: {
        std::string id = rng.pick(mail_ids);
        stream.line(id);
        if (id != "!") emit_reply_dialog(stream, rng, true, false);
        break;
      }
      case Follow::exit_go_on: stream.answer("2x0"); break;
    }
  }
  // Leave the viewer: the exit menu, answered 1 (on) or 3 (the end).
  emit_command_byte(stream, rng, "\x1b" "Ee", true, commands == 0);
  int choice = rng.between(0, 99);
  if (choice < 10) return false;  // the input ends in the exit menu
  stream.key(choice < 90 ? '1' : '3');
  stream.any_key();
  return choice < 90;
}

void emit_forum(StreamBuilder& stream, Rng& rng, int forum_number) {
  stream.any_key();  // [enter]
  bool read = rng.chance(0.5);
  stream.answer(read ? std::string{'1', char(kana_one)} : "2x");
  if (read) {
    for (;;) {
      std::string name = rng.pick(std::vector<std::string>{"fgalel", "FWINF", "FGALWT", "fascii", "ｶﾅ",
                                                            std::string(60, 'F'), "FGALISM"});
      stream.line(rng.chance(0.1) ? stream.junk_word() : name);
      int confirm = rng.between(0, 99);
      if (confirm < 80) {
        stream.key('1');
        break;
      }
      if (confirm < 90) {
        stream.key('2');
        continue;
      }
      stream.key('3');
      return;
    }
    stream.answer("12");  // conference
    stream.answer("12");  // board (no question for a forum without one)
    bool library = rng.chance(0.5);
    stream.answer(library ? "1" : "2");
    if (library) {
      std::string rooms = rng.pick(std::vector<std::string>{"2", "5", "0", "99", "13"});
      stream.number_line({rooms});
      for (int room = 0; room < 14; ++room) stream.answer("12");
    }
  }
  if (forum_number == 2) stream.answer("12");  // charges
}

struct SoakCase {
  std::uint64_t seed = 0;
  std::vector<std::string> arguments;
  bool writes_log = false;
  std::string log;
  std::string lang = "C";
  std::string stream;
};

SoakCase make_soak_case(std::uint64_t seed) {
  Rng rng(seed);
  SoakCase soak;
  soak.seed = seed;
  if (rng.chance(0.2)) soak.lang = "C.UTF-8";
  bool viewer = rng.chance(0.85);
  if (viewer) {
    soak.arguments.push_back("soak.log");
    soak.writes_log = !rng.chance(0.05);
    soak.log = capture_log(rng);
    int words = rng.chance(0.03) ? 25 : rng.between(0, 3);
    for (int i = 0; i < words; ++i) {
      soak.arguments.push_back(rng.pick(std::vector<std::string>{"mizuku", "FGALAPA", "質問", "RE:", "TOP", "x"}));
    }
  }

  StreamBuilder stream(rng, rng.chance(0.3) ? 0.0 : rng.between(1, 15) / 100.0);
  stream.any_key();  // intro
  int mail = rng.between(0, 99);
  stream.key(mail < 45 ? '1' : mail < 90 ? '2' : mail < 93 ? '3' : 'z');
  stream.any_key();  // [enter]
  bool goes_on = mail < 90 || mail >= 93;
  if (goes_on && viewer && soak.writes_log) goes_on = emit_viewer(stream, rng);
  if (goes_on) {
    emit_forum(stream, rng, 1);
    emit_forum(stream, rng, 2);
    stream.answer("12x");  // log-off
  }
  // Some streams stop early, the rest carry a little more than needed.
  std::string bytes = stream.bytes();
  if (rng.chance(0.1)) bytes.resize(static_cast<std::size_t>(rng.between(0, int(bytes.size()))));
  // A way out from wherever a stream thrown off its order stands: the exit
  // menu's "1" in the viewer, then "no" to every question.
  if (rng.chance(0.6)) bytes += "\x1b" "1x\n2\n" + std::string(30, '2');
  if (bytes.empty()) bytes = "x";
  soak.stream = bytes;
  return soak;
}

std::string describe(const SoakCase& soak) {
  std::string text = "seed " + std::to_string(soak.seed) + " (replay: TOBI482_SOAK_SEED=" +
                     std::to_string(soak.seed) + ")\n  LANG=" + soak.lang + "\n  arguments:";
  for (const std::string& argument : soak.arguments) text += " " + c_literal(argument);
  if (soak.writes_log) {
    // A long log is made again from the seed; a short one is shown.
    text += "\n  soak.log (" + std::to_string(soak.log.size()) + " bytes)";
    if (soak.log.size() <= 1000) text += ": " + c_literal(soak.log);
  }
  text += "\n  stream: " + c_literal(soak.stream);
  return text;
}

// What the runs came to, for the summary line.
struct SoakTally {
  int ended_normally = 0, ended_with_status_1 = 0, with_up_sections = 0;
  double longest_seconds = 0;
};

// Empty when the run passed.
std::string soak_fault(const SoakCase& soak, SoakTally& tally) {
  ProgramRun run;
  if (soak.writes_log) run.write_file("soak.log", soak.log);
  RunOptions options;
  options.arguments = soak.arguments;
  options.environment = quiet_environment(run.directory(), soak.lang);
  options.timeout_seconds = 10;
  double start = monotonic_seconds();
  ChildResult result = run.run(soak.stream, options);
  double seconds = monotonic_seconds() - start;

  if (result.signal_number == 0 && result.exit_status == 0) ++tally.ended_normally;
  if (result.signal_number == 0 && result.exit_status == 1) ++tally.ended_with_status_1;
  if (run.read_file("NIFTY.MAC").find("REND1:") != std::string::npos) ++tally.with_up_sections;
  if (seconds > tally.longest_seconds) tally.longest_seconds = seconds;

  std::string faults;
  if (result.signal_number != 0) faults += "killed by signal " + std::to_string(result.signal_number) + "; ";
  if (result.signal_number == 0 && result.exit_status != 0 && result.exit_status != 1) {
    faults += "status " + std::to_string(result.exit_status) + "; ";
  }
  if (seconds > longest_run_seconds) faults += "ran " + std::to_string(seconds) + " s; ";
  if (result.errors.find("Sanitizer") != std::string::npos || result.errors.find("runtime error") != std::string::npos) {
    faults += "sanitizer report; ";
  }
  if (!run.has_file("NIFTY.MAC")) {
    faults += "no NIFTY.MAC; ";
  } else if (std::string fault = macro_line_fault(run.read_file("NIFTY.MAC")); !fault.empty()) {
    faults += "NIFTY.MAC: " + fault + "; ";
  }
  if (!faults.empty()) faults += "\n  stderr: " + c_literal(result.errors.substr(0, 4000));
  return faults;
}

std::uint64_t environment_number(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

TEST(Soak, RandomKeyStreamsEndCleanly) {
  std::uint64_t first = environment_number("TOBI482_SOAK_FIRST_SEED", 1);
  std::uint64_t runs = environment_number("TOBI482_SOAK_RUNS", 300);
  if (std::uint64_t replay = environment_number("TOBI482_SOAK_SEED", 0); replay != 0) {
    first = replay;
    runs = 1;
    std::printf("%s\n", describe(make_soak_case(replay)).c_str());
  }
  int failures = 0;
  SoakTally tally;
  for (std::uint64_t seed = first; seed < first + runs && failures < 5; ++seed) {
    SoakCase soak = make_soak_case(seed);
    std::string fault = soak_fault(soak, tally);
    if (fault.empty()) continue;
    ++failures;
    ADD_FAILURE() << fault << "\n" << describe(soak);
  }
  std::printf("soak: %llu runs from seed %llu: %d ended with status 0, %d with status 1, %d with up-sections; "
              "longest run %.2f s\n",
              static_cast<unsigned long long>(runs), static_cast<unsigned long long>(first), tally.ended_normally,
              tally.ended_with_status_1, tally.with_up_sections, tally.longest_seconds);
}

// The generator itself: the same seed gives the same case, and the streams
// reach the prompts they are meant for (a stream that never got past the
// viewer would make the soak test little).
TEST(Soak, CasesAreReproducibleAndReachEveryStage) {
  EXPECT_EQ(make_soak_case(42).stream, make_soak_case(42).stream);
  EXPECT_EQ(make_soak_case(42).log, make_soak_case(42).log);
  int completed = 0, with_registration = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    SoakCase soak = make_soak_case(seed);
    EXPECT_EQ(soak.stream.find('*'), std::string::npos);
    ProgramRun run;
    if (soak.writes_log) run.write_file("soak.log", soak.log);
    RunOptions options;
    options.arguments = soak.arguments;
    options.environment = quiet_environment(run.directory(), soak.lang);
    ChildResult result = run.run(soak.stream, options);
    if (result.exit_status == 0) ++completed;
    if (run.read_file("NIFTY.MAC").find("REND1:") != std::string::npos) ++with_registration;
  }
  EXPECT_GE(completed, 15);
  EXPECT_GE(with_registration, 5);
}

}  // namespace
