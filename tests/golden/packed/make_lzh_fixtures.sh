#!/bin/sh
# Makes the LZH fixtures of this directory (checked in as made) with Debian's
# jlha-utils (`jlha`), from the fixture logs and the sample log: each log as
# the one file NIF0904.LOG of an archive, LZH's usual method lh5 and header
# level 2 unless the name says otherwise (lh0 stored, lh6, lh7, header levels
# 0 and 1); the sample log and page_sample.log also converted by iconv to
# UTF-8 and ISO-2022-JP first; and several.lzh, of three files, one of them in
# a directory.
#
#   tests/golden/packed/make_lzh_fixtures.sh
set -eu
here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
logs="$here/../logs"
sample="$here/../../../examples/NIF1226.LOG"
work=$(mktemp -d "${TMPDIR:-/tmp}/tobi482-lzh-XXXXXX")
trap 'rm -rf "$work"' EXIT

# pack NAME LOG [JLHA_COMMAND [ICONV_CHARSET]]
pack() {
  name=$1 log=$2 command=${3:-a} charset=${4:-}
  rm -rf "$work/in" && mkdir "$work/in"
  if [ -n "$charset" ]; then
    iconv -f CP932 -t "$charset" "$log" > "$work/in/NIF0904.LOG"
  else
    cp "$log" "$work/in/NIF0904.LOG"
  fi
  rm -f "$here/$name.lzh"
  (cd "$work/in" && jlha "$command" "$here/$name.lzh" NIF0904.LOG > /dev/null)
}

pack sample_log "$sample"
pack sample_log_stored "$sample" az
pack sample_log_lh6 "$sample" ao6
pack sample_log_lh7 "$sample" ao7
pack sample_log_level0 "$sample" a0
pack sample_log_level1 "$sample" a1
pack sample_log_utf8 "$sample" a UTF-8
pack sample_log_jis "$sample" a ISO-2022-JP
for log in page_sample long_line crlf_eof empty lines21_no_last_lf; do
  pack "$log" "$logs/$log.log"
done
pack page_sample_utf8 "$logs/page_sample.log" a UTF-8
pack page_sample_jis "$logs/page_sample.log" a ISO-2022-JP

rm -rf "$work/in" && mkdir -p "$work/in/OLD"
cp "$logs/page_sample.log" "$work/in/NIF0904.LOG"
cp "$sample" "$work/in/NIF1226.LOG"
cp "$logs/crlf_eof.log" "$work/in/OLD/NIF0101.LOG"
rm -f "$here/several.lzh"
(cd "$work/in" && jlha a "$here/several.lzh" NIF0904.LOG NIF1226.LOG OLD > /dev/null)
