// A number as the program writes it, on the screen and in the macro: plain
// signed decimal, a minus sign before a negative number.  The one way
// numbers become text, so that the screen and the macro never disagree.
#pragma once

#include "core/fixed_text.h"

using DecimalText = FixedText<21>;  // "-9223372036854775808" and the terminator

DecimalText decimal(long long number);
