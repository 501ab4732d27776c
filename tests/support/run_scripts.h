// Keyboard scripts, logs and the expected macro file for whole runs.
#pragma once

#include <string>

#include "support/cp932_text.h"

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

// What a run without a log writes with the answers of the golden start
// section, no forums and the log-off section.
inline std::string plain_run_macro() {
  return golden_macro_text("start_section.txt") + no_forums_section + "ENDSET:\r\n" +
         golden_macro_text("logoff_section.txt");
}

// `piece` `times` times over.
inline std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A log of lines that say which they are: "line N " and `filler` to 80
// bytes, CR LF.
inline std::string numbered_log(int lines, char filler = '.') {
  std::string log;
  for (int i = 0; i < lines; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    log += line + std::string(80 - line.size(), filler) + "\r\n";
  }
  return log;
}
