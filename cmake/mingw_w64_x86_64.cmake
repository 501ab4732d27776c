# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the -posix or
# the -win32 flavour, whichever is installed), as scripts/build_windows.sh does.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
foreach(flavour posix win32)
  find_program(TOBI482_MINGW_CXX x86_64-w64-mingw32-g++-${flavour})
endforeach()
if(NOT TOBI482_MINGW_CXX)
  find_program(TOBI482_MINGW_CXX x86_64-w64-mingw32-g++ REQUIRED)
endif()
set(CMAKE_CXX_COMPILER ${TOBI482_MINGW_CXX})
# GoogleTest, built for the Windows tests, also compiles C.
string(REGEX REPLACE "g\\+\\+" "gcc" TOBI482_MINGW_CC ${TOBI482_MINGW_CXX})
set(CMAKE_C_COMPILER ${TOBI482_MINGW_CC})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# One executable that needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
