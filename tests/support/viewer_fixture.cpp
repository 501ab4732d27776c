/*
 * Builds fixture log paths and opens logs for tests, turning a failed open into an exception.
 */
#include "support/viewer_fixture.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

std::string fixture_log(const std::string& name) { return (fs::path(TOBI482_TEST_DATA) / "logs" / name).string(); }

void open_test_log(ViewerState& viewer, const std::string& path) {
  if (!viewer.log.open(path.c_str())) throw std::runtime_error("cannot open " + path);
}
