/*
 * Copies a typed value into a macro line as runs of unchanged bytes, broken wherever a byte must
 * be dropped or replaced.
 */
#include "macro/macro_value.h"

#include "text/cp932.h"

namespace {

// As cp932 bytes: this file is built by clang for its fuzz target too,
// which keeps literals UTF-8.
constexpr std::string_view full_width_quote = "\x81\x68";
#if !defined(__clang__)
static_assert(full_width_quote == "”");
#endif

constexpr bool is_control_byte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

void append_macro_value(MacroLineBuffer& line, std::string_view value) {
  std::size_t run_start = 0;
  auto flush_run = [&](std::size_t end) { line.append(value.substr(run_start, end - run_start)); };
  for (std::size_t i = 0; i < value.size();) {
    auto byte = static_cast<unsigned char>(value[i]);
    // Whole pairs are stepped over first; otherwise the second half of 81h 81h would be taken for
    // a lead byte.
    if (is_cp932_lead_byte(byte) && i + 1 < value.size() &&
        is_cp932_trail_byte(static_cast<unsigned char>(value[i + 1]))) {
      i += 2;
      continue;
    }
    if (!is_cp932_lead_byte(byte) && !is_control_byte(byte) && byte != '"') {
      ++i;
      continue;
    }
    // For a"b, the run a goes out, then 81h 68h, and the next run starts at b. A dropped byte adds
    // nothing between the runs.
    flush_run(i);
    if (byte == '"') line.append(full_width_quote);
    run_start = ++i;
  }
  flush_run(value.size());
}
