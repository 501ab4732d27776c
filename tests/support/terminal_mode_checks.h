// Checks of the terminal modes a pseudo-terminal shows before, during and
// after a run.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <termios.h>

// The modes as they were: nothing changed and left behind.
inline void expect_same_modes(const termios& before, const termios& after) {
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
  EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

// The modes while the program waits for a key.
inline void expect_key_mode(const termios& modes) {
  EXPECT_EQ(modes.c_lflag & ICANON, 0u) << "keys are read without waiting for Enter";
  EXPECT_EQ(modes.c_lflag & ECHO, 0u) << "keys are read without echo";
  EXPECT_NE(modes.c_lflag & ISIG, 0u) << "Ctrl-C stays a signal";
}

// The modes of a terminal in normal use, as an editor or shell wants them.
inline void expect_normal_mode(const termios& modes) {
  EXPECT_NE(modes.c_lflag & ICANON, 0u) << "line editing on";
  EXPECT_NE(modes.c_lflag & ECHO, 0u) << "echo on";
  EXPECT_NE(modes.c_iflag & ICRNL, 0u) << "Enter gives a line feed";
}
