#!/bin/sh
# Builds tobi482 and its tests (installing what is missing) and runs every
# test three ways: the normal build, the whole suite again as a Debug build
# without optimisation (build-debug/), so that a fault the optimiser happens
# to hide fails too, and once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/); then a short run of every
# fuzz target (build-fuzz/).
#
#   TOBI482_BUILD_DIR           the normal build (default build/)
#   TOBI482_DEBUG_BUILD_DIR     the Debug build (default build-debug/)
#   TOBI482_SANITIZE_BUILD_DIR  the sanitized build (default build-sanitize/)
#   TOBI482_FUZZ_SECONDS        seconds per fuzz target (default 30, 0 skips)
set -eu
project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
jobs=$(nproc)

"$project_dir/scripts/setup.sh"
ctest --test-dir "${TOBI482_BUILD_DIR:-$project_dir/build}" --output-on-failure -j"$jobs"

debug_dir="${TOBI482_DEBUG_BUILD_DIR:-$project_dir/build-debug}"
TOBI482_BUILD_DIR="$debug_dir" \
  TOBI482_CMAKE_FLAGS="${TOBI482_CMAKE_FLAGS:-} -DCMAKE_BUILD_TYPE=Debug" \
  "$project_dir/scripts/setup.sh"
ctest --test-dir "$debug_dir" --output-on-failure -j"$jobs"

# Any sanitizer report aborts the process it happens in, so it fails its test
# (the program binary under test has the same settings built in).
sanitize_dir="${TOBI482_SANITIZE_BUILD_DIR:-$project_dir/build-sanitize}"
TOBI482_BUILD_DIR="$sanitize_dir" \
  TOBI482_CMAKE_FLAGS="${TOBI482_CMAKE_FLAGS:-} -DTOBI482_SANITIZE=ON" \
  "$project_dir/scripts/setup.sh"
ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1" \
  UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1" \
  ctest --test-dir "$sanitize_dir" --output-on-failure -j"$jobs"

fuzz_seconds="${TOBI482_FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" -gt 0 ]; then
  "$project_dir/fuzz/run_fuzzers.sh" "$fuzz_seconds"
fi
