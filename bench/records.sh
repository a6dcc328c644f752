#!/usr/bin/env bash
# Times the record stream against the same pages converted as one file, in
# both modes, in paired whole-process runs.
#
#   bench/records.sh UNTAG [--runs N] [--size MB]
#
#   UNTAG      the untag program to time
#   --runs N   pairs of runs (default 7)
#   --size MB  the pages' bytes (default 200): the real pages of
#              bench/real_pages.sh, whole, repeated up to the size
#
# The one file is every page one after the other, converted with "-"; the
# records are the same pages, one a line (key: its number), converted with
# --records.  Both write to a file in the work folder.  Prints the median
# of each and of the ratios records/file.
set -euo pipefail

runs=7
size=200
untag=""
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    -h | --help) sed -n '2,14p' "$0"; exit 0 ;;
    *) untag=$(realpath "$1"); shift ;;
    esac
done
[ -n "$untag" ] || { sed -n '2,14p' "$0" >&2; exit 2; }

here=$(dirname "$(realpath "$0")")
# shellcheck source=real_pages.sh
. "$here/real_pages.sh"
[ "${#real_pages[@]}" -gt 0 ] || { echo "no HTML pages under /usr/share/doc" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
want=$((size * 1024 * 1024))

# The pages, and the same pages as records: escaped as the record stream
# reads them.
python3 - "$work" "$want" "${real_pages[@]}" <<'PY'
import sys
work, want, pages = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
table = {ord('\\'): '\\\\', 9: '\\t', 10: '\\n', 13: '\\r', 0: '\\0'}
written = 0
number = 0
with open(work + '/pages.htm', 'wb') as whole, open(work + '/pages.rec', 'wb') as records:
    while written < want:
        for page in pages:
            data = open(page, 'rb').read()
            whole.write(data)
            text = data.decode('latin-1').translate(table).encode('latin-1')
            records.write(b'%d\t%s\n' % (number, text))
            number += 1
            written += len(data)
            if written >= want:
                break
print('%d pages, %d bytes' % (number, written))
PY

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

seconds() {  # the command's whole run, in seconds
    local start=$EPOCHREALTIME
    "$@" || [ $? -eq 1 ]  # a record that fails is no failed run here
    awk -v a="$EPOCHREALTIME" -v b="$start" 'BEGIN { print a - b }'
}

as_file() { "$untag" - "$@" <"$work/pages.htm" >"$work/out"; }
as_records() { "$untag" --records "$@" <"$work/pages.rec" >"$work/out"; }

for mode in exact clean; do
    options=()
    [ "$mode" = clean ] && options=(--clean)
    as_file "${options[@]}" || true
    as_records "${options[@]}" || true
    : >"$work/file.times"
    : >"$work/records.times"
    : >"$work/ratios"
    for ((i = 0; i < runs; ++i)); do
        a=$(seconds as_file "${options[@]}")
        b=$(seconds as_records "${options[@]}")
        echo "$a" >>"$work/file.times"
        echo "$b" >>"$work/records.times"
        awk -v a="$a" -v b="$b" 'BEGIN { print b / a }' >>"$work/ratios"
    done
    printf '%s mode: one file %.3f s, records %.3f s, records/file %.3f (median of %d pairs)\n' \
        "$mode" "$(median <"$work/file.times")" "$(median <"$work/records.times")" \
        "$(median <"$work/ratios")" "$runs"
done
