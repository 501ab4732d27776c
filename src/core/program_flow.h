// The fixed sequence of one run, from the intro screen to the closing box.
#pragma once

int run_program(int argument_count, char** arguments);
