#!/bin/sh
# compare_binaries.sh OLD NEW: runs two tobi482 binaries on the same scripted
# inputs, each run in a fresh directory with its output to a pipe, and
# compares every byte they leave: standard output, standard error, the exit
# status and every file of the run's directory (NIFTY.MAC, RES<n>.res,
# memo.doc).  Every case runs in LANG=C (a cp932 console) and in C.UTF-8 (a
# converted one).  For a change that must keep the program's behaviour as it
# is: prints one line per difference and a summary, and fails on any.
#
# The cases: runs without a log, with each log of tests/golden/logs, with
# search words, with memo saves, replies and mails registered, the forum
# dialog with its answers, the error screens, and the input ending after
# every key of a few long scripts.  The editor is a stand-in command that
# adds a line with CR LF to the file it is given.
set -eu
[ $# -eq 2 ] || { echo "usage: compare_binaries.sh OLD NEW" >&2; exit 2; }
project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
old_program=$(realpath "$1")
new_program=$(realpath "$2")
logs="$project_dir/tests/golden/logs"

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/tobi482-binaries-XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
runs=0
failures=0
editor="sh -c 'printf \"edited\\\\r\\\\n\" >> \"\$1\"' editor"

# run_side PROGRAM DIR LOCALE SETUP INPUT [ARGUMENTS...]: one run in DIR/run.
# SETUP prepares the directory: "-" nothing, "log:FILE" copies FILE of the
# golden logs as NIF0904.LOG, "wide" writes a NIF0904.LOG of 60 lines of 200
# bytes, "dir:NAME" makes NAME a directory (a file that cannot be created or
# opened).  With $size_limit set, files may not grow
# beyond that many blocks of 512 bytes (a full disk), SIGXFSZ ignored.
run_side() {
  program=$1 side_dir=$2 locale=$3 setup=$4 input=$5
  shift 5
  mkdir -p "$side_dir/run" "$side_dir/tmp"
  case "$setup" in
    log:*) cp "$logs/${setup#log:}" "$side_dir/run/NIF0904.LOG" ;;
    dir:*) mkdir "$side_dir/run/${setup#dir:}" ;;
    wide) awk 'BEGIN { for (i = 0; i < 60; ++i) { s = "line " i " "; while (length(s) < 198) s = s "x"; printf "%s\r\n", s } }' \
            > "$side_dir/run/NIF0904.LOG" ;;
  esac
  # Standard output goes to a pipe; the limit is the program's alone.
  (cd "$side_dir/run" && printf "$input" |
    sh -c 'trap "" XFSZ; ulimit -f "$1"; shift; status=0; "$@" || status=$?; echo "$status" > ../status' \
      limit "${size_limit:-unlimited}" env -i PATH=/usr/bin:/bin TERM=dumb LANG="$locale" \
      TMPDIR="$side_dir/tmp" VISUAL="$editor" "$program" "$@" 2>../err | cat > ../out)
  rm -rf "$side_dir/tmp"
}

# compare NAME SETUP INPUT [ARGUMENTS...]: INPUT is a printf format
# (\000\104 is F10); both locales.
compare() {
  name=$1 setup=$2 input=$3
  shift 3
  for locale in C C.UTF-8; do
    case_dir="$work_dir/$name.$locale"
    run_side "$old_program" "$case_dir/old" "$locale" "$setup" "$input" "$@"
    run_side "$new_program" "$case_dir/new" "$locale" "$setup" "$input" "$@"
    runs=$((runs + 1))
    if differences=$(diff -r -q "$case_dir/old" "$case_dir/new" 2>&1); then
      rm -rf "$case_dir"
    else
      echo "compare_binaries: $name ($locale) differs:" >&2
      echo "$differences" | sed 's/^/  /' >&2
      failures=$((failures + 1))
    fi
  done
}

# compare_prefixes NAME SETUP INPUT [ARGUMENTS...]: the input ending after
# each of its bytes in turn (INPUT here is plain bytes, no printf escapes).
compare_prefixes() {
  name=$1 setup=$2 input=$3
  shift 3
  length=$(printf '%s' "$input" | wc -c)
  count=0
  while [ "$count" -le "$length" ]; do
    prefix=$(printf '%s' "$input" | head -c "$count" | od -An -v -to1 | tr -s ' \n' ' ' | sed 's/ \([0-7]*\)/\\\1/g')
    compare "$name.$count" "$setup" "$prefix" "$@"
    count=$((count + 1))
  done
}

f1='\000\073' f8='\000\102' f9='\000\103' f10='\000\104' tab='\t' esc='\033'
ins='\000\122' del='\000\123' down='\000\120' up='\000\110' home='\000\107'
pgup='\000\111' pgdn='\000\121'
# After the viewer: no forums and log-off.
after='x2x221'

# Runs without a log, and the forum dialog.
compare plain_run                  -  'x2xx2x221'
compare mail_kept_no_logoff        -  'x1xx2x222'
compare stop_at_the_mail_question  -  'x3x'
compare end_of_input_in_forums     -  'x2xx'
compare kana_answers               -  "x1x\307\n\307\n"
compare forum_one_read_all_rooms   -  'x1xx1FGALEL\n11113\n111x2x221'
compare forum_one_no_rooms         -  'x1xx1FGALEL\n11112\n222x2x221'
compare forum_one_no_library       -  'x1xx1FGALEL\n1112x2x221'
compare forum_one_no_conference    -  'x1xx1fgalel\n1212\n12x2x221'
compare forum_boardless            -  'x1xx1FWINF\n1113\n121x2x221'
compare forum_name_retried         -  'x1xx1ONE\n2TWO\n1111\n1x2x221'
compare forum_name_stopped         -  'x1xx1FGALEL\n3x2x221'
compare forum_two_stopped          -  'x1xx2x1FGALEL\n3'
compare forum_two_read_charges     -  'x1xx2x1FGALWT\n11114\n12121x1'
compare forum_two_no_charges       -  'x1xx2x1FGALWT\n1112x2'
compare forum_two_not_read         -  'x1xx2x21x1'
compare forum_two_no_rooms_charges -  'x1xx2x1FGALWT\n11113\n2221x1'
compare forum_two_no_library_charges -  'x1xx2x1FGALWT\n1121x1'
compare forum_two_nothing_but_charges -  'x1xx2x1FGALWT\n1221x1'
compare forum_two_not_read_no_charges -  'x1xx2x22x1'
compare both_forums_read           -  'x1xx1FGALEL\n11113\n121x1FGALAM\n11102\n11x1x1'
compare forum_room_count_zero      -  'x1xx1FOO\n11110\n1x2x221'
compare forum_room_count_big       -  'x1xx1FOO\n11199\n1111111111111111111111x2x221'
compare forum_room_count_negative  -  'x1xx1FOO\n111-3\nx2x221'
compare forum_long_name            -  'x1xx1ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ\n1112x2x221'
compare forum_kanji_name           -  'x1xx1\202\240\202\242\202\244\202\246\n1112x2x221'
compare_prefixes prefixes_forums   -  'x1xx1FGALEL
11113
121x1FGALAM
11102
11x1x1'

# The error screens and the error ends.
compare macro_file_is_a_directory  dir:NIFTY.MAC  'x'
compare macro_file_dir_no_key      dir:NIFTY.MAC  ''
compare missing_log                -              'xx' NIF0904.LOG
compare log_is_a_directory         dir:NIF0904.LOG 'xx' NIF0904.LOG
compare res_file_is_a_directory    dir:RES1.res   "x2x6${f10}0\n11title1\n1 ${esc}1x${after}" NIF0904.LOG
compare memo_is_a_directory        dir:memo.doc   "x2x6${f8}x" NIF0904.LOG
compare no_input                   -              ''
compare help_option                -              '' --help
compare version_option             -              '' --version
compare two_options                -              'x2xx2x221' --help --version

# The viewer over every golden log: paging, jumps, scrolling, the exit menu.
for log in "$logs"/*.log; do
  log_name=$(basename "$log")
  compare "page_$log_name"   "log:$log_name" "x2x6   ${f8}${home}${f8}${esc}1x${after}" NIF0904.LOG
  compare "keys_$log_name"   "log:$log_name" "x2x6${pgdn}${pgdn}${pgup}${down}${down}${up}${f1}x2x${f9}7\n3\nx  ${esc}2${esc}1x${after}" NIF0904.LOG
  compare "words_$log_name"  "log:$log_name" "x2x6      ${esc}1x${after}" NIF0904.LOG line mizuku 1 \202\240
  compare "reply_$log_name"  "log:$log_name" "x2x6 ${f10}0\n11title1\n1 ${esc}1x${after}" NIF0904.LOG
  compare "stop_$log_name"   "log:$log_name" "x2x6 ${esc}3x" NIF0904.LOG
done

# Memo saves, replies and mails registered (the cases of the Windows
# comparison, and more).
compare memo_saved_and_emptied     log:page_sample.log  "x2x6${f8} ${f8}${del}${down}${ins}${esc}3x" NIF0904.LOG
compare memo_saved_twice           log:seventy_lines.log "x2x6${f8}  ${f8}${ins}${esc}1x${after}" NIF0904.LOG
compare reply_edited_registered    log:page_sample.log  "x2x6${f10}0\n11title1\n1 ${esc}1x${after}" NIF0904.LOG
compare reply_not_registered       log:page_sample.log  "x2x6${f10}0\n11title1\n2 ${esc}1x${after}" NIF0904.LOG
compare two_replies                log:conference_header.log "x2x6${f10}0\n11t1\n1  ${f10}3\n11t2\n1${esc}1x${after}" NIF0904.LOG
compare mail_edited_registered     log:page_sample.log  "x2x6${tab}qzx00001\n11qzx00001\nhi\n1${esc}1x${after}" NIF0904.LOG
compare mail_then_reply            log:mail_then_header.log "x2x6${tab}abc\n11sub\nhi\n1 ${f10}0\n11t\n1${esc}1x1x1FGALEL\n1112x1x1" NIF0904.LOG
compare seventy_lines_paged        log:seventy_lines.log "x2x6   ${f8}${home}${f8}${esc}1x${after}" NIF0904.LOG
compare crlf_log_to_the_end        log:crlf_eof.log     "x2x6      ${f8}${esc}3x" NIF0904.LOG
compare utf8_typed_title           log:page_sample.log  "x2x6${f10}0\n11\343\201\202\343\201\204\n1${esc}1x${after}" NIF0904.LOG
compare utf8_reply_through_copy    log:page_sample.log  "x2x6${f10}12\n11abc\n1${f8}${esc}3x" NIF0904.LOG
compare shell_command              log:page_sample.log  "x2x6*exit\n${esc}1x${after}" NIF0904.LOG
compare_prefixes prefixes_reply    log:page_sample.log  "x2x6 0
11title1
1 9 4abc
11sub
hi
1E1x1x1FGALEL
1112x1x1" NIF0904.LOG

# A full disk: in the start section, in a forum section, in the reply file,
# in the memo's second save, in the editor's copy.
for size_limit in 1 2 4 5 6 7 9 12; do
  compare "full_disk_$size_limit.plain"  -                     'x1xx1FGALEL\n11113\n121x1FGALAM\n11102\n11x1x1'
  compare "full_disk_$size_limit.memo"   log:seventy_lines.log "x2x6$f8$f8$f8$f8$f8$f8$f8$f8$f8$f8$f8$f8$f8$f8${esc}1x${after}" NIF0904.LOG
  compare "full_disk_$size_limit.wide"   wide                  "x2x6$f8 $f8 $f8${f10}12\n11abc\n1${esc}1x${after}" NIF0904.LOG
  compare "full_disk_$size_limit.reply"  log:page_sample.log   "x2x6${f10}12\n11abc\n1${f8}${esc}1x${after}" NIF0904.LOG
done
unset size_limit

echo "compare_binaries: $runs runs, $failures differ" >&2
[ "$failures" -eq 0 ]
