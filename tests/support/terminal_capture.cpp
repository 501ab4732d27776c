#include "support/terminal_capture.h"

#include <cstdio>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "host/console_output.h"

std::string terminal_output_of(const std::function<void()>& work, int rows) {
  output_flush();
  std::fflush(stdout);
  int master = -1, slave = -1;
  winsize size{static_cast<unsigned short>(rows), 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  termios modes{};
  tcgetattr(slave, &modes);
  cfmakeraw(&modes);  // the bytes as the program sends them
  tcsetattr(slave, TCSANOW, &modes);
  // The terminal's side is read meanwhile, or a long paint would fill the
  // pseudo-terminal and block.
  std::string sent;
  std::thread reader([master, &sent] {
    char block[65536];
    for (ssize_t count; (count = read(master, block, sizeof block)) > 0;) sent.append(block, static_cast<std::size_t>(count));
  });
  int saved = dup(STDOUT_FILENO);
  dup2(slave, STDOUT_FILENO);
  console_output_setup(ConsoleCodeset::utf8);
  output_forget_terminal_contents();
  work();
  output_flush();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(slave);  // the reader then meets the end
  reader.join();
  close(master);
  console_output_setup(ConsoleCodeset::passthrough);
  return sent;
}
