#!/bin/sh
# Builds the Debian package of tobi482 (cmake --build BUILD --target package),
# checks it with lintian (any error fails), installs it with dpkg, checks the
# installed files and program, then removes the package again.  Needs root or
# sudo.  Used by test.sh.
#
#   scripts/check_package.sh [BUILD_DIR]     default build/
#
# A tobi482 package that was installed before is left alone: the check is
# skipped, so that it never replaces or removes what a user installed.
set -eu
project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
build_dir="${1:-${TOBI482_BUILD_DIR:-$project_dir/build}}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

fail() {
  echo "check_package: $*" >&2
  exit 1
}

if dpkg-query -W -f='${Status}' tobi482 2>/dev/null | grep -q "install ok installed"; then
  echo "check_package: a tobi482 package is installed already; not checked" >&2
  exit 0
fi

# dpkg-shlibdeps, which finds the run-time dependencies, is in dpkg-dev.
"$project_dir/scripts/install_packages.sh" dpkg-dev lintian
cmake --build "$build_dir" --target package >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
package="$build_dir/tobi482_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || fail "no $package"

for field in Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$package" "$field")" ] || fail "the package has no $field field"
done
dpkg-deb -f "$package" Depends | grep -q 'libc6' || fail "the package depends on no libc6"
# Packed logs are read through libarchive.
dpkg-deb -f "$package" Depends | grep -q 'libarchive13' || fail "the package depends on no libarchive13"

# Debian's policy as lintian knows it: errors fail, warnings and the rest are
# shown.  (It says that it runs as root in CI; that is only a notice.)
lintian --fail-on error "$package" >&2 || fail "lintian finds errors in $package"

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/tobi482-package-XXXXXX")
cleanup() {
  $sudo dpkg -r tobi482 >/dev/null 2>&1 || true
  rm -rf "$work_dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

$sudo dpkg -i "$package" >&2
program=/usr/bin/tobi482
[ -x "$program" ] || fail "$program is not installed"
doc_dir=/usr/share/doc/tobi482
for file in /usr/share/man/man1/tobi482.1.gz "$doc_dir/copyright" "$doc_dir/changelog.gz" \
    "$doc_dir/examples/NIF1226.LOG"; do
  dpkg -L tobi482 | grep -qx "$file" || fail "$file is not installed"
done

"$program" --version | grep -qx "tobi482 ver.no.$version (1995.12.26)" || fail "--version does not say $version"

# Scripted runs in an empty directory: a key for the intro, the mail answer,
# then (unless it stops there) the key after the mail notice, no forums, no
# charges, and the log-off answer.  Checked: the exit status, the last line
# of NIFTY.MAC and its DOS line ends.
# A fourth field names a log to view first.
check_run() {
  input=$1 expected_status=$2 expected_last_line=$3
  shift 3
  rm -rf "$work_dir/run" && mkdir "$work_dir/run"
  status=0
  (cd "$work_dir/run" && printf "$input" | LANG=C "$program" "$@" >/dev/null 2>&1) || status=$?
  [ "$status" -eq "$expected_status" ] || fail "input '$input': status $status, not $expected_status"
  macro="$work_dir/run/NIFTY.MAC"
  [ -f "$macro" ] || fail "input '$input': no NIFTY.MAC"
  last_line=$(tail -n 1 "$macro" | tr -d '\r\n')
  [ "$last_line" = "$expected_last_line" ] || fail "input '$input': NIFTY.MAC ends with '$last_line'"
  [ "$(grep -c "$(printf '\r')\$" "$macro")" -eq "$(wc -l < "$macro")" ] || fail "input '$input': lines without CR LF"
}
#         input        status  last line of NIFTY.MAC
check_run 'x2xx2x221'  0       '###[ TOBI482.EXE & NIFTY.MAC ]###'
check_run 'x2xx2x222'  0       'ENDSET:'
check_run 'x3'         1       ''
# The sample log: its first page, then the exit menu's 1 and its key.
check_run 'x2x \0331xx2x221' 0    '###[ TOBI482.EXE & NIFTY.MAC ]###'  "$doc_dir/examples/NIF1226.LOG"
[ ! -f "$work_dir/run/RES1.res" ] || fail "the sample log's last reply file was not deleted"
# The sample log gzipped, as the installed program's libarchive reads it.
gzip -9n -c "$doc_dir/examples/NIF1226.LOG" > "$work_dir/NIF1226.LOG.gz"
check_run 'x2x \0331xx2x221' 0    '###[ TOBI482.EXE & NIFTY.MAC ]###'  "$work_dir/NIF1226.LOG.gz"

$sudo dpkg -r tobi482 >&2
[ ! -e "$program" ] || fail "$program is still there after dpkg -r"
echo "check_package: $package installs, runs and is removed cleanly" >&2
