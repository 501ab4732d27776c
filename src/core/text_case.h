// Upper-casing of typed answers.  Only the single-byte ASCII letters a to z
// change; both bytes of a cp932 double-byte character are left alone, since
// its second byte can fall in the range of a lower-case letter.
#pragma once

#include <cstddef>

#include "core/fixed_text.h"

void ascii_upper_in_place(char* bytes, std::size_t length);

template <std::size_t Capacity>
void ascii_upper(FixedText<Capacity>& text) {
  ascii_upper_in_place(text.data(), text.size());
}
