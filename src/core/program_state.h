// The one program-wide record.  Every stage of a run reads and writes it
// directly; there is exactly one instance, `state`, living for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "core/fixed_text.h"
#include "host/dos_text_file.h"

class LogReader;   // viewer/log_reader.h

constexpr int page_table_size = 502;   // pages 1 to 500, plus entries 0 and 501
constexpr int page_limit = 500;
// True when `page` has an entry in the page tables.
constexpr bool page_in_tables(int page) { return page >= 0 && page < page_table_size; }

using LocationText = FixedText<90>;

struct ProgramState {
  FixedText<20> macro_file_name{"NIFTY.MAC "};
  FixedText<20> log_file_name{"NIF0000.LOG"};
  FixedText<20> res_file_name{"RES.RES"};
  LocationText location_text{" "};
  FixedText<40> forum_go_name;
  FixedText<40> label_prefix;
  FixedText<40> mail_to_id{"QZX48105"};
  std::int16_t current_page = 0;
  std::int16_t conference_number = 0;
  std::int16_t reply_to_number = 0;
  std::int16_t up_sequence = 0;
  FixedText<40> reply_forum;
  FixedText<80> reply_title{" "};
  std::int16_t res_file_pending = 0;
  std::int16_t page_count = 0;

  std::array<std::int32_t, page_table_size> page_offsets{};
  std::array<LocationText, page_table_size> page_locations = initial_locations();

  DosTextFile macro_file;  // NIFTY.MAC, open from the start section to the end of the run
  LogReader* log_file = nullptr;
  std::FILE* res_file = nullptr;
  std::FILE* memo_file = nullptr;

 private:
  static std::array<LocationText, page_table_size> initial_locations() {
    std::array<LocationText, page_table_size> locations{};
    locations[0].assign(" ");
    return locations;
  }
};

extern ProgramState state;

// The target of a reply is a mail exactly when `reply_forum` reads "MAIL".
inline bool reply_target_is_mail() { return state.reply_forum == "MAIL"; }
