#include "packed_log_start.h"

#include <cstdio>
#include <string>

#include "host/file_access.h"

namespace {

// The directories tried for the temporary file, as a message names them.
std::string temporary_places() {
  std::string places;
  for (const std::string& directory : temporary_directories()) places += (places.empty() ? "" : " or ") + directory;
  return places;
}

void say_members(const char* path, const char* line_end, const PackedLogOpening& opening) {
  std::fprintf(stderr, "tobi482: %s %s; choose one with --log-member=NAME\n", path, line_end);
  for (const std::string& name : opening.member_names) std::fprintf(stderr, "%s\n", name.c_str());
}

}  // namespace

int open_packed_log_or_say_why(const CommandLine& command_line, PackedLogHandle& packed) {
  if (command_line.argument_count() < 2) return -1;
  const char* path = command_line.arguments[1];
  PackedLogOpening opening = open_packed_log(path, command_line.log_member);
  using Outcome = PackedLogOpening::Outcome;
  switch (opening.outcome) {
    case Outcome::plain:
      return -1;
    case Outcome::opened:
      packed = std::move(opening.log);
      return -1;
    case Outcome::several_members:
      say_members(path, "holds several files", opening);
      return 2;
    case Outcome::no_such_member:
      say_members(path, ("holds no file " + command_line.log_member).c_str(), opening);
      return 2;
    case Outcome::no_members:
      std::fprintf(stderr, "tobi482: %s is a %s archive that holds no files\n", path, packed_form_name(opening.form));
      return 1;
    case Outcome::encrypted_member:
      std::fprintf(stderr, "tobi482: %s in %s is encrypted; unpack it with its password first\n",
                   opening.member.c_str(), path);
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
  return -1;
}
