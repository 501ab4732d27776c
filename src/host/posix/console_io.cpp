#include "host/console_io.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

bool descriptor_is_terminal(int descriptor) { return ::isatty(descriptor) == 1; }

long long console_write(int descriptor, const char* bytes, std::size_t size) {
  for (;;) {
    long long written = ::write(descriptor, bytes, size);
    if (written >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return written;
    // A standard output left non-blocking (on a terminal it is the same
    // open file as a standard input left so): wait until it takes more.
    pollfd wanted{descriptor, POLLOUT, 0};
    if (::poll(&wanted, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

bool output_window_size(int& rows, int& columns) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long long input_read(int descriptor, char* buffer, std::size_t size) { return ::read(descriptor, buffer, size); }

int input_wait(int descriptor, int timeout_ms) {
  pollfd wanted{descriptor, POLLIN, 0};
  return ::poll(&wanted, 1, timeout_ms);
}
