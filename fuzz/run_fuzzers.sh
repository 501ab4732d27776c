#!/bin/sh
# Builds the fuzz targets (clang's libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs them side by side,
# each for SECONDS (default 30), then prints for each its executions and
# coverage from libFuzzer's final statistics.
#
#   fuzz/run_fuzzers.sh [SECONDS [TARGET...]]     TARGET as fuzz_key_decoder
#
# Each target's corpus grows in build-fuzz/corpus/TARGET/, starting from the
# inputs in fuzz/seeds/TARGET/.  A crash, a failed check, a hang or running
# out of memory leaves the input in build-fuzz/crashes/, shows the report and
# fails the script.  TOBI482_FUZZ_BUILD_DIR chooses another build directory.
set -eu

project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
seconds="${1:-30}"
[ $# -gt 0 ] && shift
build_dir="${TOBI482_FUZZ_BUILD_DIR:-$project_dir/build-fuzz}"

# clang, the libFuzzer runtime, which Debian packages apart from it
# (libclang-rt-dev), and llvm for llvm-symbolizer, which puts file and line
# into the reports.
"$project_dir/scripts/install_packages.sh" clang libclang-rt-dev llvm cmake ninja-build

cmake -S "$project_dir" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DTOBI482_FUZZ=ON -DTOBI482_TESTS=OFF >&2
ninja -C "$build_dir" fuzzers >&2

if [ $# -eq 0 ]; then
  set -- fuzz_key_decoder fuzz_console_encoding fuzz_typed_answers fuzz_log_reader fuzz_dos_screen fuzz_macro_value fuzz_log_decoder fuzz_decoded_log \
    fuzz_packed_log
fi

# What each target needs beyond the defaults: room for a key sequence many
# times over; for the keyboard, inputs longer than one 4096-byte read; for
# the log reader, some pages of a log; for the log decoders, a block of
# many characters.
target_options() {
  case "$1" in
    fuzz_key_decoder) echo "-max_len=128" ;;
    fuzz_typed_answers) echo "-max_len=12000" ;;
    fuzz_log_reader) echo "-max_len=8192" ;;
    fuzz_log_decoder) echo "-max_len=4096" ;;
    fuzz_packed_log) echo "-max_len=8192" ;;
    *) echo "" ;;
  esac
}

mkdir -p "$build_dir/crashes" "$build_dir/logs"
for target in "$@"; do
  corpus="$build_dir/corpus/$target"
  seeds="$project_dir/fuzz/seeds/$target"
  mkdir -p "$corpus"
  dictionary=""
  [ -f "$project_dir/fuzz/$target.dict" ] && dictionary="-dict=$project_dir/fuzz/$target.dict"
  seed_dir=""
  [ -d "$seeds" ] && seed_dir="$seeds"
  # shellcheck disable=SC2046,SC2086
  (
    status=0
    "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build_dir/crashes/$target-" $(target_options "$target") $dictionary \
      "$corpus" $seed_dir >"$build_dir/logs/$target.log" 2>&1 || status=$?
    echo "$status" >"$build_dir/logs/$target.status"
  ) &
done
wait

failed=0
printf '%-24s %8s %14s %10s %6s %8s %10s  %s\n' target seconds executions exec/s cov ft corpus result
for target in "$@"; do
  log="$build_dir/logs/$target.log"
  status=$(cat "$build_dir/logs/$target.status")
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  # The last status line: "#N DONE cov: C ft: F corp: U/S ..." (or pulse, NEW).
  last=$(grep -E '^#[0-9]+[[:space:]].*cov: ' "$log" | tail -n 1 || true)
  coverage=$(printf '%s\n' "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  features=$(printf '%s\n' "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  units=$(printf '%s\n' "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    result="FAILED (status $status)"
    failed=1
  fi
  printf '%-24s %8s %14s %10s %6s %8s %10s  %s\n' "$target" "$seconds" "${executions:--}" \
    "${per_second:--}" "${coverage:--}" "${features:--}" "${units:--}" "$result"
done
if [ "$failed" -ne 0 ]; then
  for target in "$@"; do
    if [ "$(cat "$build_dir/logs/$target.status")" -ne 0 ]; then
      echo "--- $target ($build_dir/logs/$target.log):" >&2
      grep -v -E '^#[0-9]+[[:space:]]' "$build_dir/logs/$target.log" | tail -n 40 >&2
    fi
  done
  echo "Inputs that failed: $build_dir/crashes/" >&2
  exit 1
fi
