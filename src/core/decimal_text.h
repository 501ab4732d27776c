// A number as the macro writes it: plain signed decimal.
#pragma once

#include <cstdint>

#include "core/fixed_text.h"

using DecimalText = FixedText<8>;  // "-32768" and the terminator

DecimalText decimal(std::int16_t number);
