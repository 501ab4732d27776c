/*
 * Collects output in pending_ and sends it to the descriptor up to the last line feed, counting in
 * size_ what was written. Both append calls pass through write_whole_lines to write_out, which
 * does the writing and, on failure, the truncation to save_start_. A failure stays in failed_ and
 * turns later writes into no-ops until another file is taken over.
 */
#include "host/dos_text_file.h"

#include "host/file_access.h"
#include "host/regular_file.h"
#include "host/write_all.h"

namespace {

constexpr std::int64_t unknown_length = -1;

}  // namespace

bool DosTextFile::create(const char* path) {
  close();
  int descriptor = open_regular_file(path, FileUse::create);
  if (descriptor < 0) return false;
  adopt(descriptor);
  return true;
}

bool DosTextFile::open_at_end(const char* path) {
  close();
  int descriptor = open_regular_file(path, FileUse::append);
  if (descriptor < 0) return false;
  std::int64_t length = file_length(descriptor);
  if (length == unknown_length) {
    // Without its length a failed save could not be taken back.
    file_close(descriptor);
    return false;
  }
  adopt(descriptor);
  // Must follow adopt, which sets both to 0; a failed save would otherwise empty the existing
  // file.
  size_ = save_start_ = length;
  return true;
}

void DosTextFile::adopt(int descriptor) {
  close();
  descriptor_ = descriptor;
  size_ = save_start_ = 0;
  pending_.clear();
  failed_ = false;
}

// Expects this object to hold no open descriptor, since the old one is overwritten without being
// closed.
void DosTextFile::take_over(DosTextFile& other) noexcept {
  descriptor_ = other.descriptor_;
  size_ = other.size_;
  save_start_ = other.save_start_;
  pending_.swap(other.pending_);
  failed_ = other.failed_;
  other.descriptor_ = -1;
  other.pending_.clear();
  other.failed_ = false;
}

// The leftover line is written before save_start_ moves, so it still belongs to the old save.
void DosTextFile::begin_save() {
  if (!pending_.empty()) {
    write_out(pending_);
    pending_.clear();
  }
  save_start_ = size_;
}

// With nothing pending, "a\nb" writes "a\r\n" and keeps "b".
void DosTextFile::append(std::string_view text) {
  for (std::size_t run_start = 0;;) {
    std::size_t line_feed = text.find('\n', run_start);
    if (line_feed == std::string_view::npos) {
      pending_.append(text.substr(run_start));
      break;
    }
    pending_.append(text.substr(run_start, line_feed - run_start)).append("\r\n");
    run_start = line_feed + 1;
  }
  write_whole_lines();
}

void DosTextFile::append_bytes(std::string_view bytes) {
  pending_.append(bytes);
  write_whole_lines();
}

void DosTextFile::write_whole_lines() {
  std::size_t last_line_feed = pending_.rfind('\n');
  if (last_line_feed == std::string::npos) return;
  write_out(std::string_view(pending_).substr(0, last_line_feed + 1));
  // Erased even when write_out failed, so lines that can't be written don't pile up.
  pending_.erase(0, last_line_feed + 1);
}

void DosTextFile::write_out(std::string_view bytes) {
  if (descriptor_ < 0 || failed_) return;
  if (!write_all(descriptor_, bytes).complete) {
    // A full disk or a size limit: the file goes back to what it was before
    // the save.  Should the truncation fail too, nothing more can be done:
    // the failure is reported either way.
    failed_ = true;
    // Earlier writes of the same save go too: begun at 100 and grown to 130, the file returns to
    // 100.
    file_truncate(descriptor_, save_start_);
    size_ = save_start_;
    return;
  }
  size_ += static_cast<std::int64_t>(bytes.size());
}

bool DosTextFile::close() {
  // A repeated close gives the first one's result again.
  if (descriptor_ < 0) return !failed_;
  if (!pending_.empty()) {
    write_out(pending_);
    pending_.clear();
  }
  if (!file_close(descriptor_)) failed_ = true;
  descriptor_ = -1;
  return !failed_;
}
