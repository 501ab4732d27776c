#!/bin/sh
# Runs a Windows test program under wine with a terminal of its own on
# standard input, so that wine gives it a console (script(1) makes the
# terminal).  Its exit status is the program's.  What it prints is drawn
# through wine's console, so its failures are shown from the XML report it
# writes into the current directory instead.  Listing the tests needs no
# console and runs plainly.
#
#   run_in_console.sh PROGRAM.exe [ARGUMENTS...]
set -eu
case " $* " in
  *" --gtest_list_tests "*) exec wine "$@" ;;
esac
report="console_test_report_$$.xml"
command_line="wine"
for argument in "$@" "--gtest_output=xml:$report"; do
  command_line="$command_line '$(printf '%s' "$argument" | sed "s/'/'\\\\''/g")'"
done
status=0
script -qec "$command_line" /dev/null < /dev/null > /dev/null 2>&1 || status=$?
if [ "$status" -ne 0 ] && [ -f "$report" ]; then
  grep -o 'message="[^"]*"' "$report" | sed 's/&#x0A;/\n/g; s/&quot;/"/g; s/&amp;/\&/g; s/&lt;/</g; s/&gt;/>/g' >&2
fi
rm -f "$report"
exit "$status"
