// Captures the main screens as a terminal emulator shows them, as text for
// the README: the intro screen, a viewer page and the first forum question.
// Skipped unless TOBI482_CAPTURE_SCREENS names a directory to write into:
//
//   TOBI482_CAPTURE_SCREENS=/tmp/screens build/tests/tobi482_tests --gtest_filter='ScreenCapture.*'
//
// writes intro.txt, viewer_page.txt and forum_question.txt there (UTF-8,
// one line per row, the row number first).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/cp932_text.h"
#include "support/pty_screen.h"
#include "support/viewer_fixture.h"

namespace fs = std::filesystem;

namespace {

void save_screen(const fs::path& directory, const std::string& name, const PtyScreen& screen) {
  std::ofstream file(directory / name, std::ios::binary);
  file << screen.screen_dump();
  ASSERT_TRUE(file.good()) << (directory / name);
}

TEST(ScreenCapture, MainScreens) {
  const char* target = std::getenv("TOBI482_CAPTURE_SCREENS");
  if (!target || !*target) GTEST_SKIP() << "set TOBI482_CAPTURE_SCREENS to a directory to capture the screens";
  fs::path directory(target);
  fs::create_directories(directory);

  ScreenOptions options;
  options.arguments = {"NIF0904.LOG", "mizuku"};
  PtyScreen screen(options);
  screen.write_file("NIF0904.LOG", read_whole_file(fixture_log("screen_sample.log")));
  screen.start();
  ASSERT_TRUE(screen.wait_for_text(utf8("【おわび】")));
  ASSERT_TRUE(screen.settle());
  save_screen(directory, "intro.txt", screen);

  screen.send("x");  // the mail question
  ASSERT_TRUE(screen.wait_for_text("[3]END"));
  screen.send("2");
  ASSERT_TRUE(screen.wait_for_text(utf8("してね。")));
  screen.send("x");
  ASSERT_TRUE(screen.wait_for_text(utf8("★ふりだし")));
  screen.send(" ");  // the first page
  ASSERT_TRUE(screen.wait_for_text("RES1.res"));
  ASSERT_TRUE(screen.settle());
  save_screen(directory, "viewer_page.txt", screen);

  screen.send("\x1b");  // the exit menu: leave the viewer
  ASSERT_TRUE(screen.wait_for_text("[3]END(MSDOS)"));
  screen.send("1");
  ASSERT_TRUE(screen.wait_for_text("[enter]"));
  ASSERT_TRUE(screen.settle());
  screen.send("x");  // the forum questions: forum number 1, then its first question
  ASSERT_TRUE(screen.wait_for_text(utf8("だす。")));
  ASSERT_TRUE(screen.settle());
  screen.send("x");
  ASSERT_TRUE(screen.settle(300));
  save_screen(directory, "forum_question.txt", screen);
}

}  // namespace
