#!/bin/sh
# The full soak: COUNT seeded runs (default 10000) through the program,
# spread over JOBS test processes side by side (default: one per core), each
# taking its own range of seeds.  Prints each process's summary, the total
# count and the time taken; fails when any run failed (its seed and stream
# are in the process's log).  Then the long faults, too slow for every test
# run: logs of 1 GiB (NUL bytes and text) and of 3 GiB (TOBI482_LONG_FAULTS).
#
#   tests/hardening/run_soak.sh [COUNT [JOBS [BUILD_DIR]]]
#
# BUILD_DIR is the build whose tests and program run (default build/; the
# sanitized one is build-sanitize/).  A failed seed replays alone with
#   TOBI482_SOAK_SEED=N BUILD_DIR/tests/tobi482_tests --gtest_filter=Soak.RandomKeyStreamsEndCleanly
set -eu
project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/../.." && pwd)
count="${1:-10000}"
jobs="${2:-$(nproc)}"
build_dir="${3:-$project_dir/build}"
tests="$build_dir/tests/tobi482_tests"
logs=$(mktemp -d "${TMPDIR:-/tmp}/tobi482-soak-XXXXXX")

start=$(date +%s)
per_job=$(( (count + jobs - 1) / jobs ))
first=1
job=0
while [ "$first" -le "$count" ]; do
  runs=$per_job
  [ $((first + runs - 1)) -gt "$count" ] && runs=$((count - first + 1))
  (
    status=0
    TOBI482_SOAK_FIRST_SEED=$first TOBI482_SOAK_RUNS=$runs \
      "$tests" --gtest_filter=Soak.RandomKeyStreamsEndCleanly >"$logs/$job.log" 2>&1 || status=$?
    echo "$status" >"$logs/$job.status"
  ) &
  first=$((first + runs))
  job=$((job + 1))
done
wait
seconds=$(( $(date +%s) - start ))

failed=0
i=0
while [ "$i" -lt "$job" ]; do
  grep '^soak:' "$logs/$i.log" || true
  if [ "$(cat "$logs/$i.status")" -ne 0 ]; then
    failed=1
    echo "--- process $i failed ($logs/$i.log):" >&2
    grep -A 12 'Failure' "$logs/$i.log" | head -n 60 >&2 || true
  fi
  i=$((i + 1))
done
echo "soak: $count runs in $job processes, $seconds s"

long_status=0
TOBI482_LONG_FAULTS=1 "$tests" --gtest_filter='*LongLog*' >"$logs/long.log" 2>&1 || long_status=$?
grep -E 'bytes of screen output|^\[ +(OK|FAILED) ' "$logs/long.log" || true
if [ "$long_status" -ne 0 ]; then
  failed=1
  echo "--- the long faults failed ($logs/long.log)" >&2
fi
if [ "$failed" -ne 0 ]; then exit 1; fi
rm -rf "$logs"
