// What the console operations write while `work` runs, as written (cp932
// or UTF-8, escape sequences included): standard output is a temporary file
// meanwhile, so that output of any size is taken, and the console buffer is
// flushed into it before and after.
#pragma once

#include <functional>
#include <string>

std::string console_output_of(const std::function<void()>& work);
