// The keyboard and the typed-answer readers against any input stream and any
// sequence of questions.
//
// The input is fed through a pipe that the keyboard reads instead of
// standard input, as a scripted run's standard input is.  Its first bytes
// choose the set-up and the questions:
//   byte 0   bit 0: UTF-8 console; bit 1: the input is a terminal (keys are
//            decoded); bit 2: ask the keyboard itself (single keys and
//            lines) instead of the typed-answer readers; bits 3-4: the
//            erase character: none, 7F, 08 or byte 1
//   byte 1   the erase character for bits 3-4 = 3
//   byte 2   the number of questions, 1 to 8 (modulo 8, plus 1)
//   then     one byte per question, asked in turn until the input is used up
//   the rest is the input stream.
//
// Properties: every answer is well formed (a word is not empty and holds no
// blank, a line holds no LF, a key is a byte, a number stays within
// the digits it may have); the end of the input, once met, stays; every
// question uses up some input, so a bounded number of them reaches the end;
// and on a plain stream the keyboard gives exactly the input's bytes
// (converted from UTF-8 when the console uses it) however keys and lines are
// mixed, nothing lost, nothing doubled.
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/console.h"
#include "fuzz_check.h"
#include "host/console_encoding.h"
#include "host/keyboard.h"
#include "terminal_stand_in.h"

namespace {

constexpr std::size_t header_size = 3;
// What a pipe takes without a reader.
constexpr std::size_t largest_stream = 65536;

bool is_blank(char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

// The input stream as a plain stream gives it: keys one byte at a time,
// lines up to the next LF.
struct StreamModel {
  std::string bytes;
  std::size_t position = 0;

  int key() { return position < bytes.size() ? static_cast<unsigned char>(bytes[position++]) : -1; }

  bool line(std::string& text) {
    if (position >= bytes.size()) return false;
    std::size_t end = bytes.find('\n', position);
    if (end == std::string::npos) end = bytes.size();
    text.assign(bytes, position, end - position);
    position = end < bytes.size() ? end + 1 : end;
    return true;
  }
};

class Questions {
 public:
  Questions(std::string_view questions, bool keyboard_level, StreamModel* model)
      : questions_(questions), keyboard_level_(keyboard_level), model_(model) {}

  void ask(std::size_t turn) {
    auto question = static_cast<unsigned char>(questions_[turn % questions_.size()]);
    if (keyboard_level_) {
      ask_keyboard(question);
    } else {
      ask_typed_answer(question);
    }
  }

 private:
  void answered(bool got) {
    if (got) {
      FUZZ_CHECK(!ended_);
    } else {
      ended_ = true;
    }
  }

  void ask_keyboard(unsigned char question) {
    if (question & 1) {
      std::string line;
      bool got = keyboard_read_line(line);
      answered(got);
      if (got) FUZZ_CHECK(line.find('\n') == std::string::npos);
      if (model_) {
        std::string expected;
        FUZZ_CHECK(got == model_->line(expected));
        if (got) FUZZ_CHECK(line == expected);
      }
    } else {
      int key = keyboard_read_key();
      FUZZ_CHECK(key >= -1 && key <= 255);
      answered(key >= 0);
      if (model_) FUZZ_CHECK(key == model_->key());
    }
  }

  void ask_typed_answer(unsigned char question) {
    switch (question & 3) {
      case 0: {
        std::string_view word;
        bool got = read_word_text(word);
        answered(got);
        if (got) {
          FUZZ_CHECK(!word.empty());
          for (char byte : word) FUZZ_CHECK(!is_blank(byte));
        }
        break;
      }
      case 1: {
        int limit = (question >> 2) & 7;
        // Out of reach of up to four digits: tells whether a number came.
        constexpr std::int16_t untouched = INT16_MIN;
        std::int16_t value = untouched;
        read_number(value, limit);
        if (ended_) FUZZ_CHECK(value == untouched);
        if (value != untouched && limit >= 1 && limit <= 4) {
          int largest = 1;
          for (int digit = 0; digit < limit; ++digit) largest *= 10;
          FUZZ_CHECK(value > -largest && value < largest);
        }
        break;
      }
      case 2: {
        std::string_view line;
        bool got = read_line_text(line);
        answered(got);
        if (got) FUZZ_CHECK(line.find('\n') == std::string_view::npos);
        break;
      }
      default: {
        int key = keyboard_read_key();
        FUZZ_CHECK(key >= -1 && key <= 255);
        answered(key >= 0);
        break;
      }
    }
  }

  std::string_view questions_;
  bool keyboard_level_;
  StreamModel* model_;
  bool ended_ = false;
};

int erase_character(unsigned char flags, unsigned char chosen) {
  switch ((flags >> 3) & 3) {
    case 0: return -1;
    case 1: return 0x7F;
    case 2: return 0x08;
    default: return chosen;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < header_size) return 0;
  unsigned char flags = data[0];
  std::size_t question_count = 1 + data[2] % 8;
  if (size < header_size + question_count) return 0;
  std::string_view questions(reinterpret_cast<const char*>(data) + header_size, question_count);
  std::string_view stream(reinterpret_cast<const char*>(data) + header_size + question_count,
                          size - header_size - question_count);
  if (stream.size() > largest_stream) stream = stream.substr(0, largest_stream);

  bool utf8 = flags & 1;
  terminal_stand_in.is_terminal = flags & 2;
  terminal_stand_in.erase_character = erase_character(flags, data[1]);
  bool keyboard_level = flags & 4;

  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return 0;
  std::size_t written = 0;
  while (written < stream.size()) {
    ssize_t count = write(pipe_ends[1], stream.data() + written, stream.size() - written);
    FUZZ_CHECK(count > 0);
    written += static_cast<std::size_t>(count);
  }
  close(pipe_ends[1]);
  keyboard_setup(utf8 ? ConsoleCodeset::utf8 : ConsoleCodeset::passthrough);
  keyboard_use_descriptor(pipe_ends[0]);

  StreamModel model;
  bool modelled = keyboard_level && !terminal_stand_in.is_terminal;
  if (modelled) {
    if (utf8) {
      utf8_to_cp932(stream, model.bytes, true);
    } else {
      model.bytes.assign(stream);
    }
  }
  Questions asker(questions, keyboard_level, modelled ? &model : nullptr);
  // Every question uses up at least one byte while there is input.
  std::size_t turns = stream.size() + 2 * question_count + 2;
  for (std::size_t turn = 0; turn < turns; ++turn) asker.ask(turn);
  std::string line;
  FUZZ_CHECK(keyboard_read_key() == -1);
  FUZZ_CHECK(!keyboard_read_line(line));

  close(pipe_ends[0]);
  return 0;
}
