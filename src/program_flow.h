// The fixed sequence of one run, from the intro screen to the closing box.
#pragma once

// Never returns: the run ends through end_program.
[[noreturn]] void run_program(int argument_count, char** arguments);
