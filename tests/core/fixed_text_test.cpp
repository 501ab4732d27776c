#include <gtest/gtest.h>

#include "core/fixed_text.h"

TEST(FixedText, PlaceholderBuilds) { EXPECT_EQ(FixedText<4>("abcdef").view(), "abc"); }
