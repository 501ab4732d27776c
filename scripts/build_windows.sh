#!/bin/sh
# Cross-compiles tobi482 for 64-bit Windows with Debian's MinGW-w64
# (installing it when missing) into build-windows/tobi482.exe: one
# executable, statically linked, that needs nothing beside it.
#
#   TOBI482_WINDOWS_BUILD_DIR   the build (default build-windows/)
#   TOBI482_WINDOWS_TESTS       ON: also the Windows tests, run by CTest
#                               under wine (see scripts/test_windows.sh)
set -eu
project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
build_dir="${TOBI482_WINDOWS_BUILD_DIR:-$project_dir/build-windows}"

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null && ! command -v x86_64-w64-mingw32-g++-win32 >/dev/null; then
  "$project_dir/scripts/install_packages.sh" g++-mingw-w64-x86-64-posix
fi
# zlib for Windows, linked in whole: the Windows build reads gzip and ZIP.
"$project_dir/scripts/install_packages.sh" cmake ninja-build libz-mingw-w64-dev

cmake -S "$project_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$project_dir/cmake/mingw_w64_x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DTOBI482_TESTS="${TOBI482_WINDOWS_TESTS:-OFF}" -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine || echo wine)" \
  ${TOBI482_WINDOWS_CMAKE_FLAGS:-} >&2
if [ "${TOBI482_WINDOWS_TESTS:-OFF}" = ON ]; then
  ninja -C "$build_dir" >&2
else
  ninja -C "$build_dir" tobi482 >&2
fi
