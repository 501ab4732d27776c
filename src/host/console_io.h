// The standard streams through the platform's own calls: the console's
// output side and the keyboard's input side are written on top of these.
// The calls return what the platform's read and write do: the byte count,
// or -1 with errno set (EINTR included, for the caller to retry).
#pragma once

#include <cstddef>

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

bool descriptor_is_terminal(int descriptor);
// Bytes in the console's encoding (see console_output_setup).
long long console_write(int descriptor, const char* bytes, std::size_t size);
long long input_read(int descriptor, char* buffer, std::size_t size);
// The rows and columns of the window standard output shows; false when
// they cannot be read.
bool output_window_size(int& rows, int& columns);
// Seconds from a fixed moment, never going back.
double monotonic_seconds();
// Waits up to `timeout_ms` for input: 1 when some is there, 0 when none came
// in time, -1 with errno set on failure.
int input_wait(int descriptor, int timeout_ms);
