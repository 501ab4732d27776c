/*
 * Tries the log named on the command line as a packed one and turns the outcome into either a
 * message with an exit status or the go-ahead for the run. The opening may be tried twice, the
 * second time with the member name converted to cp932, and one switch then settles the result. The
 * other functions only prepare text for the messages, which go to standard error.
 */
#include "packed_log_start.h"

#include <cstdio>
#include <string>

#include "host/console_encoding.h"
#include "host/file_access.h"
#include "text/utf8_encoding.h"

namespace {

// The directories tried for the temporary file, as a message names them.
std::string temporary_places() {
  std::string places;
  // The separator goes in only once something is there, so two directories A and B give "A or B".
  for (const std::string& directory : temporary_directories()) places += (places.empty() ? "" : " or ") + directory;
  return places;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    int length = utf8_sequence_length(text.substr(at));
    // A length of zero must stop the loop as well, since the position would not move on. Empty
    // text counts as UTF-8.
    if (length <= 0) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

// An archive's file name as the console shows it: on a UTF-8 console a
// name that is no UTF-8 is taken for cp932, which the archives of Japanese
// PCs hold, and converted.
std::string shown_name(const std::string& name, ConsoleCodeset codeset) {
  // A cp932 name whose bytes also happen to form valid UTF-8 is shown unconverted.
  if (codeset != ConsoleCodeset::utf8 || is_utf8(name)) return name;
  std::string converted;
  cp932_to_utf8(name, converted, true);
  return converted;
}

// On a UTF-8 console the names listed may be converted ones, not the bytes the archive holds; the
// second opening below lets such a name be typed back.
void say_members(const char* path, const std::string& line_end, const PackedLogOpening& opening,
                 ConsoleCodeset codeset) {
  std::fprintf(stderr, "tobi482: %s %s; choose one with --log-member=NAME\n", path, line_end.c_str());
  for (const std::string& name : opening.member_names) {
    std::fprintf(stderr, "%s\n", shown_name(name, codeset).c_str());
  }
}

}  // namespace

int open_packed_log_or_say_why(const CommandLine& command_line, PackedLogHandle& packed) {
  // The program's name is argument 0, so fewer than two arguments means no log was given.
  if (command_line.argument_count() < 2) return -1;
  const char* path = command_line.arguments[1];
  using Outcome = PackedLogOpening::Outcome;
  ConsoleCodeset codeset = codeset_from_locale();
  PackedLogOpening opening = open_packed_log(path, command_line.log_member);
  if (opening.outcome == Outcome::no_such_member && codeset == ConsoleCodeset::utf8) {
    // A name typed on a UTF-8 console, of a file stored under its cp932 name.
    std::string cp932_member;
    utf8_to_cp932(command_line.log_member, cp932_member, true);
    // A name that converts to the same bytes would only repeat the failed search.
    if (cp932_member != command_line.log_member) {
      PackedLogOpening again = open_packed_log(path, cp932_member);
      // Another outcome of the second try, such as an encrypted member, replaces the first, so the
      // message tells what was found under the converted name.
      if (again.outcome != Outcome::no_such_member) opening = std::move(again);
    }
  }
  switch (opening.outcome) {
    case Outcome::plain:
      return -1;
    case Outcome::opened:
      // Ownership passes to the caller's handle, which must outlive the run, as the run reads
      // through its bare pointer.
      packed = std::move(opening.log);
      return -1;
    case Outcome::several_members:
      say_members(path, "holds several files", opening, codeset);
      return 2;
    case Outcome::no_such_member:
      say_members(path, "holds no file " + command_line.log_member, opening, codeset);
      return 2;
    case Outcome::no_members:
      std::fprintf(stderr, "tobi482: %s is a %s archive that holds no files\n", path, packed_form_name(opening.form));
      return 1;
    case Outcome::encrypted_member:
      std::fprintf(stderr, "tobi482: %s in %s is encrypted; unpack it with its password first\n",
                   shown_name(opening.member, codeset).c_str(), path);
      return 1;
    case Outcome::not_read_here:
      std::fprintf(stderr, "tobi482: %s is %s, which this build does not read; unpack it first with %s\n",
                   path, packed_form_described(opening.form), packed_form_tool(opening.form));
      return 2;
    case Outcome::no_temporary_file:
      std::fprintf(stderr, "tobi482: %s is %s, and no temporary file to unpack it into can be made in %s\n",
                   path, packed_form_described(opening.form), temporary_places().c_str());
      return 1;
  }
  // Reached only by an outcome that has no case above; the run then goes on as for a plain log,
  // with the handle untouched.
  return -1;
}
