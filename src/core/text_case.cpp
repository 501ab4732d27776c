#include "core/text_case.h"

void ascii_upper_in_place(char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (is_cp932_lead_byte(byte)) {
      ++i;  // the trail byte belongs to the same character
      continue;
    }
    if (byte >= 'a' && byte <= 'z') bytes[i] = static_cast<char>(byte - 'a' + 'A');
  }
}
