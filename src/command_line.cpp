/*
 * Turns the argument vector into one CommandLine in a single pass from left to right. Encoding and
 * member options fill in fields of the result, while help, version and the first mistake return at
 * once, leaving later arguments unread. Those early returns leave the argument vector empty, so it
 * is usable only when the action is still `run`. The pointers collected at the end are the
 * caller's own, so its strings must outlive the result.
 */
#include "command_line.h"

#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view log_encoding_option = "--log-encoding";
constexpr std::string_view log_encoding_assignment = "--log-encoding=";
constexpr std::string_view log_member_option = "--log-member";
constexpr std::string_view log_member_assignment = "--log-member=";

CommandLine usage_error(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::usage_error;
  line.error = std::move(message);
  return line;
}

// Sets the encoding that `name` names; false when it names none.
bool take_log_encoding(std::string_view name, CommandLine& line) {
  std::optional<LogEncodingChoice> choice = log_encoding_choice_named(name);
  if (!choice) return false;
  line.log_encoding = *choice;
  return true;
}

std::string unknown_encoding_message(std::string_view name) {
  return "unknown log encoding '" + std::string(name) + "' (auto, cp932, utf-8, euc-jp, iso-2022-jp, utf-16, utf-16le or utf-16be)";
}

}  // namespace

CommandLine parse_command_line(int argument_count, char** arguments) {
  CommandLine line;
  int index = 1;
  while (index < argument_count) {
    std::string_view argument = arguments[index];
    if (argument == "--") {
      ++index;
      break;
    }
    // The size test comes first because an empty argument has no first character to look at; it
    // ends the options too.
    if (argument.size() < 2 || argument[0] != '-') break;  // the log: no more options
    if (argument == "--help") {
      line.action = CommandLine::Action::help;
      return line;
    }
    if (argument == "--version") {
      line.action = CommandLine::Action::version;
      return line;
    }
    if (argument == log_encoding_option) {
      if (index + 1 >= argument_count) {
        return usage_error("option '--log-encoding' needs a NAME");
      }
      // The next argument is taken as the name even if it starts with a dash. A repeated option
      // overwrites the earlier choice.
      std::string_view name = arguments[index + 1];
      if (!take_log_encoding(name, line)) return usage_error(unknown_encoding_message(name));
      index += 2;
      continue;
    }
    if (argument.starts_with(log_encoding_assignment)) {
      std::string_view name = argument.substr(log_encoding_assignment.size());
      if (!take_log_encoding(name, line)) return usage_error(unknown_encoding_message(name));
      ++index;
      continue;
    }
    if (argument == log_member_option) {
      // An empty name is refused because an empty `log_member` already means that none was named.
      if (index + 1 >= argument_count || *arguments[index + 1] == '\0') {
        return usage_error("option '--log-member' needs a NAME");
      }
      line.log_member = arguments[index + 1];
      index += 2;
      continue;
    }
    if (argument.starts_with(log_member_assignment)) {
      line.log_member = argument.substr(log_member_assignment.size());
      if (line.log_member.empty()) return usage_error("option '--log-member' needs a NAME");
      ++index;
      continue;
    }
    return usage_error("unknown option '" + std::string(argument) + "'");
  }
  line.arguments.push_back(arguments[0]);
  for (; index < argument_count; ++index) line.arguments.push_back(arguments[index]);
  // The null entry is left out of `argument_count()`: a program name, a log and one word make four
  // entries and a count of 3.
  line.arguments.push_back(nullptr);
  return line;
}
