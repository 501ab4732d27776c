// Standard input, output and error on Windows: one that the program was
// started without is opened on the null device NUL.
#include "host/standard_descriptors.h"

#include <fcntl.h>
#include <io.h>

bool open_closed_standard_descriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (_get_osfhandle(descriptor) != -1) continue;
    int opened = _open("NUL", _O_RDWR | _O_BINARY);
    if (opened < 0) return false;
    if (opened != descriptor) {
      bool moved = _dup2(opened, descriptor) == 0;
      _close(opened);
      if (!moved) return false;
    }
  }
  return true;
}
