#!/bin/sh
# Runs the POSIX build (build/tobi482) and the Windows build under wine
# (build-windows/tobi482.exe) on the same scripted inputs, each in a fresh
# directory, and compares what they leave: NIFTY.MAC, every RES<n>.res,
# memo.doc, the exit status, and (where both consoles take cp932) the screen
# output.  Both builds must be there (scripts/setup.sh, scripts/build_windows.sh).
# Used by test.sh; prints one line per case and fails on any difference.
#
# Each side runs in its own console encoding: cp932 (LANG=C on POSIX, code
# page 932 under wine's Japanese locale) or converted (a UTF-8 locale on
# POSIX, code page 437 under wine's C locale, where piped input is read as
# UTF-8 on both).  The editor is the stand-in for a missing vz, $VISUAL, a
# command of each side's interpreter that adds the same line with CR LF.
#
# A log is a fixture of tests/golden/logs, or a path from the project's top
# when it holds a "/"; LOG:CHARSET is that cp932 log converted by iconv to
# CHARSET (glibc's names: UTF-8, EUC-JP-MS, ISO-2022-JP, UTF-16LE, UTF-16BE;
# UTF-16 is little-endian with a byte order mark), with CHARSET,BOM a byte
# order mark before it, which both builds must read back as the cp932 log it
# came from.  LOG+PACKING is the log packed in a form both builds read: gzip,
# zip (deflated), zip-stored, or zip-several (the log as NIF1226.LOG beside
# page_sample.log as NIF0904.LOG).
set -eu
project_dir=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
posix_program="${TOBI482_BUILD_DIR:-$project_dir/build}/tobi482"
windows_dir="${TOBI482_WINDOWS_BUILD_DIR:-$project_dir/build-windows}"
windows_program="$windows_dir/tobi482.exe"
logs="$project_dir/tests/golden/logs"
wine=$(command -v wine)

export WINEPREFIX="$windows_dir/wine-prefix"
export WINEDEBUG=-all
"$project_dir/scripts/wine_ready.sh"

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/tobi482-compare-XXXXXX")
trap 'rm -rf "$work_dir"; wineserver -k 2>/dev/null || true' EXIT
failures=0

posix_editor="sh -c 'printf \"edited\\\\r\\\\n\" >> \"\$1\"' editor"
windows_editor="cmd /c echo edited>>"

# put_log LOG FILE: the log, converted and packed when LOG says so, as FILE.
put_log() {
  wanted=$1 packing=""
  case "$wanted" in
    *+*) packing=${wanted##*+} wanted=${wanted%+*} ;;
  esac
  source=${wanted%%:*}
  case "$source" in
    */*) source="$project_dir/$source" ;;
    *) source="$logs/$source" ;;
  esac
  charset=${wanted#*:}
  case "$wanted" in
    *:*,BOM)
      charset=${charset%,BOM}
      { printf '\357\273\277' | iconv -f UTF-8 -t "$charset"; iconv -f CP932 -t "$charset" "$source"; } > "$2" ;;
    *:*) iconv -f CP932 -t "$charset" "$source" > "$2" ;;
    *) cp "$source" "$2" ;;
  esac
  [ -n "$packing" ] || return 0
  pack_dir=$(mktemp -d "$work_dir/pack-XXXXXX")
  case "$packing" in
    gzip) gzip -9n -c "$2" > "$pack_dir/packed" ;;
    zip|zip-stored)
      cp "$2" "$pack_dir/NIF0904.LOG"
      level=-9
      [ "$packing" = zip ] || level=-0
      (cd "$pack_dir" && zip -q "$level" packed NIF0904.LOG && mv packed.zip packed) ;;
    zip-several)
      cp "$2" "$pack_dir/NIF1226.LOG"
      cp "$logs/page_sample.log" "$pack_dir/NIF0904.LOG"
      (cd "$pack_dir" && zip -q -9 packed NIF0904.LOG NIF1226.LOG && mv packed.zip packed) ;;
  esac
  mv "$pack_dir/packed" "$2"
  rm -rf "$pack_dir"
}

# run_side DIR ENCODING LOG INPUT [OPTION]: one run of one build in DIR, with
# OPTION (one word) before the log.
run_side() {
  side_dir=$1 encoding=$2 log=$3 input=$4 option=${5:-}
  mkdir -p "$side_dir/run" "$side_dir/tmp"
  [ -z "$log" ] || put_log "$log" "$side_dir/run/NIF0904.LOG"
  set --
  [ -z "$option" ] || set -- "$option"
  [ -z "$log" ] || set -- "$@" NIF0904.LOG
  status=0
  case "$side_dir" in
    */posix)
      if [ "$encoding" = cp932 ]; then locale=C; else locale=C.UTF-8; fi
      (cd "$side_dir/run" && printf "$input" | env -i PATH=/usr/bin:/bin TERM=dumb LANG=$locale \
        TMPDIR="$side_dir/tmp" VISUAL="$posix_editor" "$posix_program" "$@" >../out 2>../err) || status=$?
      ;;
    *)
      if [ "$encoding" = cp932 ]; then locale=ja_JP.UTF-8; else locale=C; fi
      (cd "$side_dir/run" && printf "$input" | env -i PATH=/usr/bin:/bin HOME="${HOME:-/root}" \
        WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all LC_ALL=$locale VISUAL="$windows_editor" \
        "$wine" "$windows_program" "$@" >../out 2>../err) || status=$?
      ;;
  esac
  rm -f "$side_dir/run/NIF0904.LOG"
  echo "$status" > "$side_dir/status"
}

# differences NAME ENCODING: what differs between the two sides' runs of a case,
# empty when nothing does.
differences() {
  case_dir="$work_dir/$1" encoding=$2
  problems=""
  files_posix=$(cd "$case_dir/posix/run" && ls)
  files_windows=$(cd "$case_dir/windows/run" && ls)
  [ "$files_posix" = "$files_windows" ] || problems="$problems files($(echo $files_posix) / $(echo $files_windows))"
  for file in $files_posix; do
    cmp -s "$case_dir/posix/run/$file" "$case_dir/windows/run/$file" || problems="$problems $file"
  done
  cmp -s "$case_dir/posix/status" "$case_dir/windows/status" || \
    problems="$problems status($(cat "$case_dir/posix/status")/$(cat "$case_dir/windows/status"))"
  if [ "$encoding" = cp932 ]; then
    cmp -s "$case_dir/posix/out" "$case_dir/windows/out" || problems="$problems screen"
  fi
  cmp -s "$case_dir/posix/err" "$case_dir/windows/err" || problems="$problems errors"
  echo "$problems"
}

# compare NAME ENCODING LOG INPUT [OPTION] (INPUT a printf format: \000\104
# is F10).  wine has been seen, once in many runs, to leave a case's run
# different (a reply file, the error stream): a case that differs is shown
# and run once more, and only a second difference counts.
compare() {
  name=$1 encoding=$2 log=$3 input=$4 option=${5:-}
  case_dir="$work_dir/$name"
  run_side "$case_dir/posix" "$encoding" "$log" "$input" "$option"
  run_side "$case_dir/windows" "$encoding" "$log" "$input" "$option"
  problems=$(differences "$name" "$encoding")
  if [ -n "$problems" ]; then
    echo "compare_windows_runs: $name differs:$problems; the error streams, POSIX and Windows:" >&2
    od -c "$case_dir/posix/err" | head -8 >&2
    od -c "$case_dir/windows/err" | head -8 >&2
    rm -rf "$case_dir"
    run_side "$case_dir/posix" "$encoding" "$log" "$input" "$option"
    run_side "$case_dir/windows" "$encoding" "$log" "$input" "$option"
    problems=$(differences "$name" "$encoding")
    [ -n "$problems" ] || echo "compare_windows_runs: $name: the same on a second run" >&2
  fi
  if [ -n "$problems" ]; then
    echo "compare_windows_runs: $name differs:$problems" >&2
    failures=$((failures + 1))
  else
    echo "compare_windows_runs: $name: same files ($(echo $(cd "$case_dir/posix/run" && ls))), status $(cat "$case_dir/posix/status")" >&2
  fi
}

f8='\000\102' f10='\000\104' tab='\t' esc='\033' ins='\000\122' del='\000\123' down='\000\120'
# The viewer: "x2x" up to it, then its keys; after it, no forums and log-off.
after='x2x221'
#       name                       encoding   log                 input
compare plain_run                  cp932      ""                  'x2xx2x221'
compare mail_kept_no_logoff        cp932      ""                  'x1xx2x222'
compare stop_at_the_mail_question  cp932      ""                  'x3'
compare end_of_input_in_forums     cp932      ""                  'x2xx'
compare memo_saved_and_emptied     cp932      page_sample.log     "x2x6${f8} ${f8}${del}${down}${ins}${esc}3x"
compare reply_edited_registered    cp932      page_sample.log     "x2x6${f10}0\n11title1\n1 ${esc}1x${after}"
compare mail_edited_registered     cp932      page_sample.log     "x2x6${tab}qzx00001\n11qzx00001\nhi\n1${esc}1x${after}"
compare seventy_lines_paged        cp932      seventy_lines.log   "x2x6   ${f8}\000\107${f8}${esc}1x${after}"
compare crlf_log_to_the_end        cp932      crlf_eof.log        "x2x6      ${f8}${esc}3x"
compare utf8_typed_title           converted  page_sample.log     "x2x6${f10}0\n11\343\201\202\343\201\204\n1${esc}1x${after}"
compare utf8_reply_through_copy    converted  page_sample.log     "x2x6${f10}12\n11abc\n1${f8}${esc}3x"
# A title of the look-alikes other converters give (¦ 〜 − ‖ ¢ £ ¬), which
# both take as the cp932 characters a UTF-8 log gives for them.
compare utf8_typed_look_alikes     converted  page_sample.log     "x2x6${f10}0\n11\302\246\343\200\234\342\210\222\342\200\226\302\242\302\243\302\254\n1${esc}1x${after}"

# The same logs in the other encodings, told from the log and forced: a
# memo, a reply registered on the page, the next page.
reply_on_page="x2x6${f8}${f10}0\n11title1\n1 ${esc}1x${after}"
reply_on_page_four="x2x6   ${f8}${f10}0\n11title1\n1 ${f8}${esc}1x${after}"
sample=examples/NIF1226.LOG
#       name                       encoding   log                        input                option
compare utf8_log_detected          cp932      page_sample.log:UTF-8       "$reply_on_page"
compare euc_jp_log_detected        cp932      page_sample.log:EUC-JP-MS   "$reply_on_page"
compare iso_2022_jp_log_detected   cp932      page_sample.log:ISO-2022-JP "$reply_on_page"
compare utf8_log_forced            cp932      page_sample.log:UTF-8       "$reply_on_page"     --log-encoding=utf-8
compare euc_jp_log_forced          cp932      page_sample.log:EUC-JP-MS   "$reply_on_page"     --log-encoding=EUC-JP
compare iso_2022_jp_log_forced     cp932      page_sample.log:ISO-2022-JP "$reply_on_page"     --log-encoding=iso-2022-jp
compare cp932_log_forced           cp932      page_sample.log             "$reply_on_page"     --log-encoding=cp932
compare sample_log_paged           cp932      "$sample"                   "$reply_on_page_four"
compare sample_log_utf8            cp932      "$sample:UTF-8"             "$reply_on_page_four"
compare sample_log_euc_jp          cp932      "$sample:EUC-JP-MS"         "$reply_on_page_four"
compare sample_log_iso_2022_jp     cp932      "$sample:ISO-2022-JP"       "$reply_on_page_four"
compare sample_log_euc_jp_forced   cp932      "$sample:EUC-JP-MS"         "$reply_on_page_four" --log-encoding=euc-jp
compare utf16le_log_detected       cp932      page_sample.log:UTF-16      "$reply_on_page"
compare utf16be_log_detected       cp932      page_sample.log:UTF-16BE,BOM "$reply_on_page"
compare utf16be_log_forced         cp932      page_sample.log:UTF-16BE,BOM "$reply_on_page"    --log-encoding=utf-16be
compare utf16_log_without_bom      cp932      page_sample.log:UTF-16LE    "$reply_on_page"     --log-encoding=utf-16
compare sample_log_utf16           cp932      "$sample:UTF-16"            "$reply_on_page_four"
compare sample_log_utf16be         cp932      "$sample:UTF-16BE,BOM"      "$reply_on_page_four"
compare utf8_log_on_utf8_console   converted  page_sample.log:UTF-8       "$reply_on_page"

# Packed logs in the forms both builds read: the same runs as the plain log.
#       name                       encoding   log                          input                option
compare gzip_log                   cp932      page_sample.log+gzip          "$reply_on_page"
compare gzip_sample_log            cp932      "$sample+gzip"                "$reply_on_page_four"
compare gzip_utf8_sample_log       cp932      "$sample:UTF-8+gzip"          "$reply_on_page_four"
compare zip_deflated_sample_log    cp932      "$sample+zip"                 "$reply_on_page_four"
compare zip_stored_jis_sample_log  cp932      "$sample:ISO-2022-JP+zip-stored" "$reply_on_page_four"
compare zip_member_chosen          cp932      "$sample+zip-several"         "$reply_on_page_four" --log-member=NIF1226.LOG
compare zip_member_not_chosen      cp932      "$sample+zip-several"         'x'
compare zip_member_missing         cp932      "$sample+zip-several"         'x'                  --log-member=NIF9999.LOG
compare gzip_log_on_utf8_console   converted  page_sample.log+gzip          "$reply_on_page"

# The options print the same lines, LF line ends included, and so do the
# usage errors (on standard error, which is taken along).
for option in --help --version --bogus --log-encoding=latin1 --log-member; do
  posix_status=0 windows_status=0
  "$posix_program" "$option" > "$work_dir/posix$option" 2>&1 || posix_status=$?
  env -i PATH=/usr/bin:/bin HOME="${HOME:-/root}" WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all \
    "$wine" "$windows_program" "$option" > "$work_dir/windows$option" 2>&1 || windows_status=$?
  if cmp -s "$work_dir/posix$option" "$work_dir/windows$option" && [ "$posix_status" -eq "$windows_status" ]; then
    echo "compare_windows_runs: $option: same output, status $posix_status" >&2
  else
    echo "compare_windows_runs: $option differs" >&2
    failures=$((failures + 1))
  fi
done

# The forms the Windows build does not read: one line naming the tool,
# status 2, nothing written.
for form in bzip2 xz zstd lzh; do
  form_dir="$work_dir/not-read-$form"
  mkdir -p "$form_dir"
  case "$form" in
    lzh) cp "$project_dir/tests/golden/packed/page_sample.lzh" "$form_dir/NIF0904.LOG"
         described="an LZH archive" tool="lha x" ;;
    *) "$form" -q -c "$logs/page_sample.log" > "$form_dir/NIF0904.LOG"
       described="$form-compressed" tool="$form -d" ;;
  esac
  status=0
  (cd "$form_dir" && printf 'x2x' | env -i PATH=/usr/bin:/bin HOME="${HOME:-/root}" WINEPREFIX="$WINEPREFIX" \
    WINEDEBUG=-all LC_ALL=ja_JP.UTF-8 "$wine" "$windows_program" NIF0904.LOG > out 2> err) || status=$?
  expected="tobi482: NIF0904.LOG is $described, which this build does not read; unpack it first with $tool"
  if [ "$status" -eq 2 ] && [ "$(cat "$form_dir/err")" = "$expected" ] && [ ! -s "$form_dir/out" ] && \
      [ ! -e "$form_dir/NIFTY.MAC" ]; then
    echo "compare_windows_runs: $form: not read by the Windows build, said so, status 2" >&2
  else
    echo "compare_windows_runs: $form: status $status, '$(cat "$form_dir/err")'" >&2
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] || { echo "compare_windows_runs: $failures case(s) differ" >&2; exit 1; }
