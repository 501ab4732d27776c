#include "reply/editor_session.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console.h"
#include "core/program_state.h"
#include "core/screen_text.h"
#include "host/child_process.h"
#include "host/console_encoding.h"
#include "host/console_output.h"
#include "host/regular_file.h"
#include "host/terminal.h"
#include "host/write_all.h"

namespace {

constexpr std::string_view default_editor_name = "vz";

// The text in single quotes for /bin/sh, a quote inside it included.
std::string shell_quoted(std::string_view text) {
  std::string quoted = "'";
  for (char byte : text) {
    if (byte == '\'') {
      quoted.append("'\\''");
    } else {
      quoted.push_back(byte);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

// The editor that stands in for a missing vz: $VISUAL, else $EDITOR (either
// may carry arguments, so it goes to the shell as it is), else vi.
std::string stand_in_editor() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "vi";
}

// The command line that edits `path`.  With the file itself and an editor
// that is there, it is the command line of `command_buffer` unchanged.
std::string editor_command_line(std::string_view editor_name, const std::string& path, bool is_the_file) {
  if (editor_name == default_editor_name && !program_on_path(std::string(default_editor_name))) {
    return stand_in_editor() + " " + shell_quoted(path);
  }
  if (is_the_file) return std::string(state.command_buffer.view());
  return std::string(editor_name) + " " + shell_quoted(path);
}

// Whole file into `bytes`; `exists` false (and true returned) when there is
// no such file.
bool read_whole_file(const std::string& path, std::string& bytes, bool& exists) {
  bytes.clear();
  exists = false;
  int descriptor = open_regular_file(path.c_str(), FileUse::read);
  if (descriptor < 0) return errno == ENOENT;
  exists = true;
  char block[8192];
  for (;;) {
    ssize_t count = ::read(descriptor, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      ::close(descriptor);
      return false;
    }
    if (count == 0) break;
    bytes.append(block, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  return true;
}

// Replaces the file by `bytes` through a new file beside it, so that a full
// disk leaves the old content rather than half the new one.  The file keeps
// its permissions; a new one gets those of any file the program creates.
bool replace_file(const std::string& path, std::string_view bytes) {
  mode_t mode;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string new_path = path + ".XXXXXX";
  int descriptor = ::mkstemp(new_path.data());
  if (descriptor < 0) return false;
  bool written = ::fchmod(descriptor, mode) == 0 && write_all(descriptor, bytes).complete;
  if (::close(descriptor) != 0) written = false;
  if (written && ::rename(new_path.c_str(), path.c_str()) == 0) return true;
  ::unlink(new_path.c_str());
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
    const char* directory = std::getenv("TMPDIR");
    if (directory && *directory && create_in(directory, suffix, text)) return true;
    return create_in("/tmp", suffix, text);
  }

  const std::string& path() const { return path_; }

  void remove() {
    keep_at_ending_signal();
    // An editor may have put an (empty) directory in the copy's place.
    if (!path_.empty() && ::unlink(path_.c_str()) != 0 && errno == EISDIR) ::rmdir(path_.c_str());
    path_.clear();
  }

  // The copy stays on disk, for the user to take the edits from.
  void keep() {
    keep_at_ending_signal();
    path_.clear();
  }

 private:
  bool create_in(std::string_view directory, const std::string& suffix, std::string_view text) {
    path_.assign(directory).append("/tobi482-XXXXXX").append(suffix);
    int descriptor = ::mkstemps(path_.data(), static_cast<int>(suffix.size()));
    if (descriptor < 0) {
      path_.clear();
      return false;
    }
    if (!remove_at_ending_signal(path_)) {
      ::close(descriptor);
      remove();
      return false;
    }
    bool written = write_all(descriptor, text).complete;
    if (::close(descriptor) != 0) written = false;
    if (!written) remove();
    return written;
  }

  std::string path_;
};

void pause_with_notice(std::int16_t row = 22) {
  move_cursor(row, 0);
  set_color(0);
  print_text("   [enter]してね。");
  state.last_key = static_cast<unsigned char>(read_key());
}

void notice_replaced_characters(std::size_t count) {
  move_cursor(20, 0);
  set_color(33);
  print_format("  ★ シフトJISにない文字 %zu 個を〓にしました。\n", count);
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
