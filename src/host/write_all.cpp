/*
 * Repeats write, dropping the accepted bytes from the front of the view, until nothing is left or
 * a write fails.
 */
#include "host/write_all.h"

#include <cerrno>
#include <unistd.h>

WriteOutcome write_all(int descriptor, std::string_view bytes) {
  WriteOutcome outcome;
  while (!bytes.empty()) {
    ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // Zero ends it too, or the loop might never finish.
    if (written <= 0) {
      outcome.complete = false;
      return outcome;
    }
    ++outcome.calls;
    outcome.bytes += static_cast<std::size_t>(written);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return outcome;
}
