// A whole text converted by iconv between two of its encodings, for the
// tests that hold the log decoders against what other converters write:
// nothing when iconv refuses any of it.
#pragma once

#include <iconv.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// One descriptor for each pair of encodings, open until the tests end.
struct IconvDescriptors {
  std::map<std::pair<std::string, std::string>, iconv_t> open;
  ~IconvDescriptors() {
    for (auto& [names, descriptor] : open) {
      if (descriptor != reinterpret_cast<iconv_t>(-1)) iconv_close(descriptor);
    }
  }
};

inline std::optional<std::string> iconv_text(const char* to, const char* from, std::string_view text) {
  static IconvDescriptors descriptors;
  auto [entry, added] = descriptors.open.try_emplace({to, from});
  if (added) entry->second = iconv_open(to, from);
  iconv_t descriptor = entry->second;
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);  // reset before each text
  std::string input(text), output(text.size() * 4 + 16, '\0');
  char* in = input.data();
  char* out = output.data();
  std::size_t in_left = input.size(), out_left = output.size();
  bool refused = iconv(descriptor, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) ||
                 iconv(descriptor, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1);
  if (refused) return std::nullopt;
  output.resize(output.size() - out_left);
  return output;
}
