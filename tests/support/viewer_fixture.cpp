#include "support/viewer_fixture.h"

#include <filesystem>
#include <stdexcept>

#include "core/program_state.h"
#include "viewer/viewer_state.h"

namespace fs = std::filesystem;

void reset_viewer_state() {
  state = ProgramState{};
  viewer = ViewerState{};
}

std::string fixture_log(const std::string& name) { return (fs::path(TOBI482_TEST_DATA) / "logs" / name).string(); }

OpenLog::OpenLog(const std::string& path) {
  if (!reader_.open(path.c_str())) throw std::runtime_error("cannot open " + path);
  state.log_file = &reader_;
}

OpenLog::~OpenLog() { state.log_file = nullptr; }
