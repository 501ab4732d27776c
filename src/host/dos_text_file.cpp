#include "host/dos_text_file.h"

#include "host/file_access.h"
#include "host/regular_file.h"
#include "host/write_all.h"

bool DosTextFile::create(const char* path) {
  descriptor_ = open_regular_file(path, FileUse::create);
  whole_lines_size_ = 0;
  unfinished_.clear();
  failed_ = false;
  return descriptor_ >= 0;
}

void DosTextFile::append(std::string_view text) {
  // DOS text: a line feed is stored as CR LF.  A text without a final line
  // feed waits for the rest of its line.
  std::string& line = unfinished_;
  for (char byte : text) {
    if (byte == '\n') {
      line.append("\r\n");
      write_out(line);
      line.clear();
    } else {
      line.push_back(byte);
    }
  }
}

void DosTextFile::write_out(std::string_view bytes) {
  if (descriptor_ < 0 || failed_) return;
  if (!write_all(descriptor_, bytes).complete) {
    // A full disk or a size limit: take back the piece of the line that
    // got through, so the file keeps only whole lines.
    // Should the truncation fail too, nothing more can be done: the failure
    // is reported either way.
    failed_ = true;
    file_truncate(descriptor_, whole_lines_size_);
    return;
  }
  whole_lines_size_ += static_cast<long long>(bytes.size());
}

bool DosTextFile::close() {
  if (descriptor_ < 0) return !failed_;
  if (!unfinished_.empty()) {
    write_out(unfinished_);
    unfinished_.clear();
  }
  if (!file_close(descriptor_)) failed_ = true;
  descriptor_ = -1;
  return !failed_;
}
