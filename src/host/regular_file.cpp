/*
 * Turns the descriptor from open_regular_file into a stdio stream that then owns it, so fclose
 * closes both.
 */
#include "host/regular_file.h"

#include "host/file_access.h"

namespace {

const char* stream_mode(FileUse use) {
  switch (use) {
    case FileUse::read: return "rb";
    case FileUse::create: return "wb";
    case FileUse::append: return "ab";
  }
  return "rb";
}

}  // namespace

std::FILE* open_regular_stream(const char* path, FileUse use) {
  int descriptor = open_regular_file(path, use);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = file_stream(descriptor, stream_mode(use));
  // Without a stream the descriptor still belongs here.
  if (!stream) file_close(descriptor);
  return stream;
}
