#!/bin/sh
# Installs what building and testing tobi482 needs on Debian, then configures
# and builds it in build/.  Safe to run again: installed packages are skipped
# and the build is incremental.  Used by run.sh and test.sh.
set -eu

project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
packages="g++ cmake ninja-build pkg-config libgtest-dev libvterm-dev"

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing" >&2
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q >&2
  # shellcheck disable=SC2086
  $sudo apt-get install -y -q --no-install-recommends $missing >&2
fi

build_dir="${TOBI482_BUILD_DIR:-$project_dir/build}"
cmake -S "$project_dir" -B "$build_dir" -G Ninja ${TOBI482_CMAKE_FLAGS:-} >&2
ninja -C "$build_dir" >&2
