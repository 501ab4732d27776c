// The log viewer: started by the program flow when the command line names a
// capture log.  The first argument is the log, any further ones are search
// words; `log_encoding` says how the log is read.
#pragma once

#include "text/log_encoding.h"
#include "viewer/viewer_state.h"

void run_log_viewer(int argument_count, char** arguments, LogEncodingChoice log_encoding);
// The start of the viewer up to the end of the index pass: the start screen,
// the search words, the log opened and indexed.
void start_log_viewer(ViewerState& viewer, int argument_count, char** arguments, LogEncodingChoice log_encoding);
