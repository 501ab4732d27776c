#include "text/character_conversion.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <memory>

#include "host/console_encoding.h"

namespace {

// The room a character's result has: a longer one is refused, as it was
// when each character had a buffer of its own.
constexpr std::size_t character_room = 16;

// Runs one character through an iconv descriptor; false when it is refused.
bool convert_one(iconv_t descriptor, std::string_view character, std::string& output) {
  char converted[character_room];
  char* in = const_cast<char*>(character.data());  // iconv only reads it
  std::size_t in_left = character.size();
  char* out = converted;
  std::size_t out_left = sizeof converted;
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  if (iconv(descriptor, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
    return false;
  }
  output.append(converted, sizeof converted - out_left);
  return true;
}

// The byte put after each character of a list converted in one iconv
// call.  cp932 and UTF-8 keep it as itself and it is neither a cp932 trail
// byte nor a UTF-8 continuation byte, so no character takes it in: in the
// output, a character's result is what stands between its separator and the
// one before.  Both encodings are stateless, so a character converts
// between separators as it does alone.
constexpr char list_separator = '\n';

// The whole list in one call where every character converts; at a refused
// one (iconv stops at its first byte with EILSEQ or EINVAL) the call that
// follows starts with the next character.  Where the separator is not
// where it must be (a character or a result holding it), the list is
// converted a character at a time instead, so the results never depend on
// the separator.
ConvertedCharacters convert_list(iconv_t descriptor, const CharacterList& characters,
                                 bool (*convert_character)(std::string_view, std::string&)) {
  const std::size_t count = characters.size();
  const char* bytes = characters.bytes.data();
  if (std::find(bytes, bytes + characters.bytes.size(), list_separator) != bytes + characters.bytes.size()) {
    return convert_one_by_one(characters, convert_character);
  }
  // Character i stands at characters.ends[i - 1] + i and its separator at
  // characters.ends[i] + i.
  const std::size_t input_size = characters.bytes.size() + count;
  std::unique_ptr<char[]> input(new char[input_size]);
  char* to = input.get();
  for (std::size_t index = 0, begin = 0; index < count; begin = characters.ends[index++]) {
    std::size_t length = characters.ends[index] - begin;
    for (std::size_t at = 0; at < length; ++at) *to++ = bytes[begin + at];
    *to++ = list_separator;
  }
  auto separator_at = [&](std::size_t index) { return characters.ends[index] + index; };

  ConvertedCharacters converted;
  converted.results.bytes.reserve(input_size * 2);
  converted.results.ends.reserve(count);
  converted.refused.resize(count);
  std::size_t output_size = input_size * 3 + character_room;
  std::unique_ptr<char[]> output(new char[output_size]);
  // A stop leaves the descriptor in the state after the last character
  // converted, a separator's, which is the first state of both encodings:
  // the call that goes on needs no reset.
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  std::size_t next = 0;  // the first character not yet converted
  while (next < count) {
    std::size_t start = next == 0 ? 0 : separator_at(next - 1) + 1;
    char* in = input.get() + start;
    std::size_t in_left = input_size - start;
    char* out = output.get();
    std::size_t out_left = output_size;
    bool stopped;
    for (;;) {
      stopped = iconv(descriptor, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1);
      if (!stopped || errno != E2BIG) break;
      auto used = static_cast<std::size_t>(out - output.get());
      std::unique_ptr<char[]> larger(new char[output_size * 2]);
      std::memcpy(larger.get(), output.get(), used);
      output = std::move(larger);
      out = output.get() + used;
      out_left = output_size * 2 - used;
      output_size *= 2;
    }
    // The character iconv stopped in (its separator counts as its own), or
    // `count` when it converted all.
    std::size_t refused = count;
    if (stopped) {
      auto stop = static_cast<std::size_t>(in - input.get());
      refused = next;
      while (refused + 1 < count && separator_at(refused) < stop) ++refused;
    }
    // The results of the characters before it, each up to its separator,
    // moved up over the separators; what is left is the refused
    // character's beginning, or nothing.
    std::vector<char>& results = converted.results.bytes;
    const std::size_t results_before = results.size();
    const char* produced = output.get();
    char* kept = output.get();
    for (std::size_t index = next; index < refused; ++index) {
      char* begin = kept;
      while (produced != out && *produced != list_separator) *kept++ = *produced++;
      if (produced == out) return convert_one_by_one(characters, convert_character);
      ++produced;
      if (static_cast<std::size_t>(kept - begin) > character_room) {
        kept = begin;
        converted.refused[index] = true;
      }
      converted.results.ends.push_back(static_cast<std::uint32_t>(results_before + (kept - output.get())));
    }
    if ((!stopped && produced != out) || std::find(produced, static_cast<const char*>(out), list_separator) != out) {
      return convert_one_by_one(characters, convert_character);
    }
    results.insert(results.end(), output.get(), kept);
    if (refused < count) {
      converted.refused[refused] = true;
      converted.results.add({});
    }
    next = refused + 1;
  }
  return converted;
}

iconv_t cp932_to_utf8_descriptor() {
  static iconv_t descriptor = iconv_open("UTF-8", "CP932");
  return descriptor;
}

iconv_t utf8_to_cp932_descriptor() {
  static iconv_t descriptor = iconv_open("CP932", "UTF-8");
  return descriptor;
}

}  // namespace

bool convert_cp932_character(std::string_view character, std::string& output) {
  return convert_one(cp932_to_utf8_descriptor(), character, output);
}

bool convert_utf8_character(std::string_view character, std::string& output) {
  return convert_one(utf8_to_cp932_descriptor(), character, output);
}

ConvertedCharacters convert_cp932_characters(const CharacterList& characters) {
  return convert_list(cp932_to_utf8_descriptor(), characters, convert_cp932_character);
}

ConvertedCharacters convert_utf8_characters(const CharacterList& characters) {
  return convert_list(utf8_to_cp932_descriptor(), characters, convert_utf8_character);
}

namespace {

bool names_utf8(std::string_view name) {
  for (std::string_view form : {"UTF-8", "utf-8", "UTF8", "utf8"}) {
    if (name.find(form) != std::string_view::npos) return true;
  }
  return false;
}

// The locale variable that decides the character type, as setlocale reads it.
std::string_view locale_variable() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "";
}

}  // namespace

ConsoleCodeset codeset_from_locale() {
  ConsoleCodeset result;
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    result = names_utf8(codeset ? codeset : "") ? ConsoleCodeset::utf8 : ConsoleCodeset::passthrough;
  } else {
    // A locale that is named but not installed on this machine still tells
    // what the terminal speaks.
    result = names_utf8(locale_variable()) ? ConsoleCodeset::utf8 : ConsoleCodeset::passthrough;
  }
  // The program's own text handling stays byte-wise whatever the locale.
  std::setlocale(LC_CTYPE, "C");
  return result;
}

