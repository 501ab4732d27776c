#include "hardening/hardening_support.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

fs::path make_quiet_tools_directory() {
  fs::path directory = make_temporary_directory("tobi482-quiet-tools");
  for (const char* candidate : {"/usr/bin/true", "/bin/true"}) {
    if (fs::exists(candidate)) {
      fs::create_symlink(candidate, directory / "true");
      return directory;
    }
  }
  throw std::runtime_error("no true command");
}

struct QuietTools {
  fs::path directory = make_quiet_tools_directory();
  ~QuietTools() {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
};

}  // namespace

const fs::path& quiet_tools_directory() {
  static const QuietTools tools;
  return tools.directory;
}

std::vector<std::string> quiet_environment(const fs::path& run_directory, const std::string& lang) {
  std::string quiet_true = (quiet_tools_directory() / "true").string();
  return {"LANG=" + lang,
          "PATH=" + quiet_tools_directory().string(),
          "TERM=dumb",
          "VISUAL=true",
          "EDITOR=true",
          "SHELL=" + quiet_true,
          "TMPDIR=" + run_directory.string()};
}

std::string macro_line_fault(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
      return "CR without LF at byte " + std::to_string(i);
    }
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return "LF without CR at byte " + std::to_string(i);
  }
  if (!text.empty() && !text.ends_with("\r\n")) {
    return "ends in half a line: " + c_literal(text.substr(text.rfind('\n') + 1));
  }
  return {};
}

std::string c_literal(std::string_view bytes) {
  std::string literal = "\"";
  bool after_escape = false;
  for (char byte : bytes) {
    auto value = static_cast<unsigned char>(byte);
    bool hex_digit = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
    if (after_escape && hex_digit) literal += "\" \"";
    after_escape = false;
    switch (byte) {
      case '\\': literal += "\\\\"; continue;
      case '"': literal += "\\\""; continue;
      case '\n': literal += "\\n"; continue;
      case '\r': literal += "\\r"; continue;
      case '\t': literal += "\\t"; continue;
      default: break;
    }
    if (value < 0x20 || value >= 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", value);
      literal += escape;
      after_escape = true;
    } else {
      literal.push_back(byte);
    }
  }
  return literal + "\"";
}

bool run_as_ordinary_user(const ProgramRun& run, const std::string& input, const RunOptions& options,
                          RunResult& result) {
  if (geteuid() != 0) {
    result = run.run(input, options);
    return true;
  }
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) return false;
  // The directory is root's and open to group and others for reading and
  // searching only (the test process keeps root's groups, so the group's
  // bits may be the ones that count): the program may enter it but not
  // write into it, unless the test gave it more.
  struct stat info {};
  if (stat(run.directory().c_str(), &info) != 0) return false;
  chmod(run.directory().c_str(), (info.st_mode & 07777) | 0055);
  // The program is started with these ids, real and effective (a fork
  // keeps them, and exec makes them its saved ones too; LeakSanitizer needs
  // the real and the effective to agree).  This process keeps root as its
  // saved id and takes its own back afterwards.
  if (setresgid(nobody->pw_gid, nobody->pw_gid, 0) != 0) return false;
  if (setresuid(nobody->pw_uid, nobody->pw_uid, 0) != 0) {
    if (setresgid(0, 0, 0) != 0) std::abort();
    return false;
  }
  result = run.run(input, options);
  if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0) std::abort();  // the test process could not go on
  // A change of ids leaves a process undumpable, which LeakSanitizer in a
  // sanitized test binary could not work with at its end.
  prctl(PR_SET_DUMPABLE, 1);
  return true;
}
