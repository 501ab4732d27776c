/*
 * Scans a path once from left to right, noting where its last name starts and ends; the display
 * form passes that slice through shown_log_text with the limit.
 */
#include "viewer/log_display_name.h"

#include "core/screen_text.h"
#include "text/cp932.h"

std::string_view log_file_part(std::string_view cp932_path, std::string_view separators) {
  auto is_separator = [&](char byte) { return separators.find(byte) != std::string_view::npos; };
  std::string_view name = cp932_path;
  // Where the last run of separators ends a name: "logs/" names "logs".
  std::size_t name_end = 0;
  std::size_t name_start = 0;
  for (std::size_t i = 0; i < name.size();) {
    auto byte = static_cast<unsigned char>(name[i]);
    if (is_cp932_lead_byte(byte) && i + 1 < name.size() && is_cp932_trail_byte(static_cast<unsigned char>(name[i + 1]))) {
      i += 2;
      name_end = i;
      continue;
    }
    ++i;
    if (is_separator(static_cast<char>(byte))) {
      // The start moves only when a name byte follows, so "a/b//" keeps start 2 and end 3, giving
      // "b".
      if (i < name.size() && !is_separator(name[i])) name_start = i;
    } else {
      name_end = i;
    }
  }
  // Empty input or separators alone leave both at 0, and the path comes back whole: "/" stays "/".
  if (name_end > name_start) name = name.substr(name_start, name_end - name_start);
  return name;
}

std::string log_display_name(std::string_view cp932_path, std::size_t limit, std::string_view separators) {
  return shown_log_text(log_file_part(cp932_path, separators), limit);
}
