#include "host/write_all.h"

#include <cerrno>

#include "host/console_io.h"
#include "host/file_access.h"

namespace {

WriteOutcome write_all_through(long long (*write_call)(int, const char*, std::size_t), int descriptor,
                               std::string_view bytes) {
  WriteOutcome outcome;
  while (!bytes.empty()) {
    long long written = write_call(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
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

}  // namespace

WriteOutcome write_all(int descriptor, std::string_view bytes) {
  return write_all_through(file_write, descriptor, bytes);
}

WriteOutcome write_all_to_console(int descriptor, std::string_view bytes) {
  return write_all_through(console_write, descriptor, bytes);
}
