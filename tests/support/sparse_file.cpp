/*
 * Sets the full length first and writes each piece at its offset, leaving holes between them, then
 * accepts the file only if its allocated blocks come to less than half of `size`.
 */
#include "support/sparse_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool write_sparse_file(const std::filesystem::path& path, std::int64_t size, const std::vector<FilePiece>& pieces) {
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (descriptor < 0) return false;
  bool written = ::ftruncate(descriptor, size) == 0;
  for (const FilePiece& piece : pieces) {
    if (!written) break;
    written = ::pwrite(descriptor, piece.bytes.data(), piece.bytes.size(), piece.offset) ==
              static_cast<ssize_t>(piece.bytes.size());
  }
  struct stat info {};
  // Blocks of 512 bytes: a file system without holes allocates them all.
  bool sparse = written && ::fstat(descriptor, &info) == 0 && info.st_blocks * 512 < size / 2;
  ::close(descriptor);
  // This is also reached after a failed resize or a short write.
  if (!sparse) std::filesystem::remove(path);
  return sparse;
}
