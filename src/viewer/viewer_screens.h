// The viewer's screens of its own: the key help and the notice.  Each waits
// for a key and leaves a cleared screen.
#pragma once

void show_key_help();
void show_announcement();
