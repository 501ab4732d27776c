// Keyboard scripts, logs and the expected macro file for whole runs.
#pragma once

#include <stdexcept>
#include <string>

#include "support/cp932_text.h"

// The start section as the macro file holds it: as the golden file has it,
// the mail kept after reading (mail answer "2"), or with the mail deleted
// (answer "1"), where line 42 answers the mail's menu with "1".
inline std::string start_section(bool delete_mail = false) {
  std::string text = golden_macro_text("start_section.txt");
  std::size_t line_42 = 0;
  for (int line = 0; line < 42; ++line) line_42 = text.find("\r\n", line_42) + 2;
  const std::string keep = "         SEND(\"E\\R\")\r\n";
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  if (lines != 59 || !text.ends_with("\r\n") || text.compare(line_42, keep.size(), keep) != 0) {
    throw std::runtime_error("the golden start section is not the one of 59 lines that keeps the mail");
  }
  if (delete_mail) text.replace(line_42, keep.size(), "         SEND(\"1\\R\")\r\n");
  return text;
}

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
  return start_section() + no_forums_section + "ENDSET:\r\n" +
         golden_macro_text("logoff_section.txt");
}

// `piece` `times` times over: a key pressed again and again.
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
