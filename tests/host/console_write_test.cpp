// Writing the console when standard output was left non-blocking (on a
// terminal it is the same open file as standard input): a full output waits
// until it takes more, and nothing of what was written is lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "host/write_all.h"

namespace {

TEST(ConsoleWrite, WaitsForANonBlockingOutputThatIsFull) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(fcntl(pipe_ends[1], F_SETFL, fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK), 0);
  // Fill the pipe first, so that the write meets a full output at once.
  std::string filler(4096, 'f');
  std::size_t filled = 0;
  for (long long written; (written = ::write(pipe_ends[1], filler.data(), filler.size())) > 0;) {
    filled += static_cast<std::size_t>(written);
  }
  const std::string text(300000, 'x');
  std::string read_back;
  std::thread reader([&] {
    usleep(50000);
    char block[65536];
    for (ssize_t count; (count = ::read(pipe_ends[0], block, sizeof block)) > 0;) read_back.append(block, static_cast<std::size_t>(count));
  });
  WriteOutcome outcome = write_all_to_console(pipe_ends[1], text);
  close(pipe_ends[1]);
  reader.join();
  close(pipe_ends[0]);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(read_back, std::string(filled, 'f') + text);
}

}  // namespace
