#include "viewer/location.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/console.h"
#include "core/screen_text.h"

namespace {

// The marker and location texts are written as their cp932 bytes, so that
// this file builds alike with a compiler that keeps literals UTF-8 (clang,
// for the fuzz targets).  g++ makes every literal cp932, and checks each
// text against the bytes below.
constexpr std::string_view top_menu_markers[] = {"Enter Connection-ID  --->", "NIFTY-Serve     TOP"};
constexpr std::string_view charges_marker = "\x97\x98\x97\x70\x97\xBF\x8B\xE0\x8F\xEE\x95\xF1    BILL";
constexpr std::string_view mail_menu_marker = "\x93\x64\x8E\x71\x83\x81\x81\x5B\x83\x8B\x81\x69" "1:\x8E\xF3\x90\x4D\x81\x40" "2:\x91\x97\x90\x4D";
constexpr std::string_view board_list_marker = "\x94\xD4\x8D\x86  \x93\x6F\x98\x5E\x8E\xD2ID  \x93\x6F\x98\x5E\x93\xFA  \x8E\x51\x8F\xC6  \x91\xE8\x96\xBC";
constexpr std::string_view library_list_marker = "\x94\xD4\x8D\x86\x81\x40\x91\x8D\x90\x94\x81\x40\x93\x6F\x98\x5E\x8D\xCF\x81\x40\x8D\xC5\x90\x56\x81\x40\x81\x40\x83\x89\x83\x43\x83\x75";
// The rarest first: most lines that hold a "/" or a "- " are no header.
constexpr std::string_view conference_header_markers[] = {"MES(", "):", "- ", " -", "/"};

constexpr std::string_view top_menu_text = "\x81\xA1\x82\xBD\x82\xBE\x82\xA2\x82\xDC\x81\x41\x82\x6D\x82\x89\x82\x86\x82\x94\x82\x99\x82\xF0\x82\xB3\x82\xDC\x82\xE6\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42";
constexpr std::string_view charges_text = "\x81\xA1\x93\x64\x98\x62\x91\xE3\x82\xC6\x81\x41\x89\xDB\x8B\xE0\x82\xAA\x95\xA5\x82\xA6\x82\xE9\x82\xCC\x82\xA9\x82\xC8\x82\x9F\x81\x60\x81\x60\x81\x60";
constexpr std::string_view mail_menu_text = "\x81\xA1\x82\xBD\x82\xBE\x82\xA2\x82\xDC\x81\x41\x93\x64\x8E\x71\x83\x81\x81\x5B\x83\x8B\x82\xC9\x82\xA8\x97\xA7\x82\xBF\x8A\xF1\x82\xE8\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x42";
constexpr std::string_view board_list_text = "\x81\xA1\x82\xBD\x82\xBE\x82\xA2\x82\xDC\x81\x41\x82\xC7\x82\xC1\x82\xA9\x82\xCC\x8C\x66\x8E\xA6\x94\xC2\x82\xF0\x82\xD4\x82\xE7\x82\xD4\x82\xE7\x82\xB5\x82\xC4\x82\xDC\x82\xB7\x81\x42";
constexpr std::string_view library_list_text = "\x81\xA1\x82\xBD\x82\xBE\x82\xA2\x82\xDC\x81\x41\x82\xC7\x82\xC1\x82\xA9\x82\xCC\x83\x89\x83\x43\x83\x75\x83\x89\x83\x8A\x81\x5B\x82\xC9\x93\xCB\x93\xFC\x82\xB5\x82\xC4\x82\xA8\x82\xE8\x82\xDC\x82\xB7";

#if !defined(__clang__)
static_assert(charges_marker == "利用料金情報    BILL");
static_assert(mail_menu_marker == "電子メール（1:受信　2:送信");
static_assert(board_list_marker == "番号  登録者ID  登録日  参照  題名");
static_assert(library_list_marker == "番号　総数　登録済　最新　　ライブ");
static_assert(top_menu_text == "■ただいま、Ｎｉｆｔｙをさまよっています。");
static_assert(charges_text == "■電話代と、課金が払えるのかなぁ～～～");
static_assert(mail_menu_text == "■ただいま、電子メールにお立ち寄りしています。");
static_assert(board_list_text == "■ただいま、どっかの掲示板をぶらぶらしてます。");
static_assert(library_list_text == "■ただいま、どっかのライブラリーに突入しております");
#endif

bool holds(std::string_view line, std::string_view marker) { return line.find(marker) != std::string_view::npos; }

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }
bool is_capital(char byte) { return byte >= 'A' && byte <= 'Z'; }

bool is_number_blank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

// A signed decimal number as the C library's atoi reads it, taken modulo
// 2^16 as a 16-bit int holds it: no digit gives 0, and a long run of digits
// wraps instead of overflowing.
int read_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_number_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

}  // namespace

std::span<const std::string_view> location_marker_signs() {
  // One or two characters from each marker, chosen to be rare in message
  // text: "->" of the connection prompt, "Y-" of the TOP menu, "BI" of the
  // charges, ":受" of the mail menu (受 alone in ISO-2022-JP, where an
  // escape sequence stands between them), 番 of both lists, and "):" of a
  // conference header.
  static constexpr std::string_view signs[] = {"->", "Y-", "BI", ":\x8E\xF3" /* :受 */, "\x94\xD4" /* 番 */, "):"};
  return signs;
}

LocationRule location_rule(std::string_view line) {
  if (holds(line, top_menu_markers[0]) || holds(line, top_menu_markers[1])) return LocationRule::top_menu;
  if (holds(line, charges_marker)) return LocationRule::charges;
  if (holds(line, mail_menu_marker)) return LocationRule::mail_menu;
  if (holds(line, board_list_marker)) return LocationRule::board_list;
  if (holds(line, library_list_marker)) return LocationRule::library_list;
  for (std::string_view marker : conference_header_markers) {
    if (!holds(line, marker)) return LocationRule::none;
  }
  return LocationRule::conference_header;
}

namespace {

// The parts of a conference header line that become the reply target: the
// forum word, the second blank-separated word.
std::string_view conference_forum_word(std::string_view line) {
  std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {};
  std::size_t start = line.find_first_not_of(' ', blank);
  if (start == std::string_view::npos) return {};
  std::size_t end = line.find(' ', start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The conference number: the number inside the first parentheses.
int conference_number_of(std::string_view line) {
  std::size_t open = line.find('(');
  if (open == std::string_view::npos) return 0;
  std::size_t start = line.find_first_not_of('(', open);
  if (start == std::string_view::npos) return 0;
  std::string_view inside = line.substr(start);
  inside = inside.substr(0, inside.find('('));
  std::size_t after_closers = inside.find_first_not_of(')');
  if (after_closers == std::string_view::npos) return 0;
  inside = inside.substr(after_closers);
  inside = inside.substr(0, inside.find(')'));
  return read_decimal(inside);
}

// The GO name a forum word begins with: its ASCII letters and digits up to
// the first other byte.
std::string_view go_name_part(std::string_view word) {
  std::size_t length = 0;
  while (length < word.size() && (is_digit(word[length]) || is_capital(word[length]) ||
                                  (word[length] >= 'a' && word[length] <= 'z'))) {
    ++length;
  }
  return word.substr(0, length);
}

}  // namespace

LocationRule update_location_and_reply_target(std::string_view line, ViewerState& viewer, ReplyTarget& target) {
  LocationRule rule = location_rule(line);
  apply_location_rule_and_reply_target(rule, line, viewer, target);
  return rule;
}

void apply_location_rule_and_reply_target(LocationRule rule, std::string_view line, ViewerState& viewer,
                                          ReplyTarget& target) {
  switch (rule) {
    case LocationRule::none: break;
    case LocationRule::top_menu: viewer.location_text.assign(top_menu_text); break;
    case LocationRule::charges: viewer.location_text.assign(charges_text); break;
    case LocationRule::mail_menu:
      viewer.location_text.assign(mail_menu_text);
      target.reply_forum.assign("MAIL");
      break;
    case LocationRule::board_list: viewer.location_text.assign(board_list_text); break;
    case LocationRule::library_list: viewer.location_text.assign(library_list_text); break;
    case LocationRule::conference_header:
      // The word goes into the macro's GO line: only a GO name's letters
      // and digits are taken from the log.
      target.reply_forum.assign(go_name_part(conference_forum_word(line)));
      target.conference_number = static_cast<std::int16_t>(conference_number_of(line));
      viewer.location_text.assign(line);
      break;
  }
}

void record_page_location(ViewerState& viewer) {
  if (!page_in_tables(viewer.current_page)) return;
  viewer.page_locations[static_cast<std::size_t>(viewer.current_page)] = viewer.location_text;
}

LocationRule classify_read_of_page(std::string_view line, ViewerState& viewer, ReplyTarget& target) {
  LocationRule rule = update_location_and_reply_target(line, viewer, target);
  record_page_location(viewer);
  return rule;
}

// Row 1: blanked first when a fixed location text replaced it; then what
// record_page_location kept for the page, and the rest of its row blanked
// (before the line end a header line keeps), so that nothing of a longer
// location drawn before stays behind.
void draw_location_row(const ViewerState& viewer, LocationRule rule) {
  set_color(31);
  if (rule != LocationRule::none && rule != LocationRule::conference_header) {
    move_cursor(1, 0);
    set_color(30);
    print_blanks(80);
    set_color(0);
  }
  set_color(37);
  set_color(44);
  move_cursor(1, 0);
  std::string_view shown = viewer.location_text.view();
  bool line_end = !shown.empty() && shown.back() == '\n';
  if (line_end) shown.remove_suffix(1);
  print_log_text(shown);
  set_color(0);
  clear_to_end_of_row();
  print_text(line_end ? "\n\n" : "\n");
}

bool is_message_header(std::string_view line) {
  if (line.size() <= 41) return false;
  auto digits = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i <= to; ++i) {
      if (!is_digit(line[i])) return false;
    }
    return true;
  };
  if (!digits(0, 4) || is_digit(line[5])) return false;
  if (!digits(6, 10) || is_digit(line[11])) return false;
  for (std::size_t i = 12; i <= 14; ++i) {
    if (!is_capital(line[i])) return false;
  }
  if (is_capital(line[15])) return false;
  if (!digits(15, 19) || is_digit(line[20])) return false;
  return true;
}
