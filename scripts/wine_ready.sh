#!/bin/sh
# Makes the wine prefix $WINEPREFIX ready (creating it when missing) and
# starts its server for good, so that the runs after it neither wait for a
# server to start nor set up the prefix themselves.  End it with
# `wineserver -k`.  Used by test_windows.sh and compare_windows_runs.sh.
set -eu
: "${WINEPREFIX:?}"
export WINEDEBUG=-all
wineserver -k 2>/dev/null || true  # one left by an earlier run
# A new prefix is set up by processes that go on after wineboot returns:
# wait for them (the server ends with them), or a prefix without PATH and
# the like is left behind.
wineboot --init >/dev/null 2>&1 || true
wineserver -w
wineserver -p
# The first program started brings up wine's own services; started side by
# side, the first runs could wait on each other for them.
wine cmd /c exit >/dev/null 2>&1 || true
