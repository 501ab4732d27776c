// The fixed sequence of one run, from the intro screen to the closing box.
#pragma once

#include "text/log_encoding.h"
#include "host/packed_log.h"

// The arguments are the program's name, then the log and the search words
// (the options already taken off); `log_encoding` is how the log is read,
// `packed_log` (or nullptr) what unpacks it.  Never returns: the run ends
// through end_program.
[[noreturn]] void run_program(int argument_count, char** arguments, LogEncodingChoice log_encoding,
                              PackedLog* packed_log = nullptr);
