// Files far larger than the disk space they take: a file system with
// sparse files stores only the pieces written, and the holes between them
// read as NUL bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct FilePiece {
  std::int64_t offset;
  std::string bytes;
};

// Makes `path` a file of `size` bytes holding `pieces` and NUL bytes
// elsewhere; false when the file system cannot hold it as a sparse file
// (it would take the space of its size), in which case nothing is left.
bool write_sparse_file(const std::filesystem::path& path, std::int64_t size, const std::vector<FilePiece>& pieces);
