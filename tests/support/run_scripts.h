// Keyboard scripts for whole runs without a capture log.
#pragma once

#include <string>

// The answers to the forum questions for a run that reads no forum: a key
// and "no" for forum number 1, a key and "no" for forum number 2, "no" to
// the charges.
inline const std::string no_forums_script = "x2x22";
// What such a run writes for the forums: only the trailer line that closes
// the forum part.
inline const std::string no_forums_section = "####[ TOBI482.EXE & NIFTY.MAC ]###\r\n";

// A run without a log: a key for the intro screen, the mail answer, the key
// for "[enter]してね。", the forum questions answered "no", the log-off
// answer.
inline std::string plain_run_script(const std::string& mail_key, const std::string& logoff_key) {
  return "x" + mail_key + "x" + no_forums_script + logoff_key;
}
