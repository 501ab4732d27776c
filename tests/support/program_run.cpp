#include "support/program_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iconv.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string read_whole_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing " + path.string() + ">";
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void write_whole_file(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

fs::path make_temporary_directory(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

ProgramRun::ProgramRun() : directory_(make_temporary_directory("tobi482-test")) {}

ProgramRun::~ProgramRun() {
  std::error_code ignored;
  // Restore permissions a test may have taken away, then remove.
  fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(directory_, ignored);
}

void ProgramRun::write_file(const std::string& name, const std::string& bytes) const {
  write_whole_file(directory_ / name, bytes);
}

bool ProgramRun::has_file(const std::string& name) const { return fs::exists(directory_ / name); }

std::string ProgramRun::read_file(const std::string& name) const {
  if (!fs::exists(directory_ / name)) return "<missing " + name + ">";
  return read_whole_file(directory_ / name);
}

namespace {

void drain(int fd, std::string& into, bool& open) {
  char block[65536];
  ssize_t count = read(fd, block, sizeof block);
  if (count > 0) {
    into.append(block, static_cast<std::size_t>(count));
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;
  }
}

// The words of an environment variable, split at blanks.
std::vector<std::string> words_of(const char* variable) {
  std::vector<std::string> words;
  const char* value = std::getenv(variable);
  std::istringstream stream(value ? value : "");
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

}  // namespace

ProgramUnderTest program_under_test() {
  ProgramUnderTest program;
  const char* other_build = std::getenv("TOBI482_TEST_PROGRAM");
  const char* emulator = std::getenv("TOBI482_TEST_EMULATOR");
  if (emulator && *emulator) program.command.push_back(emulator);
  program.command.push_back(other_build && *other_build ? other_build : TOBI482_BINARY);
  program.extra_environment = words_of("TOBI482_TEST_EMULATOR_ENVIRONMENT");
  return program;
}

RunResult ProgramRun::run(const std::string& input, const RunOptions& options) const {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    if (chdir(directory_.c_str()) != 0) _exit(126);
    if (options.file_size_limit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    ProgramUnderTest program = program_under_test();
    std::vector<std::string> argument_texts = program.command;
    argument_texts.insert(argument_texts.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv, envp;
    for (auto& text : argument_texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = options.environment;
    environment.insert(environment.end(), program.extra_environment.begin(), program.extra_environment.end());
    for (auto& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);

  RunResult result;
  std::size_t input_written = 0;
  bool out_open = true, err_open = true, in_open = true;
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  if (input.empty()) {
    close(in_pipe[1]);
    in_open = false;
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (out_open || err_open) {
    pollfd fds[3] = {{out_pipe[0], static_cast<short>(out_open ? POLLIN : 0), 0},
                     {err_pipe[0], static_cast<short>(err_open ? POLLIN : 0), 0},
                     {in_open ? in_pipe[1] : -1, POLLOUT, 0}};
    poll(fds, 3, 200);
    if (fds[0].revents) drain(out_pipe[0], result.output, out_open);
    if (fds[1].revents) drain(err_pipe[0], result.errors, err_open);
    if (in_open && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t written = write(in_pipe[1], input.data() + input_written, input.size() - input_written);
      if (written > 0) input_written += static_cast<std::size_t>(written);
      if (written < 0 && errno != EAGAIN) input_written = input.size();
      if (input_written == input.size()) {
        close(in_pipe[1]);
        in_open = false;
      }
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > options.timeout_seconds) {
      kill(child, SIGKILL);
      break;
    }
  }
  if (in_open) close(in_pipe[1]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal_number = WTERMSIG(status);
  return result;
}

namespace {

std::string convert(const std::string& text, const char* to, const char* from) {
  iconv_t descriptor = iconv_open(to, from);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string output(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out = output.data();
  std::size_t out_left = output.size();
  if (iconv(descriptor, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    iconv_close(descriptor);
    throw std::runtime_error("text does not convert: " + text);
  }
  iconv_close(descriptor);
  output.resize(output.size() - out_left);
  return output;
}

}  // namespace

std::string cp932(const std::string& utf8_text) { return convert(utf8_text, "CP932", "UTF-8"); }
std::string utf8(const std::string& cp932_text) { return convert(cp932_text, "UTF-8", "CP932"); }

std::string dos_lines(const std::string& text) {
  std::string result;
  for (char byte : text) {
    if (byte == '\n') result.push_back('\r');
    result.push_back(byte);
  }
  return result;
}

std::string golden_macro_text(const std::string& name) {
  std::ifstream file(fs::path(TOBI482_TEST_DATA) / name, std::ios::binary);
  if (!file) throw std::runtime_error("missing golden file " + name);
  std::ostringstream content;
  content << file.rdbuf();
  return dos_lines(cp932(content.str()));
}
