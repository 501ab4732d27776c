// The log's name as the screens show it: the file's own name, on whole
// characters, in caret notation, within its field.  Narrow literals are
// cp932, as the program's own.
#include <gtest/gtest.h>

#include <string>

#include "support/cp932_text.h"
#include "viewer/log_display_name.h"

namespace {

struct DisplayNameCase {
  const char* name;
  std::string path;
  std::string separators;
  std::string shown;
};

TEST(LogDisplayName, TheFilesOwnNameCutToItsField) {
  const DisplayNameCase cases[] = {
      {"a name without directories", "NIF0904.LOG", "/", "NIF0904.LOG"},
      {"an installed sample", "/usr/share/doc/tobi482/examples/NIF1226.LOG", "/", "NIF1226.LOG"},
      {"a long name cut to 19 bytes", "logs/NIFTY-SERVE-1995-12-26.LOG", "/", "NIFTY-SERVE-1995-12"},
      {"cut on whole characters", "ログファイルの名前です.LOG", "/", "ログファイルの名前"},
      {"separators at the end passed over", "logs//", "/", "logs"},
      {"nothing but separators", "/", "/", "/"},
      {"control bytes in caret notation", "dir/\x1b[31mX.LOG", "/", "^[[31mX.LOG"},
      {"a backslash is no separator on POSIX", "C:\\LOGS\\NIF0904A.LOG", "/", "C:\\LOGS\\NIF0904A.LO"},
      {"on Windows it is", "C:\\LOGS\\NIF0904.LOG", "/\\", "NIF0904.LOG"},
      {"nor is the 5Ch that ends a double-byte character", "ログ\\表.LOG", "/\\", "表.LOG"},
  };
  for (const DisplayNameCase& c : cases) {
    EXPECT_EQ(utf8(log_display_name(c.path, 19, c.separators)), utf8(c.shown)) << c.name;
  }
}

}  // namespace
