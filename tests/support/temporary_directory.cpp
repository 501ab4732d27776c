/*
 * Makes a uniquely named directory for a test, reads and writes files in it by name, and removes
 * it with the object. Reading a missing file gives a marker text instead of an error, so a
 * comparison in a test shows what was missing. Entering the directory changes the working
 * directory of the whole process until the destructor puts it back.
 */
#include "support/temporary_directory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string read_whole_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing " + path.string() + ">";
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void write_whole_file(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  if (!previous_.empty()) fs::current_path(previous_, ignored);
  // Deleting entries needs write and search permission on the directory that holds them, so this
  // comes before remove_all.
  fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(directory_, ignored);
}

void TemporaryDirectory::enter() {
  // Kept from the first call only; a second enter() would otherwise record the directory itself as
  // the place to go back to.
  if (previous_.empty()) previous_ = fs::current_path();
  fs::current_path(directory_);
}

void TemporaryDirectory::write_file(const std::string& name, const std::string& bytes) const {
  write_whole_file(directory_ / name, bytes);
}

bool TemporaryDirectory::has_file(const std::string& name) const { return fs::exists(directory_ / name); }

std::string TemporaryDirectory::read_file(const std::string& name) const {
  if (!has_file(name)) return "<missing " + name + ">";
  return read_whole_file(directory_ / name);
}

void TemporaryDirectory::write_script(const std::string& name, const std::string& body) const {
  write_file(name, "#!/bin/sh\n" + body);
  fs::permissions(directory_ / name, fs::perms::owner_all);
}
