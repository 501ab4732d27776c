#!/bin/sh
# Installs what building and testing tobi482 needs on Debian, then configures
# and builds it in build/.  Safe to run again: installed packages are skipped
# and the build is incremental.  Used by run.sh and test.sh.
set -eu

project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
# libarchive reads packed logs; the tests pack logs with zip and zstd (gzip,
# bzip2 and xz are in every Debian system).
"$project_dir/scripts/install_packages.sh" g++ cmake ninja-build pkg-config libgtest-dev libvterm-dev \
  libarchive-dev zip zstd

build_dir="${TOBI482_BUILD_DIR:-$project_dir/build}"
cmake -S "$project_dir" -B "$build_dir" -G Ninja ${TOBI482_CMAKE_FLAGS:-} >&2
ninja -C "$build_dir" >&2
