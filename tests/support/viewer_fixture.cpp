#include "support/viewer_fixture.h"

#include <filesystem>
#include <stdexcept>

#include "core/program_state.h"

namespace fs = std::filesystem;

void reset_program_state() { state = ProgramState{}; }

std::string fixture_log(const std::string& name) { return (fs::path(TOBI482_TEST_DATA) / "logs" / name).string(); }

void open_test_log(ViewerState& viewer, const std::string& path) {
  if (!viewer.log.open(path.c_str())) throw std::runtime_error("cannot open " + path);
}
