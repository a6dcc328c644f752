#!/usr/bin/env bash
# Peak memory and time of untag on large and hostile inputs, in the exact
# mode and in the clean mode: the input is streamed, so a large input
# should need no more memory than a small one, and a hostile one no more
# time per byte than a page.
#
#   bash bench/hostile_memory.sh [--option OPT] [--hostile MB] [megabytes] [untag binary]
#
#   megabytes     size of the large inputs (default 1024)
#   untag binary  default $UNTAG, else build/release/untag
#   --option OPT  the option of the clean mode (default $UNTAG_OPTION if
#                 set, else /clean); --option '' runs the clean rows in the
#                 exact mode
#   --hostile MB  size of each hostile input (default 100)
#
# The inputs: a kilobyte of markup, that kilobyte repeated up to the large
# size, generated documentation pages (bench/gen_html.py stream) of 100 MB
# (when the large size is more) and of the large size, and four hostile pages: one attribute of the
# hostile size, one script of that size, a million nested divs, and
# nothing but '<'.  Prints a Markdown table.  Needs /usr/bin/time (Debian
# package time, installed through scripts/install-deps.sh), python3, and
# room for the largest input and its output in $TMPDIR (or /tmp); each
# input is removed once it is measured.
set -euo pipefail
cd "$(dirname "$0")/.."

option=${UNTAG_OPTION-/clean}
hostile_mb=100
positional=()
while [ $# -gt 0 ]; do
    case "$1" in
    --option) option=$2; shift 2 ;;
    --hostile) hostile_mb=$2; shift 2 ;;
    -h | --help) sed -n '2,23p' "$0"; exit 0 ;;
    *) positional+=("$1"); shift ;;
    esac
done
megabytes=${positional[0]:-1024}
untag=$(realpath "${positional[1]:-${UNTAG:-build/release/untag}}")
[ -x "$untag" ] || { echo "no untag binary at $untag (build it first)"; exit 1; }
bash scripts/install-deps.sh time >&2
source bench/check_option.sh
warn_unknown_option "$untag" "$option"
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work=$(mktemp -d "${TMPDIR:-/tmp}/untag-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
mib=$((1024 * 1024))
hostile=$((hostile_mb * 1000 * 1000))

# An input is written by a command, measured and removed.
make_input() {  # name, command that writes it to stdout
    local name=$1
    shift
    "$@" >"$work/$name"
    touch -d '2001-01-01 00:00:00' "$work/$name"
}

echo "untag at $untag, clean option '$option'. Peak memory: the maximum resident set size (/usr/bin/time)."
echo
echo "| input | bytes | options | exit | peak memory | time | output bytes |"
echo "| --- | --- | --- | --- | --- | --- | --- |"
measure() {  # label, name, options...
    local label=$1 name=$2 rc=0
    shift 2
    rm -f "$work/${name%.htm}.txt"
    (cd "$work" && /usr/bin/time -v "$untag" "$name" "$@" >/dev/null 2>"$work/time.txt") || rc=$?
    local rss seconds written
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    written=$(stat -c %s "$work/${name%.htm}.txt" 2>/dev/null || echo none)
    printf '| %s | %s | %s | %s | %s kB | %s | %s |\n' \
        "$label" "$(stat -c %s "$work/$name")" "${*:-no options}" "$rc" "$rss" "$seconds" "$written"
}
# Both modes, and both with wrapping and links.
measure_modes() {  # label, name
    measure "$1" "$2"
    measure "$1" "$2" /len=72 /url
    # shellcheck disable=SC2086
    measure "$1" "$2" $option
    # shellcheck disable=SC2086
    measure "$1" "$2" $option /len=72 /url
}

# About a kilobyte of markup, entities, tables and line ends.
for i in 1 2 3 4 5 6; do
    printf '<p>Paragraph %d with <b>bold</b> &amp; <a href="http://example/x%d.htm">a link</a>.<br>\r\n' "$i" "$i"
    printf '<table><tr><td>cell</td><td>&lt;tag&gt;</td></tr></table>\r\n'
done >"$work/unit"
make_input small.htm head -c 1024 <(cat "$work/unit" "$work/unit")
measure_modes "1 KB of markup" small.htm
# The unit doubled until it is big enough, then cut.
cp "$work/unit" "$work/big.htm"
while [ "$(stat -c %s "$work/big.htm")" -lt $((megabytes * mib)) ]; do
    cat "$work/big.htm" "$work/big.htm" >"$work/next" && mv "$work/next" "$work/big.htm"
done
truncate -s $((megabytes * mib)) "$work/big.htm"
touch -d '2001-01-01 00:00:00' "$work/big.htm"
measure_modes "the kilobyte, repeated" big.htm
rm -f "$work/big.htm" "$work/big.txt"

if [ "$megabytes" -gt 100 ]; then
    make_input pages100.htm "$python" bench/gen_html.py stream $((100 * mib))
    measure_modes "generated pages" pages100.htm
    rm -f "$work"/pages100.*
fi
make_input pages.htm "$python" bench/gen_html.py stream $((megabytes * mib))
measure_modes "generated pages" pages.htm
rm -f "$work"/pages.*

# The hostile pages: each ends with a line of text, which the clean mode
# writes only if it found the end of what came before.
repeat() {  # text, bytes: the text over and over, cut at that size
    yes "$1" | tr -d '\n' | head -c "$2" || true
}
attribute() { printf '<p><a href="'; repeat 'x' "$hostile"; printf '">link</a> after the attribute</p>\n'; }
script() {
    printf '<script>\n'
    repeat 'var i = 0; if (i < n && s.indexOf("</p>") > 0) { x = "<b>" + y + "</div>"; } // <!-- a -->' "$hostile"
    printf '\n</script><p>after the script</p>\n'
}
divs() { repeat '<div>' 5000000; printf 'inside a million divs'; repeat '</div>' 6000000; printf '\n'; }
less_than() { repeat '<' "$hostile"; }
for input in attribute script divs less_than; do
    make_input "$input.htm" "$input"
    measure "hostile: $input" "$input.htm"
    # shellcheck disable=SC2086
    measure "hostile: $input" "$input.htm" $option
    rm -f "$work/$input".*
done
