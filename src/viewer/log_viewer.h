// The log viewer: started by the program flow when the command line names a
// capture log.  The first argument is the log, any further ones are search
// words; `log_encoding` says how the log is read, and `packed_log` (when
// not nullptr) unpacks it.
#pragma once

#include "host/log_encoding.h"
#include "host/packed_log.h"
#include "viewer/viewer_state.h"

void run_log_viewer(int argument_count, char** arguments, LogEncodingChoice log_encoding,
                    PackedLog* packed_log = nullptr);
// The start of the viewer up to the end of the index pass: the start screen,
// the search words, the log opened and indexed.  A packed log that breaks
// off is said so on the index screen; one that unpacks to more than its
// temporary file's place can hold ends the run with status 1.
void start_log_viewer(ViewerState& viewer, int argument_count, char** arguments, LogEncodingChoice log_encoding,
                      PackedLog* packed_log = nullptr);
