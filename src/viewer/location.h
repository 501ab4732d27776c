// Where on the service a line of the capture log was captured.  Every read
// of the log is classified: the location text, the forum and the conference
// number of the last message header seen (the default target of a reply)
// follow it, and the location is recorded for the current page.  The index
// pass does this for the reads that can change it; while a page is drawn,
// every read is classified and then the location drawn on row 1.
#pragma once

#include <span>
#include <string_view>

#include "reply/reply_target.h"
#include "log/log_reader.h"
#include "viewer/viewer_state.h"

// The location rules, in the order in which they are tried, and no match.
enum class LocationRule {
  none,
  top_menu,
  charges,
  mail_menu,
  board_list,
  library_list,
  conference_header,
};

// Every marker of the rules holds at least one of these cp932 texts, so a
// read without any of them matches no rule: the index pass has the reader
// look for them (LogReader::set_signs) and leaves all other reads alone.
std::span<const std::string_view> location_marker_signs();
// The first rule whose markers the line holds (byte-wise, anywhere).
LocationRule location_rule(std::string_view line);
// Sets the location text by the rule of the line; for the mail menu and a
// conference header the reply target too (`reply_forum`, and the
// conference number).  Says which rule it was.  Draws and records nothing.
LocationRule update_location_and_reply_target(std::string_view line, ViewerState& viewer, ReplyTarget& target);
// The same with the rule already known.
void apply_location_rule_and_reply_target(LocationRule rule, std::string_view line, ViewerState& viewer,
                                          ReplyTarget& target);
// Copies the location text into the page table entry of the current page.
void record_page_location(ViewerState& viewer);
// A read of a page being drawn, classified: the location and the reply
// target updated by its rule, and the location recorded for the current
// page.  Draws nothing.
LocationRule classify_read_of_page(std::string_view line, ViewerState& viewer, ReplyTarget& target);
// Row 1 with the location, after a read of `rule` was classified.
void draw_location_row(const ViewerState& viewer, LocationRule rule);

// Whether the line has the shape of a message header: two five-digit
// numbers and a user ID of three capital letters and five digits, and more
// than 41 bytes.
bool is_message_header(std::string_view line);
