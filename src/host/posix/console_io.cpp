#include "host/console_io.h"

#include <poll.h>
#include <unistd.h>

bool descriptor_is_terminal(int descriptor) { return ::isatty(descriptor) == 1; }

long long console_write(int descriptor, const char* bytes, std::size_t size) {
  return ::write(descriptor, bytes, size);
}

long long input_read(int descriptor, char* buffer, std::size_t size) { return ::read(descriptor, buffer, size); }

int input_wait(int descriptor, int timeout_ms) {
  pollfd wanted{descriptor, POLLIN, 0};
  return ::poll(&wanted, 1, timeout_ms);
}
