// Captures what the console operations write: standard output is a pipe
// while `draw` runs, and the console's buffer is flushed into it.
#pragma once

#include <functional>
#include <string>

std::string console_bytes(const std::function<void()>& draw);
