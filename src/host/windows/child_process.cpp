// Child processes on Windows: the command interpreter is cmd.exe (%ComSpec%),
// programs are found as CreateProcess finds them, and the command line's
// cp932 text reaches the child as the characters it stands for.
#include "host/child_process.h"

#include <cstdlib>
#include <windows.h>

#include "host/console_output.h"
#include "host/terminal.h"
#include "host/windows/console_state.h"

namespace {

std::wstring wide_from_cp932(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  int length = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                   static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return wide;
}

int run_and_wait(const std::string& command_line) {
  output_flush();
  terminal_line_mode();
  std::wstring wide = wide_from_cp932(command_line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  console_child_starts();
  int status = -1;
  if (CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    if (GetExitCodeProcess(process.hProcess, &exit_code)) status = static_cast<int>(exit_code & 0xFF);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  console_child_ended();
  output_forget_terminal_contents();  // the child drew on the console
  return status;
}

// One argument as the C runtime's command-line parser reads it back.
std::string argument_quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char byte : argument) {
    if (byte == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(byte == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted.push_back(byte);
  }
  quoted.append(backslashes * 2, '\\');
  quoted.push_back('"');
  return quoted;
}

// %ComSpec%, else the cmd.exe of the system folder.
std::string command_interpreter() {
  const char* comspec = std::getenv("ComSpec");
  if (comspec && *comspec && program_on_path(comspec)) return comspec;
  char directory[MAX_PATH];
  UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "cmd.exe";
  return std::string(directory, length) + "\\cmd.exe";
}

}  // namespace

int run_command_line(const std::string& command_line) {
  // /s /c "...": cmd.exe takes what is between the outer quotes as it is.
  return run_and_wait(argument_quoted(command_interpreter()) + " /s /c \"" + command_line + "\"");
}

int run_child_program(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return -1;
  std::string command_line;
  for (const std::string& argument : arguments) {
    if (!command_line.empty()) command_line.push_back(' ');
    command_line.append(argument_quoted(argument));
  }
  return run_and_wait(command_line);
}

bool program_on_path(const std::string& name) {
  std::wstring wide = wide_from_cp932(name);
  for (const wchar_t* extension : {L"", L".exe", L".com", L".bat", L".cmd"}) {
    std::wstring candidate = wide + extension;
    wchar_t found[MAX_PATH];
    DWORD length = SearchPathW(nullptr, candidate.c_str(), nullptr, MAX_PATH, found, nullptr);
    if (length == 0 || length >= MAX_PATH) continue;
    DWORD attributes = GetFileAttributesW(found);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  }
  return false;
}

void run_interactive_shell() { run_child_program({command_interpreter()}); }

// cmd.exe has no way to quote a double quote, which no file name holds.
std::string command_line_quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

std::string stand_in_editor() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "notepad";
}
