#!/bin/sh
# Builds tobi482 (installing what is missing) and starts it in the current
# directory, passing the arguments through: scripts/run.sh [LOG [WORDS...]]
set -eu
project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
"$project_dir/scripts/setup.sh"
exec "${TOBI482_BUILD_DIR:-$project_dir/build}/tobi482" "$@"
