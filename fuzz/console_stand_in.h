// The console for fuzz targets that draw: what they print is kept here,
// in the very bytes the console would write, so the target can check it.
#pragma once

#include <string>

extern std::string console_stand_in_output;
