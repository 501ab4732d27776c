#include "macro/macro_file.h"

#include "core/screens.h"
#include "macro/macro_value.h"

void open_macro_file(DosTextFile& macro) {
  if (!macro.create(macro_file_name)) fail_macro_create(macro_file_name);
}

void begin_macro_section(DosTextFile& macro) {
  if (macro.is_open()) macro.begin_save();
}

void write_macro_line(DosTextFile& macro, std::string_view text) {
  if (!macro.is_open()) return;
  macro.append(text);
  // A macro that cannot be written whole is no macro: say so at once rather
  // than end with the box that announces a new one.  The section is gone.
  if (macro.failed()) {
    macro.close();
    fail_macro_create(macro_file_name);
  }
}

namespace {

// The line with each "{name}" replaced by its field's value.
void fill_line(MacroLineBuffer& buffer, std::string_view line, MacroFields fields) {
  buffer.assign({});
  std::size_t run_start = 0;
  for (std::size_t open = find_placeholder(line, 0); open != std::string_view::npos;
       open = find_placeholder(line, run_start)) {
    std::size_t close = line.find('}', open);
    std::string_view name = line.substr(open + 1, close - open - 1);
    buffer.append(line.substr(run_start, open - run_start));
    for (const MacroField& field : fields) {
      if (field.name == name) append_macro_value(buffer, field.value);
    }
    run_start = close + 1;
  }
  buffer.append(line.substr(run_start));
}

}  // namespace

void write_macro_lines(DosTextFile& macro, MacroTemplate lines, MacroFields fields) {
  MacroLineBuffer buffer;
  for (std::string_view line : lines) {
    if (fields.size() == 0) {
      write_macro_line(macro, line);
      continue;
    }
    fill_line(buffer, line, fields);
    write_macro_line(macro, buffer.view());
  }
}

void close_macro_file(DosTextFile& macro) {
  if (!macro.is_open()) return;
  if (!macro.close()) fail_macro_create(macro_file_name);
}
