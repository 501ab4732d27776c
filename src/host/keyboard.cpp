#include "host/keyboard.h"

#include <cerrno>

#include "host/console_io.h"
#include "host/console_output.h"
#include "text/cp932.h"
#include "host/echoed_line.h"
#include "host/key_decoder.h"
#include "host/terminal.h"

namespace {

// How long the rest of an escape sequence may take to arrive before a lone
// ESC counts as the Escape key.
constexpr int escape_wait_ms = 50;

ConsoleCodeset input_codeset = ConsoleCodeset::passthrough;
int input_descriptor = standard_input;
std::string raw;        // bytes read from standard input, not yet taken
bool raw_at_end = false;
std::string keys;       // decoded key bytes (cp932), waiting to be returned
std::size_t keys_taken = 0;

// Reads more bytes into `raw`; false at the end of the input, which only a
// read of no bytes is.  With a timeout (milliseconds) it also returns false
// when nothing came in time.
bool fill_raw(int timeout_ms = -1) {
  if (raw_at_end) return false;
  if (timeout_ms >= 0) {
    int ready;
    for (;;) {
      ready = input_wait(input_descriptor, timeout_ms);
      if (ready >= 0 || errno != EINTR) break;
      output_flush();  // a resize or a continue: the screen comes back
    }
    if (ready <= 0) return false;
  }
  char block[4096];
  long long count;
  for (;;) {
    count = input_read(input_descriptor, block, sizeof block);
    if (count >= 0) break;
    if (errno == EINTR) {
      output_flush();
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Standard input left non-blocking by whoever started the program:
      // nothing there yet, so wait until something is.
      int ready = input_wait(input_descriptor, timeout_ms);
      if (ready == 0) return false;
      if (ready < 0 && errno == EINTR) output_flush();
    } else {
      break;
    }
  }
  if (count <= 0) {
    raw_at_end = true;
    return false;
  }
  raw.append(block, static_cast<std::size_t>(count));
  return true;
}

// Moves converted text from `raw` to `keys`: complete characters only, until
// the end of the input, when whatever is left passes as it is.
void convert_raw_into_keys() {
  if (input_codeset == ConsoleCodeset::passthrough) {
    keys.append(raw);
    raw.clear();
    return;
  }
  std::size_t consumed = utf8_to_cp932(raw, keys, raw_at_end);
  raw.erase(0, consumed);
}

bool take_key_byte(int& byte) {
  if (keys_taken < keys.size()) {
    byte = static_cast<unsigned char>(keys[keys_taken++]);
    if (keys_taken == keys.size()) {
      keys.clear();
      keys_taken = 0;
    }
    return true;
  }
  return false;
}

// Converts the run of non-ASCII bytes at the start of `raw` into `keys`.
// A sequence cut off at the end of the run can still be completed only
// when the run ends the buffer: an ASCII byte after it continues no UTF-8
// sequence, so its bytes are decided there and then.
std::size_t convert_leading_characters(bool final) {
  std::size_t end = 0;
  while (end < raw.size() && static_cast<unsigned char>(raw[end]) >= 0x80) ++end;
  std::string_view text(raw.data(), end);
  std::size_t consumed;
  if (input_codeset == ConsoleCodeset::utf8) {
    consumed = utf8_to_cp932(text, keys, final || end < raw.size());
  } else {
    keys.append(text);
    consumed = end;
  }
  raw.erase(0, consumed);
  return consumed;
}

// Plain byte stream: the next byte, converted when the locale asks for it.
int read_stream_key() {
  int byte;
  while (!take_key_byte(byte)) {
    if (!raw.empty()) {
      std::size_t before = raw.size();
      convert_raw_into_keys();
      if (raw.size() != before || keys_taken < keys.size()) continue;
    }
    if (!fill_raw()) {
      if (raw.empty()) return -1;
      convert_raw_into_keys();  // the end: the rest passes as it is
    }
  }
  return byte;
}

// Terminal: raw mode, escape sequences decoded, Backspace and Enter as DOS
// knew them.
int read_terminal_key() {
  int byte;
  if (take_key_byte(byte)) return byte;
  terminal_key_mode();
  for (;;) {
    if (raw.empty() && !fill_raw()) return -1;
    auto first = static_cast<unsigned char>(raw[0]);
    if (first == 0x1b && !terminal_sends_escape_sequences()) {
      raw.erase(0, 1);
      keys.push_back('\x1b');
    } else if (first == 0x1b) {
      EscapeDecoding decoding = decode_escape_sequence(raw);
      while (!decoding.complete) {
        if (!fill_raw(escape_wait_ms)) break;
        decoding = decode_escape_sequence(raw);
      }
      if (!decoding.complete) {
        // Nothing more came: a lone ESC, or the start of a sequence that was
        // cut off, which is dropped whole.
        decoding.consumed = raw.size();
        decoding.keys = raw.size() == 1 ? std::string(1, '\x1b') : std::string();
      }
      raw.erase(0, decoding.consumed);
      keys.append(decoding.keys);
    } else if (first == 0x7f || first == 0x08 || static_cast<int>(first) == terminal_erase_character()) {
      raw.erase(0, 1);
      keys.push_back('\x08');
    } else if (first == '\n') {
      raw.erase(0, 1);
      keys.push_back('\r');
    } else if (first < 0x80) {
      keys.push_back(static_cast<char>(first));
      raw.erase(0, 1);
    } else {
      // A character beyond ASCII: converted once all its bytes are here,
      // which a terminal sends together.
      std::size_t consumed = convert_leading_characters(false);
      while (consumed == 0 && fill_raw(escape_wait_ms)) consumed = convert_leading_characters(false);
      if (consumed == 0) convert_leading_characters(true);
    }
    if (take_key_byte(byte)) return byte;
  }
}

// Typed text in the console's codeset, added to `line` as cp932.
void append_typed_text(std::string_view text, std::string& line) {
  if (input_codeset == ConsoleCodeset::utf8) {
    utf8_to_cp932(text, line, true);
  } else {
    line.append(text);
  }
}

// A typed line on a terminal that shows the DOS screen: read key by key and
// echoed into the screen by the program, so that the screen holds what the
// user sees.  Backspace takes one whole character back, Ctrl-W the word
// before the cursor, the kill character (Ctrl-U) the whole line; the
// end-of-file character (Ctrl-D) on an empty line is the end of the input.
bool read_echoed_line(std::string& line) {
  EchoedLine echoed;
  bool got_any = false;
  for (;;) {
    int key = read_terminal_key();
    if (key < 0) break;
    got_any = true;
    if (key == '\r') {
      output_bytes("\n");
      break;
    }
    if (key == 0) {  // a function or cursor key: nothing in a line
      read_terminal_key();
      continue;
    }
    const std::string& text = echoed.text;
    if (key == '\b') {
      erase_last_character(echoed);
    } else if (key == 0x15 || key == terminal_kill_character()) {
      while (!text.empty()) erase_last_character(echoed);
    } else if (key == 0x17) {  // Ctrl-W: the blanks before the cursor, then the word
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) erase_last_character(echoed);
      while (!text.empty() && text.back() != ' ' && text.back() != '\t') erase_last_character(echoed);
    } else if (key == terminal_end_of_file_character()) {
      if (text.empty()) {
        raw_at_end = true;  // as the terminal's own line editing ends the input
        got_any = false;
        break;
      }
    } else if (key == '\t') {
      echo_character(echoed, "\t", " ");
    } else if (key >= 0x20) {
      char both[2] = {static_cast<char>(key), 0};
      std::size_t length = 1;
      if (is_cp932_lead_byte(static_cast<unsigned char>(key))) {
        int trail = read_terminal_key();
        if (trail >= 0) both[length++] = static_cast<char>(trail);
      }
      echo_character(echoed, {both, length}, {both, length});
    }
    output_flush();
  }
  line = std::move(echoed.text);
  return got_any;
}

}  // namespace

void keyboard_setup(ConsoleCodeset codeset) { input_codeset = codeset; }

void keyboard_use_descriptor(int descriptor) {
  input_descriptor = descriptor;
  raw.clear();
  raw_at_end = false;
  keys.clear();
  keys_taken = 0;
}

int keyboard_read_key() {
  output_flush();
  return input_is_terminal() ? read_terminal_key() : read_stream_key();
}

bool keyboard_read_line(std::string& line) {
  output_flush();
  line.clear();
  if (input_is_terminal() && output_is_terminal()) return read_echoed_line(line);
  terminal_line_mode();
  // Keys already decoded but not taken come first in the input: the line
  // starts with them, and when it ends among them the rest stays for the
  // questions after this one.
  bool got_any = false;
  if (keys_taken < keys.size()) {
    got_any = true;
    std::size_t newline = keys.find('\n', keys_taken);
    std::size_t end = newline == std::string::npos ? keys.size() : newline;
    line.assign(keys, keys_taken, end - keys_taken);
    keys_taken = newline == std::string::npos ? keys.size() : newline + 1;
    if (keys_taken == keys.size()) {
      keys.clear();
      keys_taken = 0;
    }
    if (newline != std::string::npos) return true;
  }
  // Each byte is looked at once: a long line without its end arrives in
  // many reads, and searching all of it again after each would cost time
  // growing with the square of its length.
  std::size_t searched = 0;
  for (;;) {
    std::size_t newline = raw.find('\n', searched);
    searched = raw.size();
    if (newline != std::string::npos) {
      append_typed_text(std::string_view(raw).substr(0, newline), line);
      raw.erase(0, newline + 1);
      break;
    }
    if (!fill_raw()) {
      if (raw.empty()) return got_any;
      append_typed_text(raw, line);
      raw.clear();
      break;
    }
  }
  return true;
}
