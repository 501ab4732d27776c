// Standard input, output and error as the program expects them.  A program
// started with one of them closed would hand that number to the next file
// it opens, and its screen output or messages would land in that file.
#pragma once

// Opens each of descriptors 0, 1 and 2 that is closed on the null device.
// False when one is closed and cannot be opened so.
bool open_closed_standard_descriptors();
