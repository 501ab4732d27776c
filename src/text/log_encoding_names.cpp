// The names the log encoding option takes.
#include <algorithm>
#include <iterator>

#include "text/log_encoding.h"

namespace {

// One table serves both directions, from option text to encoding and back; "auto" and "utf-16" are
// matched apart from it, since neither names one fixed encoding.
struct NamedEncoding {
  std::string_view name;
  LogEncoding encoding;
};
// cp932 stays first: log_encoding_name falls back on row 0.
constexpr NamedEncoding named_encodings[] = {
    {"cp932", LogEncoding::cp932},
    {"utf-8", LogEncoding::utf8},
    {"euc-jp", LogEncoding::euc_jp},
    {"iso-2022-jp", LogEncoding::iso2022jp},
    {"utf-16le", LogEncoding::utf16le},
    {"utf-16be", LogEncoding::utf16be},
};
constexpr std::string_view detect_name = "auto";
constexpr std::string_view utf16_name = "utf-16";  // the BOM decides

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // Folds A to Z alone, whatever the locale.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<LogEncodingChoice> log_encoding_choice_named(std::string_view name) {
  if (same_ignoring_case(name, detect_name)) return LogEncodingChoice{};
  // Little-endian is the fallback: chosen_log_encoding looks only for the big-endian BOM before it
  // returns `forced`.
  if (same_ignoring_case(name, utf16_name)) return LogEncodingChoice{false, LogEncoding::utf16le, true};
  for (const NamedEncoding& named : named_encodings) {
    // `bom_decides` stays false, so "utf-16le" holds even for a log that begins with FE FF.
    if (same_ignoring_case(name, named.name)) return LogEncodingChoice{false, named.encoding};
  }
  return std::nullopt;
}

std::string_view log_encoding_name(LogEncoding encoding) {
  for (const NamedEncoding& named : named_encodings) {
    if (named.encoding == encoding) return named.name;
  }
  return named_encodings[0].name;
}

std::string_view log_encoding_bom(LogEncoding encoding) {
  switch (encoding) {
    case LogEncoding::utf8: return "\xEF\xBB\xBF";
    case LogEncoding::utf16le: return "\xFF\xFE";
    case LogEncoding::utf16be: return "\xFE\xFF";
    // Every text starts with an empty view, so callers test for empty before they take a match as
    // a BOM.
    default: return {};
  }
}
