#include "support/quiet_run.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool link_true_into(const fs::path& directory) {
  for (const char* candidate : {"/usr/bin/true", "/bin/true"}) {
    if (fs::exists(candidate)) {
      fs::create_symlink(candidate, directory / "true");
      return true;
    }
  }
  return false;
}

}  // namespace

const fs::path& quiet_tools_directory() {
  static const TemporaryDirectory tools("tobi482-quiet-tools");
  static const bool has_true = link_true_into(tools.directory());
  if (!has_true) throw std::runtime_error("no true command");
  return tools.directory();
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

bool run_as_ordinary_user(const ProgramRun& run, const std::string& input, const RunOptions& options,
                          ChildResult& result) {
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
