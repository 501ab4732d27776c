#include "host/key_decoder.h"

namespace {

constexpr char esc = 0x1b;
// No key sends an SS3 sequence with more modifier digits than this.
constexpr std::size_t longest_ss3_sequence = 32;

std::string pc_key(unsigned char code) { return std::string{'\0', static_cast<char>(code)}; }

// Final letters of CSI and SS3 sequences: cursor keys, Home, End, F1 to F4.
int letter_key(char letter) {
  switch (letter) {
    case 'A': return scan_code::up;
    case 'B': return scan_code::down;
    case 'C': return scan_code::right;
    case 'D': return scan_code::left;
    case 'H': return scan_code::home;
    case 'F': return scan_code::end;
    case 'P': return scan_code::f1;
    case 'Q': return scan_code::f1 + 1;
    case 'R': return scan_code::f1 + 2;
    case 'S': return scan_code::f1 + 3;
    default: break;
  }
  return -1;
}

// CSI n ~ (vt220 style), as xterm, rxvt, the Linux console and tmux send it.
int tilde_key(int number) {
  switch (number) {
    case 1: case 7: return scan_code::home;
    case 2: return scan_code::insert;
    case 3: return scan_code::del;
    case 4: case 8: return scan_code::end;
    case 5: return scan_code::page_up;
    case 6: return scan_code::page_down;
    case 11: case 12: case 13: case 14: return scan_code::f1 + (number - 11);
    case 15: return scan_code::f1 + 4;
    case 17: case 18: case 19: case 20: case 21: return scan_code::f1 + 5 + (number - 17);
    default: return -1;
  }
}

EscapeDecoding finished(std::size_t consumed, int code) {
  EscapeDecoding result;
  result.complete = true;
  result.consumed = consumed;
  if (code >= 0) result.keys = pc_key(static_cast<unsigned char>(code));
  return result;
}

EscapeDecoding decode_csi(std::string_view input) {
  // input[0..1] is ESC [.  The Linux console sends F1 to F5 as ESC [ [ A-E.
  if (input.size() < 3) return {};
  if (input[2] == '[') {
    if (input.size() < 4) return {};
    char letter = input[3];
    // A control byte is a key of its own or the start of the next sequence:
    // only ESC [ [ is dropped.
    if (static_cast<unsigned char>(letter) < 0x20) return finished(3, -1);
    int code = (letter >= 'A' && letter <= 'E') ? scan_code::f1 + (letter - 'A') : -1;
    return finished(4, code);
  }
  // Parameter bytes 30-3F, intermediate bytes 20-2F, then one final byte.
  std::size_t position = 2;
  int first_number = -1;
  bool in_first = true;
  while (position < input.size()) {
    auto byte = static_cast<unsigned char>(input[position]);
    if (byte >= 0x40 && byte <= 0x7E) {
      int code = -1;
      if (byte == '~') {
        code = tilde_key(first_number);
      } else if (first_number <= 1) {
        // "1;5A" and the like carry a modifier, which is ignored.
        code = letter_key(static_cast<char>(byte));
      }
      return finished(position + 1, code);
    }
    // However long its parameters, a sequence goes whole up to its final
    // byte, so that none of it is taken for keys.
    if (byte < 0x20 || byte > 0x3F) {
      // Not a sequence any key sends: drop what was seen.
      return finished(position, -1);
    }
    if (in_first && byte >= '0' && byte <= '9') {
      first_number = (first_number < 0 ? 0 : first_number) * 10 + (byte - '0');
      if (first_number > 999) first_number = 999;
    } else {
      in_first = false;
    }
    ++position;
  }
  return {};
}

EscapeDecoding decode_ss3(std::string_view input) {
  // ESC O, then optionally a modifier digit, then a letter.
  std::size_t position = 2;
  while (position < input.size() && input[position] >= '0' && input[position] <= '9') {
    // No key sends this many digits: drop what was seen.
    if (position + 1 >= longest_ss3_sequence) return finished(position, -1);
    ++position;
  }
  if (position >= input.size()) return {};
  auto byte = static_cast<unsigned char>(input[position]);
  if (byte < 0x40 || byte > 0x7E) return finished(position, -1);
  return finished(position + 1, letter_key(static_cast<char>(byte)));
}

}  // namespace

std::string pc_key_from_scan_code(unsigned char code) {
  bool function_key = code >= scan_code::f1 && code < scan_code::f1 + 10;
  switch (code) {
    case scan_code::home: case scan_code::up: case scan_code::page_up: case scan_code::left:
    case scan_code::right: case scan_code::end: case scan_code::down: case scan_code::page_down:
    case scan_code::insert: case scan_code::del:
      function_key = true;
      break;
    default:
      break;
  }
  return function_key ? pc_key(code) : std::string();
}

EscapeDecoding decode_escape_sequence(std::string_view input) {
  if (input.size() < 2) return {};
  if (input[1] == '[') return decode_csi(input);
  if (input[1] == 'O') return decode_ss3(input);
  EscapeDecoding result;
  result.complete = true;
  result.consumed = 1;
  result.keys = std::string(1, esc);
  return result;
}
