// The capture log's name as the screens show it (the status line, the
// viewer's start screen, the log's error screen): the file's own name, not
// the directories before it, which would fill the 19 bytes of the field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/file_access.h"

// The part of `cp932_path` after its last separator (a separator is looked
// for on whole characters, so the trail byte 5Ch of a double-byte character
// is none; separators at the end are passed over, as basename does).
std::string_view log_file_part(std::string_view cp932_path, std::string_view separators = path_separators);

// That part with its control bytes in caret notation, cut to `limit` bytes
// on whole characters.  A name without directories is shown as it is.
std::string log_display_name(std::string_view cp932_path, std::size_t limit,
                             std::string_view separators = path_separators);
