// Helpers for the viewer's tests that call the library directly: the
// fixture logs, a log opened in a viewer of the test's.
#pragma once

#include <string>

#include "viewer/viewer_state.h"

// Path of a fixture log of tests/golden/logs.
std::string fixture_log(const std::string& name);
// Opens the log at `path` as the viewer's log (read as its bytes tell);
// throws when it cannot be opened.
void open_test_log(ViewerState& viewer, const std::string& path);
