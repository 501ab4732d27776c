/*
 * Starts the program in a new run directory on the given log, feeds it the key script and gathers
 * exit status, errors, files and screens into one record.
 */
#include "support/scripted_log_run.h"

#include <filesystem>

#include "support/program_run.h"
#include "support/quiet_run.h"
#include "support/run_scripts.h"
#include "support/screen_golden.h"

namespace {

const std::string log_name = "NIF0904.LOG";
// The length is given because the text begins with a NUL, at which a plain C string would end.
const std::string f8 = std::string("\0\x42", 2);
const std::string f10 = std::string("\0\x44", 2);
const std::string home = std::string("\0\x47", 2);

}  // namespace

// "\x1b" and "3x" stay separate literals, since a hex escape would otherwise take the 3 as a
// further digit.
const std::string whole_viewer_script = "x2x" "6" + f8 + " " + f8 + repeated(" ", 12) + f10 + "0\n" "11" "title1\n" "1" +
                                        home + "\t" "qzx00001\n" "11" "qzx00001\n" "hi\n" "1" "\x1b" "3x";

RunRecord scripted_log_run(const std::string& log, const std::string& search_word,
                           const std::vector<std::string>& options, const std::string& script) {
  ProgramRun run;
  run.write_file(log_name, log);
  RunOptions run_options;
  run_options.environment = quiet_environment(run.directory());
  run_options.arguments = options;
  run_options.arguments.push_back(log_name);
  run_options.arguments.push_back(search_word);
  ChildResult result = run.run(script, run_options);
  RunRecord record;
  record.exit_status = result.exit_status;
  record.errors = result.errors;
  for (const auto& entry : std::filesystem::directory_iterator(run.directory())) {
    std::string name = entry.path().filename();
    // The log is left out because its bytes differ between the forms being compared.
    if (name != log_name) record.files[name] = run.read_file(name);
  }
  record.screens = screen_dumps_of(result.output);
  return record;
}
