#!/bin/sh
# Builds tobi482 and its tests (installing what is missing) and runs every test.
set -eu
project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
"$project_dir/scripts/setup.sh"
ctest --test-dir "${TOBI482_BUILD_DIR:-$project_dir/build}" --output-on-failure -j"$(nproc)"
