// Keyboard scripts for whole runs without a capture log.
#pragma once

#include <string>

// The answers to the forum questions for a run that reads no forum: "no" to
// forum number 1, "no" to forum number 2, "no" to the charges.  Empty while
// the program asks no forum questions.
inline const std::string no_forums_script = "";

// A run without a log: a key for the intro screen, the mail answer, the key
// for "[enter]してね。", the forum questions answered "no", the log-off
// answer.
inline std::string plain_run_script(const std::string& mail_key, const std::string& logoff_key) {
  return "x" + mail_key + "x" + no_forums_script + logoff_key;
}
