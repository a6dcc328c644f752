#!/usr/bin/env bash
# Times a folder of small pages converted twice in a row (first run, then
# again over its own text files) with two builds of untag, run by run in
# turn, and prints the median of each and of their ratio.  Every text file
# is replaced whole, through a new file and a rename, so this is where the
# cost of that shows.
#
#   bench/replace.sh [--runs N] [--pages N] [--size BYTES] NEW OLD
#
#   NEW, OLD    the two untag programs (say build/release/untag and the
#               program of an earlier commit)
#   --runs N    timed pairs (default 15)
#   --pages N   pages in the folder (default 3000)
#   --size B    bytes per page (default 6144), cut from the HTML pages
#               under /usr/share/doc
#
# Needs: bash 5, python3.
set -euo pipefail

runs=15
pages=3000
size=6144
while [ $# -gt 2 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --pages) pages=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
[ $# -eq 2 ] || { sed -n '2,16p' "$0" >&2; exit 2; }
new=$(realpath "$1")
old=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$pages" "$size" <<'PY'
import glob, os, sys
work, pages, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
sources = sorted(f for f in glob.glob('/usr/share/doc/**/*.html', recursive=True) if os.path.isfile(f))
data = b''.join(open(f, 'rb').read() for f in sources)
if len(data) < size:
    sys.exit('too few HTML pages under /usr/share/doc')
for folder in ('new', 'old'):
    os.makedirs(os.path.join(work, folder))
    for n in range(pages):
        at = (n * size) % (len(data) - size)
        with open(os.path.join(work, folder, 'p%05d.htm' % n), 'wb') as page:
            page.write(data[at:at + size])
PY

twice() {
    (cd "$work/$2" && rm -f ./*.txt && "$1" '*.htm' >/dev/null && "$1" '*.htm' >/dev/null)
}

seconds() {
    local start=$EPOCHREALTIME
    twice "$@"
    awk -v a="$EPOCHREALTIME" -v b="$start" 'BEGIN { print a - b }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

twice "$new" new
twice "$old" old
: >"$work/new.times"
: >"$work/old.times"
: >"$work/ratios"
for ((i = 0; i < runs; ++i)); do
    a=$(seconds "$new" new)
    b=$(seconds "$old" old)
    echo "$a" >>"$work/new.times"
    echo "$b" >>"$work/old.times"
    awk -v a="$a" -v b="$b" 'BEGIN { print a / b }' >>"$work/ratios"
done
printf '%d pages of %d bytes, converted twice, %d pairs\n' "$pages" "$size" "$runs"
printf 'new: %.3f s   old: %.3f s   new/old: %.3f (median of the pairs)\n' \
    "$(median <"$work/new.times")" "$(median <"$work/old.times")" "$(median <"$work/ratios")"
