// tobi482: writes NIFTY.MAC, the macro that WTERM runs after logging in to
// NIFTY-Serve, and lets the user page through a capture log of an earlier
// connection and prepare replies and mails from it.
#include <cstdio>
#include <cstring>

#include "host/standard_descriptors.h"
#include "program_flow.h"

namespace {

constexpr const char usage[] =
    "Usage: tobi482 [LOG [WORDS...]]\n"
    "\n"
    "Asks which mail and forums to read and writes NIFTY.MAC, the macro WTERM\n"
    "runs after logging in to NIFTY-Serve.  With LOG, a capture log of an\n"
    "earlier connection, it first shows that log page by page, with WORDS\n"
    "marked, so that replies and mails can be prepared from it.\n"
    "\n"
    "Files written in the current directory: NIFTY.MAC (replaced at every\n"
    "run), RES<n>.res (the reply files) and memo.doc.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See tobi482(1) for the keys.\n";

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened, so that no file takes the number of a closed
  // standard stream.
  if (!open_closed_standard_descriptors()) return 1;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("tobi482 ver.no." TOBI482_VERSION " (1995.12.26)");
    return 0;
  }
  run_program(argc, argv);
}
