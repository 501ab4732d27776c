// The viewer's screens of its own: the key help and the notice, each of
// which waits for a key and leaves a cleared screen; and the line that a
// damaged packed log adds to the start screens.
#pragma once

#include "viewer/viewer_state.h"

void show_key_help();
void show_announcement();
// The line on row 21 that says where a damaged packed log ends and why,
// when there is one (see ViewerState::log_end_notice); normal colours after.
void show_log_end_notice(const ViewerState& viewer);
