// Opening the files the program reads and writes.  A FIFO or a device in
// the place of a file would block the open, or feed the program what is no
// file; so every file is opened without blocking, kept only when it is a
// regular file (a symbolic link to one is followed), and then set back to
// blocking reads and writes.
#pragma once

#include <string>

enum class FileUse {
  read,          // an existing file, for reading
  create,        // for writing, created or emptied
  append,        // for writing at its end, created when missing
};

// A descriptor, or -1 with errno set (ENXIO, say, for a FIFO no one reads,
// or EINVAL for anything that is not a regular file).
int open_regular_file(const char* path, FileUse use);

// The file that `path` leads to: the final target of a symbolic link, else
// `path` itself.  Empty when `path` is a link that leads nowhere.
std::string file_behind_name(const std::string& path);
// True when the file exists and the user may not write it.
bool file_exists_unwritable(const std::string& path);
