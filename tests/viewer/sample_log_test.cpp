// The sample capture log of examples/, paged through on a terminal: every
// place the log passes through (the log-in and the TOP menu, the mail menu,
// both conferences, the bulletin board, the library and the charges) is
// named on row 1 of some page.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/pty_screen.h"
#include "support/cp932_text.h"

namespace {

TEST(SampleLog, EveryPlaceItPassesIsShownOnRowOne) {
  ScreenOptions options;
  options.arguments = {"NIF1226.LOG", "mizuku"};
  PtyScreen screen(options);
  screen.write_file("NIF1226.LOG", read_whole_file(TOBI482_EXAMPLES "/NIF1226.LOG"));
  screen.start();
  ASSERT_TRUE(answer_up_to_the_viewer(screen));

  // The top key, then the next page: pages 1 to 10, the last one short.
  const int pages = 10;
  std::set<std::string> shown_places;
  for (int page = 1; page <= pages; ++page) {
    screen.send(page == 1 ? "6" : " ");
    ASSERT_TRUE(screen.wait_for_text(utf8("[ NIF1226.LOG - P") + std::to_string(page) + "/" +
                                     std::to_string(pages) + " ]"))
        << screen.screen_dump();
    ASSERT_TRUE(screen.settle());
    shown_places.insert(screen.row_text_trimmed(1));
  }
  for (const char* place : {
           "■ただいま、Ｎｉｆｔｙをさまよっています。",
           "■ただいま、電子メールにお立ち寄りしています。",
           "- FGALPC  MES(12):パソコン通信の部屋  95/12/26 -",
           "- FGALPC  MES(7):マクロとスクリプトの部屋  95/12/26 -",
           "■ただいま、どっかの掲示板をぶらぶらしてます。",
           "■ただいま、どっかのライブラリーに突入しております",
           "■電話代と、課金が払えるのかなぁ～～～",
       }) {
    EXPECT_EQ(shown_places.count(utf8(place)), 1u) << utf8(place);
  }

  ASSERT_TRUE(leave_the_viewer_to_the_end(screen));
  EXPECT_EQ(screen.exit_status(), 0);
}

}  // namespace
