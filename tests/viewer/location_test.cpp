/*
 * Feeds single capture lines to the location code and checks what each leaves behind: the rule
 * chosen, the viewer's location text, and the reply target's forum and conference number. A line
 * is classified first, which changes the viewer and the reply target; the rule it returns then
 * decides how the top row is drawn. Later tests check the shape of message headers. The last two
 * tie the rules to the signs by which the index pass picks reads: a line with a rule but no sign
 * would be passed over there, so signs and rules must change together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/reply_target.h"
#include "support/console_capture.h"
#include "support/iconv_reference.h"
#include "support/iconv_text.h"
#include "support/log_conversions.h"
#include "support/temporary_directory.h"
#include "support/viewer_fixture.h"
#include "text/log_sign.h"
#include "viewer/location.h"

namespace {

// What location_text holds after a menu or list rule. A conference header has no such text: its
// own line, line feed included, becomes the location.
constexpr const char* top_menu_text = "■ただいま、Ｎｉｆｔｙをさまよっています。";
constexpr const char* charges_text = "■電話代と、課金が払えるのかなぁ～～～";
constexpr const char* mail_menu_text = "■ただいま、電子メールにお立ち寄りしています。";
constexpr const char* board_list_text = "■ただいま、どっかの掲示板をぶらぶらしてます。";
constexpr const char* library_list_text = "■ただいま、どっかのライブラリーに突入しております";

// One line and the whole state expected after it. Forum and conference start from values that no
// rule sets, so a field that a rule should leave alone is told from one it wrote.
struct RuleCase {
  const char* name;
  std::string line;
  LocationRule rule;
  std::string location;      // location_text afterwards
  std::string forum;         // reply_forum afterwards (starts as "FSTART")
  std::int16_t conference;   // conference_number afterwards (starts as 99)
};

// The rows also fix the order of the rules: a line with both a header and the TOP marker gives
// top_menu, and then the header's forum and number are not taken, so FSTART and 99 stay.
std::vector<RuleCase> rule_cases() {
  const std::string header = "- FGALAPA  MES(12):パソコン通信の部屋  95/09/04 -\n";
  return {
      {"connection prompt", "Enter Connection-ID  --->\n", LocationRule::top_menu, top_menu_text, "FSTART", 99},
      {"TOP menu", " NIFTY-Serve     TOP   95/09/04\n", LocationRule::top_menu, top_menu_text, "FSTART", 99},
      {"TOP marker with one blank too few", "NIFTY-Serve    TOP\n", LocationRule::none, " ", "FSTART", 99},
      {"charges", "利用料金情報    BILL\n", LocationRule::charges, charges_text, "FSTART", 99},
      {"mail menu", "電子メール（1:受信　2:送信　3:削除）\n", LocationRule::mail_menu, mail_menu_text, "MAIL", 99},
      {"board list", "番号  登録者ID  登録日  参照  題名\n", LocationRule::board_list, board_list_text, "FSTART", 99},
      {"library list", "番号　総数　登録済　最新　　ライブラリ名\n", LocationRule::library_list, library_list_text, "FSTART", 99},
      {"conference header", header, LocationRule::conference_header, header, "FGALAPA", 12},
      {"the TOP menu wins over a conference header", "- FGALAPA  MES(12):NIFTY-Serve     TOP  95/09/04 -\n", LocationRule::top_menu,
       top_menu_text, "FSTART", 99},
      {"header without its closing \" -\"", "- FGALAPA  MES(12):部屋  95/09/04\n", LocationRule::none, " ", "FSTART", 99},
      {"upper and lower case differ", "enter connection-id  --->\n", LocationRule::none, " ", "FSTART", 99},
      {"plain text", "今日はいい天気です。\n", LocationRule::none, " ", "FSTART", 99},
  };
}

// A target that a rule which sets none leaves as it is.
ReplyTarget start_state() {
  ReplyTarget reply;
  reply.reply_forum.assign("FSTART");
  reply.conference_number = 99;
  return reply;
}

// A read of a page being drawn: classified, then the location row drawn.
void track_location(std::string_view line, ViewerState& viewer, ReplyTarget& reply) {
  // Classifying comes first because drawing needs both the updated location_text and the rule: a
  // header or a line without a rule is drawn without blanking the row, a menu text with it.
  LocationRule rule = classify_read_of_page(line, viewer, reply);
  draw_location_row(viewer, rule);
}

// Each case gets fresh state, so the single blank expected for lines without a rule is the
// location a new ViewerState starts with.
TEST(TrackLocation, AppliesTheFirstMatchingRule) {
  for (const RuleCase& test : rule_cases()) {
    SCOPED_TRACE(test.name);
    ReplyTarget reply = start_state();
    ViewerState viewer;
    EXPECT_EQ(update_location_and_reply_target(test.line, viewer, reply), test.rule);
    EXPECT_EQ(viewer.location_text.view(), test.location);
    EXPECT_EQ(reply.reply_forum.view(), test.forum);
    EXPECT_EQ(reply.conference_number, test.conference);
  }
}

struct HeaderCase {
  const char* name;
  std::string line;
  std::string forum;
  std::int16_t conference;
};

// The header's marks count wherever they stand in the line: "): / - MES(((" is a header though its
// MES( comes last. Forum and number are taken separately, the forum from the word after the line's
// first blank, the number from what follows MES(. An empty forum expected here means that FSTART
// was overwritten, not kept. The number wraps to 16 bits: 70000 - 65536 = 4464.
TEST(TrackLocation, TakesForumWordAndConferenceNumberFromAHeader) {
  // Longer than the forum field can hold: of these 45 letters 39 are kept.
  const std::string long_word(45, 'F');
  const std::vector<HeaderCase> cases{
      {"usual header", "- FGALAPA  MES(12):部屋  95/09/04 -\n", "FGALAPA", 12},
      {"word after the first blank, not the first word", "x- FDOS MES(3):/ -\n", "FDOS", 3},
      // Only a GO name's letters and digits are taken, up to the first other byte.
      {"a word that starts with no letter gives no name", "MES(7):/x- -WORD\n", "", 7},
      {"the name ends at a full-width blank", "- F　DOS MES(1):/ -\n", "F", 1},
      {"word longer than the field is cut", "- " + long_word + " MES(2):/ -\n", std::string(39, 'F'), 2},
      {"several ( skipped, cut at the next (", "- F MES(((5(6):/ -\n", "F", 5},
      {") skipped before the number", "- F MES()12):/ -\n", "F", 12},
      {"sign and blanks", "- F MES( -34):/ -\n", "F", -34},
      {"no digits", "- F MES(ab):/ -\n", "F", 0},
      {"only ( after the first (", "): / - MES(((", "", 0},
      {"a number too large for 16 bits wraps", "- F MES(70000):/ -\n", "F", 4464},
  };
  for (const HeaderCase& test : cases) {
    SCOPED_TRACE(test.name);
    ReplyTarget reply = start_state();
    ViewerState viewer;
    // The fields below mean something only if the line was taken as a header, so a wrong rule ends
    // the test here.
    ASSERT_EQ(update_location_and_reply_target(test.line, viewer, reply), LocationRule::conference_header);
    EXPECT_EQ(reply.reply_forum.view(), test.forum);
    EXPECT_EQ(reply.conference_number, test.conference);
    EXPECT_EQ(viewer.location_text.view(), test.line);
  }
}

// The same reply target goes through both calls: MAIL must not stick once a header names a forum,
// or a later reply would still count as mail.
TEST(TrackLocation, MailMenuThenHeaderGivesTheForumAgain) {
  ReplyTarget reply = start_state();
  ViewerState viewer;
  update_location_and_reply_target("電子メール（1:受信　2:送信\n", viewer, reply);
  EXPECT_EQ(reply.reply_forum.view(), "MAIL");
  update_location_and_reply_target("- FMIDI  MES(5):音楽  95/09/04 -\n", viewer, reply);
  EXPECT_EQ(reply.reply_forum.view(), "FMIDI");
  EXPECT_EQ(reply.conference_number, 5);
}

TEST(TrackLocation, RecordsForThePageAndDrawsTheLocation) {
  ReplyTarget reply = start_state();
  ViewerState viewer;
  // Page numbers index page_locations directly, so the record is expected in element 3.
  viewer.current_page = 3;
  // As the index pass takes a read: the location and its record, nothing drawn.
  std::string during_index = console_output_of([&] {
    update_location_and_reply_target("NIFTY-Serve     TOP\n", viewer, reply);
    record_page_location(viewer);
  });
  EXPECT_EQ(during_index, "");
  EXPECT_EQ(viewer.page_locations[3].view(), top_menu_text);

  // As wide as the screen row, so that nothing of a longer, earlier location shows beside a
  // shorter one.
  std::string blanks(80, ' ');
  std::string drawn = console_output_of([&] { track_location("利用料金情報    BILL\n", viewer, reply); });
  // The order matters: the row is first overwritten with blanks in black, then the colours are
  // reset and the text is written from the row's start in white on blue. The reset before the
  // final erase keeps the blue from running on to the end of the row.
  EXPECT_EQ(drawn, std::string("\x1b[31m\x1b[1;0H\x1b[30m") + blanks + "\x1b[0m\x1b[37m\x1b[44m\x1b[1;0H" +
                       charges_text + "\x1b[0m\x1b[K\n");
  // A header is drawn over the row without blanking it first, and the rest
  // of its row is blanked before the header's own line end; a line without
  // a marker redraws the location as it stands.
  const std::string header = "- FDOS  MES(3):/ -\n";
  // Two line feeds end it: the first is the header's own, held in location_text, the second is the
  // one that follows any drawn location, as after the charges text above.
  const std::string header_drawn = "\x1b[31m\x1b[37m\x1b[44m\x1b[1;0H- FDOS  MES(3):/ -\x1b[0m\x1b[K\n\n";
  drawn = console_output_of([&] { track_location(header, viewer, reply); });
  EXPECT_EQ(drawn, header_drawn);
  drawn = console_output_of([&] { track_location("text\n", viewer, reply); });
  EXPECT_EQ(drawn, header_drawn);
  // No separate record call was made for the header, so tracking a read while a page is drawn
  // records the location too.
  EXPECT_EQ(viewer.page_locations[3].view(), header);
}

TEST(TrackLocation, ShowsControlBytesOfTheLocationHarmlessly) {
  ReplyTarget reply = start_state();
  ViewerState viewer;
  viewer.page_count = 1;
  viewer.current_page = 1;
  // ESC (1Bh) is shown as ^[ and BEL (07h) as ^G, so "\x1b[2J" comes out as the text ^[[2J and the
  // terminal does not clear the screen.
  const std::string header = std::string("- F\x1b]0;x\x07 MES(3):\x1b[2J/ -\n");
  std::string drawn = console_output_of([&] { track_location(header, viewer, reply); });
  EXPECT_EQ(drawn, "\x1b[31m\x1b[37m\x1b[44m\x1b[1;0H- F^[]0;x^G MES(3):^[[2J/ -\x1b[0m\x1b[K\n\n");
  // The recorded location keeps the bytes.
  EXPECT_EQ(viewer.page_locations[1].view(), header);
}

// Counting bytes from 0: digits at 0-4 and 6-10, capitals at 12-14, digits at 15-19, and no digit
// at 11 or 20. Byte 5 may be a slash or a blank. A line under 42 bytes is refused whatever its
// shape.
TEST(MessageHeader, HasTheShapeOfNumbersAndAUserId) {
  // Brings the lines to 51 bytes, well over the least length, so that the shape alone decides
  // those cases.
  const std::string tail(30, 't');
  struct Case {
    std::string line;
    int expected;
  };
  const std::vector<Case> cases{
      {"00123/00456 QZX48105 " + tail, 1},
      {"00123 00456 QZX48105 " + tail, 1},
      {"00123/00456 QZX48105" + std::string(21, ' '), 0},        // 41 bytes: too short
      {"00123/00456 QZX48105" + std::string(22, ' '), 1},        // 42 bytes
      {"001234/0456 QZX48105 " + tail, 0},                         // six digits first
      {"00123/004567QZX48105 " + tail, 0},                         // byte 11 a digit
      {"00123/00456 QzX48105 " + tail, 0},                         // not a capital
      {"00123/00456 QZXY8105 " + tail, 0},                         // four capitals
      {"00123/00456 QZX481056" + tail, 0},                         // byte 20 a digit
      {"0012a/00456 QZX48105 " + tail, 0},
  };
  for (const Case& test : cases) EXPECT_EQ(is_message_header(test.line), test.expected) << test.line;
}

TEST(MarkerSigns, EveryMarkerHoldsOneOfTheSigns) {
  // The index pass passes over reads without any of the signs; a marker
  // without one would never be found.
  const char* markers[] = {"Enter Connection-ID  --->", "NIFTY-Serve     TOP", "利用料金情報    BILL",
                           "電子メール（1:受信　2:送信", "番号  登録者ID  登録日  参照  題名",
                           "番号　総数　登録済　最新　　ライブ", "):"};
  TemporaryDirectory directory;
  directory.enter();
  std::string log;
  // Two lines for each marker. The leading xx keeps the marker off the line's start, and the plain
  // line holds single characters of the markers, such as '-' and ')', which must not pass for a
  // sign by themselves.
  for (const char* marker : markers) log += std::string("xx") + marker + "yy\n" + "plain - text / (1) -\n";
  write_whole_file("marks.log", log);
  LogReader reader;
  ASSERT_TRUE(reader.open("marks.log"));
  reader.set_signs(location_marker_signs());
  for (const char* marker : markers) {
    // last_read_marked speaks of the latest read, so the two reads per turn must keep step with
    // the two lines written per marker.
    reader.read();
    EXPECT_TRUE(reader.last_read_marked()) << marker;
    reader.read();
    EXPECT_FALSE(reader.last_read_marked()) << "plain line after " << marker;
  }
}

// The index pass looks at the reads that hold a sign only: every line that
// has a rule holds one (the first rule in order wins wherever its marker
// stands; a sign without its marker, or a marker cut off by the line's
// end, is no rule).
TEST(MarkerSigns, EveryLineWithARuleHoldsASign) {
  // Without a line end, so that other markers can be put before or after it on the same line.
  const std::string header = "- FGALAPA  MES(12):部屋  95/09/04 -";
  const std::vector<std::string> lines{
      "Enter Connection-ID  --->SVC\r\n",
      "->Enter Connection-ID  --->\n",
      "Enter Connection-ID  -->\n",
      " NIFTY-Serve     TOP\n",
      "NIFTY-Serve    TOP Y- -> BI\n",
      "利用料金情報    BILL\r\n",
      "BI 利用料金情報   BILL\n",
      "電子メール（1:受信　2:送信　3:削除）\n",
      "電子メール（1:受信　2:送\n",
      "1:受 番号 番号  登録者ID  登録日  参照  題名\n",
      "番号　総数　登録済　最新　　ライブラリ名\n",
      "番号　総数　登録済　最新　　ライ\n",
      header + "\r\n",
      header + " 利用料金情報    BILL\n",
      "利用料金情報    BILL " + header,
      header + " NIFTY-Serve     TOP\n",
      "電子メール（1:受信　2:送信 番号  登録者ID  登録日  参照  題名 " + header,
      "番号　総数　登録済　最新　　ライブ 番号  登録者ID  登録日  参照  題名\n",
      "): MES( - / -):\n",
      "MES(1): - /\n",
      "ID: -> BI Y- ): :\x8e 番号\r\n",
      std::string(70, 'x') + "NIFTY-Serve     TO",
      "Enter Connection-ID  -",
      "",
  };
  // The units of the line in its encoding (bytes, in UTF-16 units), and a
  // sign among them.
  auto holds_sign = [](std::string_view line, LogEncoding encoding = LogEncoding::cp932) {
    // Whole units are compared, not bytes, so a UTF-16 match cannot begin in the middle of a unit.
    // For example, the bytes D7 53 in little-endian order give D7h | 53h << 8 = 53D7h.
    std::vector<unsigned> units;
    // A UTF-16 line must have an even number of bytes, since the loop reads byte i + 1 with byte
    // i.
    for (std::size_t i = 0; i < line.size(); i += is_utf16(encoding) ? 2 : 1) {
      // The cast keeps bytes from 80h up positive; with a signed char, 8Eh would widen to a huge
      // unsigned value and match no sign.
      auto byte = [&](std::size_t at) { return static_cast<unsigned char>(line[at]); };
      units.push_back(!is_utf16(encoding)                 ? byte(i)
                      : encoding == LogEncoding::utf16le ? byte(i) | byte(i + 1) << 8
                                                          : byte(i) << 8 | byte(i + 1));
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
      for (std::string_view cp932_sign : location_marker_signs()) {
        // A sign that the encoding cannot express has no value here, and value() then throws and
        // fails the test.
        LogSign sign = log_sign_in(encoding, cp932_sign).value();
        // A negative second means a sign of one unit, as a kanji is in UTF-16. Otherwise the next
        // unit must exist and match, so a sign cut off by the line's end does not count. The
        // sign's before is not looked at.
        if (units[i] == sign.first &&
            (sign.second < 0 || (i + 1 < units.size() && units[i + 1] == static_cast<unsigned>(sign.second)))) {
          return true;
        }
      }
    }
    return false;
  };
  // Matched to the lines by position, five to a row. Where two markers share a line, the rule's
  // rank decides, not the place: the line that starts with the library list's marker and goes on
  // with the board list's gives board_list.
  const std::vector<LocationRule> rules{
      LocationRule::top_menu,     LocationRule::top_menu,  LocationRule::none,     LocationRule::top_menu,          LocationRule::none,
      LocationRule::charges,      LocationRule::none,    LocationRule::mail_menu,  LocationRule::none,            LocationRule::board_list,
      LocationRule::library_list, LocationRule::none,    LocationRule::conference_header, LocationRule::charges,    LocationRule::charges,
      LocationRule::top_menu,     LocationRule::mail_menu, LocationRule::board_list, LocationRule::conference_header, LocationRule::conference_header,
      LocationRule::none,       LocationRule::none,    LocationRule::none,     LocationRule::none,
  };
  // Guards the indexing below: a line added without its rule would read past the end of rules.
  ASSERT_EQ(rules.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(location_rule(lines[i]), rules[i]) << lines[i];
    // The check runs one way. A line may hold signs and have no rule, like the one starting "ID:
    // ->"; that costs the index pass a look, while a rule without a sign would lose the location.
    if (rules[i] != LocationRule::none) {
      EXPECT_TRUE(holds_sign(lines[i])) << lines[i];
      // And in the bytes of the other encodings, where the index pass looks
      // for them in a log held so.
      EXPECT_TRUE(holds_sign(iconv_reference_to_utf8(lines[i]), LogEncoding::utf8)) << lines[i];
      EXPECT_TRUE(holds_sign(cp932_to_euc(lines[i]), LogEncoding::euc_jp)) << lines[i];
      EXPECT_TRUE(holds_sign(cp932_to_jis(lines[i]), LogEncoding::iso2022jp)) << lines[i];
      // UTF-16 is reached by way of UTF-8, once for each byte order, since holds_sign puts the
      // units together differently for the two.
      EXPECT_TRUE(holds_sign(iconv_text("UTF-16LE", "UTF-8", iconv_reference_to_utf8(lines[i])).value(),
                             LogEncoding::utf16le)) << lines[i];
      EXPECT_TRUE(holds_sign(iconv_text("UTF-16BE", "UTF-8", iconv_reference_to_utf8(lines[i])).value(),
                             LogEncoding::utf16be)) << lines[i];
    }
  }
}

}  // namespace
