// The log viewer: started by the program flow when the command line names a
// capture log.  The first argument is the log, any further ones are search
// words; `log_encoding` says how the log is read, and `packed_log` (when
// not nullptr) unpacks it.  The replies and mails registered go into
// `macro` as `reply` numbers them; `reply` ends with the reply file of the
// last page drawn, if it was not registered.
#pragma once

#include "host/dos_text_file.h"
#include "text/log_encoding.h"
#include "host/packed_log.h"
#include "reply/reply_target.h"

// A packed log that breaks off is said so on the index screen; one that
// unpacks to more than its temporary file's place can hold ends the run with
// status 1.
void run_log_viewer(int argument_count, char** arguments, LogEncodingChoice log_encoding, PackedLog* packed_log,
                    DosTextFile& macro, ReplyTarget& reply);

