#include "core/screen_text.h"

#include "core/console.h"

namespace {

constexpr bool shown_as_caret(unsigned char byte) {
  return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
}

}  // namespace

void print_log_text(std::string_view text) {
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (!shown_as_caret(byte)) continue;
    print_text(text.substr(run_start, i - run_start));
    const char caret[2] = {'^', static_cast<char>(byte == 0x7F ? '?' : byte + 0x40)};
    print_text({caret, 2});
    run_start = i + 1;
  }
  print_text(text.substr(run_start));
}
