// The index pass: the capture log cut into pages of 21 reads, with the
// start position and the location of each page.
#pragma once

#include "reply/reply_target.h"
#include "viewer/viewer_state.h"

// Reads the log from its current position to the end of the data, filling
// `page_offsets` and `page_locations`; sets `page_count` at the end.  Pages
// beyond the 500th all go to page 500.  The reply target follows the log's
// last mail menu or message header.
void index_log(ViewerState& viewer, ReplyTarget& target);
