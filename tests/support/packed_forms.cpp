/*
 * Packs bytes by writing them into a fresh temporary directory, running the command-line packer
 * there through sh and reading the packed file back. Both ZIP packings go through zip_archive,
 * which first lays out a small tree of files; the others turn one file into another. A command
 * that fails throws in run_in, so no half-made result is returned.
 */
#include "support/packed_forms.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/temporary_directory.h"

namespace {

// Runs `command` with sh in `directory`; throws when it fails.
void run_in(const TemporaryDirectory& directory, const std::string& command) {
  // Joined with "&&", a failed cd gives a failing status too, and the command does not run in some
  // other directory.
  std::string line = "cd '" + directory.directory().string() + "' && " + command;
  if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

const char* packing_name(Packing packing) {
  switch (packing) {
    case Packing::gzip: return "gzip";
    case Packing::bzip2: return "bzip2";
    case Packing::xz: return "xz";
    case Packing::zstd: return "zstd";
    case Packing::zip_stored: return "zip_stored";
    case Packing::zip_deflated: return "zip_deflated";
  }
  return "";
}

std::string packed_by_tool(Packing packing, const std::string& bytes) {
  if (packing == Packing::zip_stored) return zip_archive({{"NIF0904.LOG", bytes}}, "-0");
  if (packing == Packing::zip_deflated) return zip_archive({{"NIF0904.LOG", bytes}}, "-9");
  TemporaryDirectory directory("tobi482-pack");
  directory.write_file("log", bytes);
  // gzip's -n leaves name and time out of the header, so equal bytes pack equally. zstd takes
  // whatever the tests before it left over.
  const char* command = packing == Packing::gzip    ? "gzip -9 -n -c log > packed"
                        : packing == Packing::bzip2 ? "bzip2 -c log > packed"
                        : packing == Packing::xz    ? "xz -c log > packed"
                                                    : "zstd -q -c log > packed";
  run_in(directory, command);
  return directory.read_file("packed");
}

std::string zip_archive(const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& zip_options) {
  TemporaryDirectory directory("tobi482-pack");
  std::string names;
  for (const auto& [name, bytes] : files) {
    std::filesystem::path path = directory.directory() / "in" / name;
    if (name.ends_with('/')) {
      std::filesystem::create_directories(path);
    } else {
      // For "a/b.log" this makes in/a; for a plain name it makes "in" itself, which the command
      // below changes into.
      std::filesystem::create_directories(path.parent_path());
      write_whole_file(path, bytes);
    }
    names += " '" + name + "'";
  }
  // Only the entries named: a directory without what it holds.
  run_in(directory, "cd in && zip -q " + zip_options + " ../packed.zip" + names);
  return directory.read_file("packed.zip");
}

std::string packed_fixture(const std::string& name) {
  return read_whole_file(std::filesystem::path(TOBI482_TEST_DATA) / "packed" / name);
}
