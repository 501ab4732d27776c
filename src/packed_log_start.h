// A packed log named on the command line, opened before anything is
// written: an archive of several files without a file chosen, a file it
// does not hold, an encrypted file or a form this build does not read end
// the run here, with their message on standard error, and NIFTY.MAC stays
// as it was.
#pragma once

#include "command_line.h"
#include "host/packed_log.h"

// The exit status when the run ends here (the message written), else -1;
// `packed` then holds the packed log to read, or nothing for a plain one.
int open_packed_log_or_say_why(const CommandLine& command_line, PackedLogHandle& packed);
