// One scripted run of the program on a log, with everything it leaves, for
// the tests that hold runs on differently held forms of the same log (its
// encodings, packed forms) against the run on the plain cp932 log.
#pragma once

#include <map>
#include <string>
#include <vector>

// Top of the log; pages 1 and 2 saved to memo.doc; paging on past the end
// of the longest log, where the reply target is the conference found last
// (or none); a reply registered there (a new message: the reply file edited
// by an editor that changes nothing, yes, a title, yes); back to the top
// and a mail registered from page 1 (recipient, edit, yes, recipient and
// title, yes); exit answer 3, which leaves the last reply file too.
extern const std::string whole_viewer_script;

struct RunRecord {
  int exit_status = -1;
  std::string errors;
  std::map<std::string, std::string> files;  // everything the run left but the log
  std::string screens;                        // the screen dumps of its output
};

// The log's bytes as NIF0904.LOG, then the program with `options`, the log
// and `search_word`, in the quiet environment, fed `script`.
RunRecord scripted_log_run(const std::string& log, const std::string& search_word,
                           const std::vector<std::string>& options,
                           const std::string& script = whole_viewer_script);
