#!/bin/sh
# Runs the tests against the Windows build under wine (installing what is
# missing).  First the Windows build's own tests (build-windows/, by CTest
# through its cross-compiling emulator): the unit tests that need no POSIX
# terminal, and the console's keys, typed lines and screen in a console of
# wine's.  Then the end-to-end runs of the normal build's suite (build/),
# which compare whole files and screens with what they expect, with
# build-windows/tobi482.exe as the program they start, and the Windows
# build's cp932 conversion held against iconv for every code.  The program sees
# code page 932, the console of Japanese Windows, where its bytes pass as
# they are, as they do on POSIX in a locale that is not UTF-8.
#
#   scripts/test_windows.sh [CTEST ARGUMENTS...]   (for the end-to-end runs)
#
# Left out, as they test what only POSIX has:
# - the runs on a UTF-8 terminal, and those with arguments beyond ASCII,
#   which wine reads from its Unix command line in the locale's charset;
# - the file-size limit (RLIMIT_FSIZE), whose signal ends wine itself, and
#   the other file faults, made with POSIX permissions and limits;
# - the runs whose shell or editor is a POSIX script;
# - the soak runs, a thousand program starts, too slow through wine.
set -eu
project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
build_dir="${TOBI482_BUILD_DIR:-$project_dir/build}"
windows_dir="${TOBI482_WINDOWS_BUILD_DIR:-$project_dir/build-windows}"

"$project_dir/scripts/install_packages.sh" wine wine64 googletest
TOBI482_WINDOWS_TESTS=ON "$project_dir/scripts/build_windows.sh"

# A wine of its own inside the build, quiet, its server kept running for
# all the runs (and ended afterwards).
export WINEPREFIX="$windows_dir/wine-prefix"
export WINEDEBUG=-all
"$project_dir/scripts/wine_ready.sh"
trap 'wineserver -k 2>/dev/null || true' EXIT

# A wine process now and then fails to start at all in a prefix just made
# (it ends at once, having run nothing): a failed test is run again, twice
# at most, and a real failure fails every time.
ctest --test-dir "$windows_dir" --output-on-failure -j"$(nproc)" --repeat until-pass:3

export TOBI482_TEST_PROGRAM="$windows_dir/tobi482.exe"
export TOBI482_TEST_CONVERSION_DUMP="$windows_dir/tests/tobi482_conversion_dump.exe"
TOBI482_TEST_EMULATOR=$(command -v wine)
export TOBI482_TEST_EMULATOR
export TOBI482_TEST_EMULATOR_ENVIRONMENT="WINEPREFIX=$WINEPREFIX WINEDEBUG=-all HOME=${HOME:-/root} LC_ALL=ja_JP.UTF-8"
suites="MacroFileRun|ViewerSession|ViewerSessionEnd|ViewerRun|UpSections|EditorChoice|EditorSession|Utf"
suites="$suites|ReplyDialog|ReplyDialogRuns|ForumSections|OddConferenceHeader|InputExtremes|LongLog"
suites="$suites|EndOfInput|Options|ProgramFlowRun|WindowsConversion"
posix_only="Utf8|StartScreenListsTheSearchWords"
posix_only="$posix_only|shell_return|two_replies_registered|mail_cancelled|mail_registered|mail_recipient_longer"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --repeat until-pass:3 \
  -R "(^|/)($suites)\." -E "$posix_only" "$@"
# Packed logs in the forms this build reads (gzip and ZIP), through the same
# table as on POSIX, and the ZIP archives of several files.
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --repeat until-pass:3 \
  -R "^Table/PackedLogRun\..*_(gzip|zip_stored|zip_deflated)$|^PackedLogMembers\.(TheStatusLine|DirectoriesAre|AnEncrypted)"
