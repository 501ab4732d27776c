#include "reply/editor_session.h"

#include <cerrno>
#include <string>

#include "core/console.h"
#include "host/decimal_text.h"
#include "core/screen_text.h"
#include "host/child_process.h"
#include "host/console_encoding.h"
#include "host/console_output.h"
#include "host/dos_text_file.h"
#include "host/file_access.h"
#include "host/regular_file.h"
#include "host/terminal.h"

namespace {

constexpr std::string_view default_editor_name = "vz";

// The command line that edits `path`.  With the file itself and an editor
// that is there, it is the editor name, a blank and the file name as they
// were typed and made, unquoted, as the DOS command line had them.
std::string editor_command_line(std::string_view editor_name, const std::string& path, bool is_the_file) {
  if (editor_name == default_editor_name && !program_on_path(std::string(default_editor_name))) {
    return stand_in_editor() + " " + command_line_quoted(path);
  }
  if (is_the_file) return std::string(editor_name) + " " + path;
  return std::string(editor_name) + " " + command_line_quoted(path);
}

// Whole file into `bytes`; `exists` false (and true returned) when there is
// no such file.
bool read_whole_file(const std::string& path, std::string& bytes, bool& exists) {
  bytes.clear();
  exists = false;
  int descriptor = open_regular_file(path.c_str(), FileUse::read);
  if (descriptor < 0) return file_was_missing();
  exists = true;
  char block[8192];
  for (;;) {
    long long count = file_read(descriptor, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      file_close(descriptor);
      return false;
    }
    if (count == 0) break;
    bytes.append(block, static_cast<std::size_t>(count));
  }
  file_close(descriptor);
  return true;
}

// Replaces the file by `bytes` through a new file beside it, so that a full
// disk leaves the old content rather than half the new one.  The file keeps
// its permissions; a new one gets those of any file the program creates.
bool replace_file(const std::string& path, std::string_view bytes) {
  std::string new_path;
  int descriptor = file_create_beside(path, new_path);
  if (descriptor < 0) return false;
  DosTextFile new_file;
  new_file.adopt(descriptor);
  new_file.append_bytes(bytes);
  if (new_file.close() && file_replace(new_path.c_str(), path.c_str())) return true;
  file_remove(new_path.c_str());
  return false;
}

// A UTF-8 copy of the file for the editor, in the temporary directory, its
// name ending in the file's own name so the editor shows which file it is.
// The copy is made in $TMPDIR, or in /tmp when that is unset or no copy can
// be made there.  From its creation until it is removed or kept, an ending
// signal removes it too.
class Utf8Copy {
 public:
  Utf8Copy() = default;
  Utf8Copy(const Utf8Copy&) = delete;
  Utf8Copy& operator=(const Utf8Copy&) = delete;
  ~Utf8Copy() { remove(); }

  bool create(std::string_view file_name, std::string_view text) {
    std::string suffix = "-";
    std::size_t slash = file_name.rfind('/');
    suffix.append(slash == std::string_view::npos ? file_name : file_name.substr(slash + 1));
    for (const std::string& directory : temporary_directories()) {
      if (create_in(directory, suffix, text)) return true;
    }
    return false;
  }

  const std::string& path() const { return path_; }

  void remove() {
    keep_at_ending_signal();
    // An editor may have put an (empty) directory in the copy's place.
    if (!path_.empty()) file_or_empty_directory_remove(path_.c_str());
    path_.clear();
  }

  // The copy stays on disk, for the user to take the edits from.
  void keep() {
    keep_at_ending_signal();
    path_.clear();
  }

 private:
  bool create_in(const std::string& directory, const std::string& suffix, std::string_view text) {
    int descriptor = file_create_temporary(directory, suffix, path_);
    if (descriptor < 0) {
      path_.clear();
      return false;
    }
    if (!remove_at_ending_signal(path_)) {
      file_close(descriptor);
      remove();
      return false;
    }
    // A copy the disk has no room for is none: it goes.
    DosTextFile copy;
    copy.adopt(descriptor);
    copy.append_bytes(text);
    bool written = copy.close();
    if (!written) remove();
    return written;
  }

  std::string path_;
};

void pause_with_notice(std::int16_t row = 22) {
  move_cursor(row, 0);
  set_color(0);
  print_text("   [enter]してね。");
  read_key();
}

void notice_replaced_characters(std::size_t count) {
  move_cursor(20, 0);
  set_color(33);
  const DecimalText count_text = decimal(static_cast<long long>(count));
  print_format("  ★ シフトJISにない文字 %s 個を〓にしました。\n", count_text.c_str());
  pause_with_notice();
}

void notice_not_editable(std::string_view file_name) {
  move_cursor(20, 0);
  set_color(31);
  print_format("  ★ [%.*s]の編集用の写しが作れないので、エディターを起動しません。\n",
               static_cast<int>(file_name.size()), file_name.data());
  pause_with_notice();
}

// The edits could not be stored; `kept_copy`, when not empty, is where they
// are still to be found.
void notice_not_stored(std::string_view file_name, std::string_view kept_copy) {
  move_cursor(20, 0);
  set_color(31);
  print_format("  ★ 編集した内容を[%.*s]に書き戻せませんでした。\n", static_cast<int>(file_name.size()),
               file_name.data());
  if (!kept_copy.empty()) {
    // The path comes from the environment, in the terminal's encoding.
    std::string shown;
    utf8_to_cp932(kept_copy, shown, true);
    print_text("  ★ 編集した内容は[");
    print_log_text(shown);
    print_text("]に残してあります。\n");
    // Below the path, which may take more than its row.
    pause_with_notice(23);
    return;
  }
  pause_with_notice();
}

// Edits the file through a UTF-8 copy.  The file itself never goes to the
// editor: it holds cp932, which the editor would read and write as UTF-8.
void edit_through_utf8_copy(std::string_view editor_name, const std::string& path) {
  std::string original;
  bool exists;
  Utf8Copy copy;
  std::string shown;
  if (!read_whole_file(path, original, exists)) {
    notice_not_editable(path);
    return;
  }
  cp932_to_utf8(original, shown, true);
  if (!copy.create(path, shown)) {
    notice_not_editable(path);
    return;
  }
  run_command_line(editor_command_line(editor_name, copy.path(), false));

  // The editor's exit status says nothing reliable; what counts is the copy.
  std::string edited;
  bool still_there;
  if (!read_whole_file(copy.path(), edited, still_there)) {
    // What the editor left in the copy's place cannot be read: the edits,
    // if any, are lost.
    copy.remove();
    notice_not_stored(path, {});
    return;
  }
  if (!still_there || edited == shown) return;  // unchanged: not a byte moves

  std::size_t replaced_before = unmappable_character_count();
  std::string stored;
  utf8_to_cp932(edited, stored, true);
  std::size_t replaced = unmappable_character_count() - replaced_before;
  // Into the file the name leads to, a symbolic link's target, and only
  // where the user may write it; otherwise the copy keeps the edits.
  std::string target = file_behind_name(path);
  if (target.empty() || file_exists_unwritable(target) || !replace_file(target, stored)) {
    std::string kept = copy.path();
    copy.keep();
    notice_not_stored(path, kept);
    return;
  }
  copy.remove();
  if (replaced > 0) notice_replaced_characters(replaced);
}

}  // namespace

void run_editor(std::string_view editor_name, std::string_view file_name) {
  std::string path(file_name);
  if (console_output_codeset() == ConsoleCodeset::utf8) {
    edit_through_utf8_copy(editor_name, path);
    return;
  }
  run_command_line(editor_command_line(editor_name, path, true));
}
