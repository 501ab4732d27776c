/*
 * Converts test texts between UTF-8 and cp932 through one iconv wrapper, and turns golden files
 * and line lists into DOS text. `iconv_converted` reports unconvertible bytes as an empty
 * optional, which `convert` turns into an exception for the helpers that expect good text.
 */
#include "support/cp932_text.h"

#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string convert(const std::string& text, const char* to, const char* from) {
  std::optional<std::string> converted = iconv_converted(text, to, from);
  if (!converted) throw std::runtime_error("text does not convert: " + text);
  return *converted;
}

}  // namespace

std::optional<std::string> iconv_converted(std::string_view text, const char* to, const char* from) {
  iconv_t descriptor = iconv_open(to, from);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  // Every encoding here takes at most four bytes for one byte of its input,
  // and a shift sequence at most three more for each.
  std::string output(text.size() * 8 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out = output.data();
  std::size_t out_left = output.size();
  // The second call, without input, writes the sequence that returns a stateful encoding to its
  // initial shift state. It needs room in the same buffer, so the size is taken after it.
  bool converted = iconv(descriptor, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) &&
                   iconv(descriptor, nullptr, nullptr, &out, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(descriptor);
  if (!converted) return std::nullopt;
  output.resize(output.size() - out_left);
  return output;
}

std::string cp932(const std::string& utf8_text) { return convert(utf8_text, "CP932", "UTF-8"); }
std::string utf8(const std::string& cp932_text) { return convert(cp932_text, "UTF-8", "CP932"); }

std::string dos_lines(const std::string& text) {
  std::string result;
  for (char byte : text) {
    // Input must have bare LF ends: a CR LF already there would come out as CR CR LF.
    if (byte == '\n') result.push_back('\r');
    result.push_back(byte);
  }
  return result;
}

std::vector<std::string> golden_lines(const std::string& name) {
  std::ifstream file(fs::path(TOBI482_TEST_DATA) / name, std::ios::binary);
  if (!file) throw std::runtime_error("missing golden file " + name);
  std::vector<std::string> lines;
  // getline drops the LF and also yields a last line that lacks one. Converting line by line makes
  // a bad character throw with just its own line in the message.
  for (std::string line; std::getline(file, line);) lines.push_back(cp932(line));
  return lines;
}

std::string golden_macro_text(const std::string& name) { return dos_text(golden_lines(name)); }

std::string dos_text(const std::vector<std::string>& lines) {
  std::string text;
  // An empty line becomes a bare CR LF, and an empty list gives an empty text.
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}
