#include "macro/macro_file.h"

#include "core/program_state.h"
#include "core/screens.h"

std::string macro_file_path() {
  std::string path(state.macro_file_name.view());
  while (!path.empty() && path.back() == ' ') path.pop_back();
  return path;
}

void open_macro_file() {
  if (!state.macro_file.create(macro_file_path().c_str())) fail_macro_create();
}

void begin_macro_section() {
  if (state.macro_file.is_open()) state.macro_file.begin_save();
}

void write_macro_line(std::string_view text) {
  if (!state.macro_file.is_open()) return;
  state.macro_file.append(text);
  // A macro that cannot be written whole is no macro: say so at once rather
  // than end with the box that announces a new one.  The section is gone.
  if (state.macro_file.failed()) {
    state.macro_file.close();
    fail_macro_create();
  }
}

void close_macro_file() {
  if (!state.macro_file.is_open()) return;
  if (!state.macro_file.close()) fail_macro_create();
}
