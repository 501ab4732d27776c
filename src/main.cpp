// tobi482: writes NIFTY.MAC, the macro that WTERM runs after logging in to
// NIFTY-Serve, and lets the user page through a capture log of an earlier
// connection and prepare replies and mails from it.
#include <cstdio>

#include "command_line.h"
#include "host/standard_descriptors.h"
#include "packed_log_start.h"
#include "program_flow.h"

namespace {

constexpr const char usage[] =
    "Usage: tobi482 [LOG [WORDS...]]\n"
    "       tobi482 [--log-encoding=NAME] [--log-member=NAME] [--] LOG [WORDS...]\n"
    "       tobi482 --help | --version\n"
    "\n"
    "Asks which mail and forums to read and writes NIFTY.MAC, the macro WTERM\n"
    "runs after logging in to NIFTY-Serve.  With LOG, a capture log of an\n"
    "earlier connection, it first shows that log page by page, with WORDS\n"
    "marked, so that replies and mails can be prepared from it.\n"
    "\n"
    "The log may be cp932 (Shift-JIS), UTF-8, EUC-JP, ISO-2022-JP (JIS) or\n"
    "UTF-16.  Its first 64 KB tell which, in this order: a UTF-8 or UTF-16\n"
    "byte order mark (UTF-16 without one is not told);\n"
    "7-bit text with the escape sequences of ISO-2022-JP (ESC $ B, ESC $ @,\n"
    "ESC ( I); valid UTF-8 with a character of three or four bytes, or that\n"
    "is no valid cp932; valid EUC-JP (no bytes 81h to A0h but 8Eh and 8Fh,\n"
    "which cp932 kana and punctuation begin with) with a byte from E0h on,\n"
    "or that is no valid cp932; else cp932.  The option --log-encoding\n"
    "forces one.  A character that cp932 lacks is shown as\n"
    "the geta mark (cp932 81h ACh), a byte not valid in the log's encoding\n"
    "as '?'.\n"
    "\n"
    "A packed LOG is read as the log it holds: a gzip, bzip2, xz or zstd\n"
    "stream, or a ZIP or LZH archive, told by its first bytes (the Windows\n"
    "build reads gzip and ZIP).  An archive of several files needs\n"
    "--log-member; without it, the archive's files are listed.\n"
    "\n"
    "Files written in the current directory: NIFTY.MAC (replaced at every\n"
    "run), RES<n>.res (the reply files) and memo.doc, always cp932 with\n"
    "CR LF line ends, whatever the log's encoding.\n"
    "\n"
    "Options come before LOG:\n"
    "  --log-encoding=NAME, --log-encoding NAME\n"
    "             read LOG as NAME: auto (tell it from the log, the default),\n"
    "             cp932, utf-8, euc-jp, iso-2022-jp, utf-16 (little-endian\n"
    "             unless a byte order mark says big-endian), utf-16le or\n"
    "             utf-16be (a byte order mark is skipped), in any case\n"
    "  --log-member=NAME, --log-member NAME\n"
    "             read the file NAME of the ZIP or LZH archive LOG, as the\n"
    "             archive names it (OLD/NIF0101.LOG, say)\n"
    "  --         end of the options: the next argument is LOG, even when it\n"
    "             begins with '-'\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See tobi482(1) for the keys.\n";

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened, so that no file takes the number of a closed
  // standard stream.
  if (!open_closed_standard_descriptors()) return 1;
  CommandLine command_line = parse_command_line(argc, argv);
  switch (command_line.action) {
    case CommandLine::Action::help:
      std::fputs(usage, stdout);
      return 0;
    case CommandLine::Action::version:
      std::puts("tobi482 ver.no." TOBI482_VERSION " (1995.12.26)");
      return 0;
    case CommandLine::Action::usage_error:
      // Nothing is opened or written: NIFTY.MAC stays as it was.  Two
      // lines, so that on a small terminal the one that says what was
      // wrong does not scroll away behind the help.
      std::fprintf(stderr, "tobi482: %s\nTry 'tobi482 --help' for more information.\n", command_line.error.c_str());
      return 2;
    case CommandLine::Action::run:
      break;
  }
  PackedLogHandle packed_log;
  int status = open_packed_log_or_say_why(command_line, packed_log);
  if (status >= 0) return status;
  run_program(command_line.argument_count(), command_line.arguments.data(), command_line.log_encoding,
              packed_log.get());
}
