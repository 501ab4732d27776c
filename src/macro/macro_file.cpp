#include "macro/macro_file.h"

#include "core/program_end.h"
#include "core/program_state.h"
#include "core/screens.h"
#include "host/file_access.h"
#include "host/regular_file.h"
#include "host/write_all.h"

namespace {

MacroFile the_macro_file;

}  // namespace

bool MacroFile::create(const char* path) {
  descriptor_ = open_regular_file(path, FileUse::create);
  whole_lines_size_ = 0;
  unfinished_.clear();
  failed_ = false;
  return descriptor_ >= 0;
}

void MacroFile::append(std::string_view text) {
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

void MacroFile::write_out(std::string_view bytes) {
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

bool MacroFile::close() {
  if (descriptor_ < 0) return !failed_;
  if (!unfinished_.empty()) {
    write_out(unfinished_);
    unfinished_.clear();
  }
  if (!file_close(descriptor_)) failed_ = true;
  descriptor_ = -1;
  return !failed_;
}

std::string macro_file_path() {
  std::string path(state.macro_file_name.view());
  while (!path.empty() && path.back() == ' ') path.pop_back();
  return path;
}

void open_macro_file() {
  if (!the_macro_file.create(macro_file_path().c_str())) fail_macro_create();
  state.macro_file = &the_macro_file;
  at_program_end(close_macro_file_quietly);
}

void write_macro_line(std::string_view text) {
  if (!state.macro_file) return;
  state.macro_file->append(text);
  // A macro that cannot be written whole is no macro: say so at once rather
  // than end with the box that announces a new one.
  if (state.macro_file->failed()) {
    state.macro_file->close();
    state.macro_file = nullptr;
    fail_macro_create();
  }
}

void close_macro_file() {
  if (!state.macro_file) return;
  bool written = state.macro_file->close();
  state.macro_file = nullptr;
  if (!written) fail_macro_create();
}

void close_macro_file_quietly() {
  if (!state.macro_file) return;
  state.macro_file->close();
  state.macro_file = nullptr;
}
