#!/usr/bin/env bash
# Runs of untag at once over one folder of small pages: 20 rounds of two
# runs started together, then 10 runs started together, each beside the
# pages and with /out=.  Every run must end with status 0 and no error
# line ("Output file already written" would be false: no two pages share a
# text), and every text must be whole, the same as one run alone makes.
# The runs replace each other's texts all the time, so the file system
# hands the identity of a replaced text to a later new file: what the set
# of a run's written texts must not mistake for its own.
#
#   bench/concurrent_runs.sh [--pages N] [--pairs N] [--together N] UNTAG...
#
#   UNTAG          one or more untag programs, each run in turn
#   --pages N      small pages in the folder (default 500)
#   --pairs N      rounds of two runs at once (default 20)
#   --together N   runs at once in the last round (default 10)
#
# Prints, per program and form, the runs that failed (a status other than
# 0 or an error line) and the texts that were not whole.  Timing decides
# how often the runs meet, so the figures vary from one machine to the
# next.  Needs: bash, python3.
set -euo pipefail

pages=500
pairs=20
together=10
while [ $# -gt 0 ]; do
    case "$1" in
    --pages) pages=$2; shift 2 ;;
    --pairs) pairs=$2; shift 2 ;;
    --together) together=$2; shift 2 ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] || { sed -n '2,21p' "$0" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/gen_html.py" pages "$pages" "$work/pages" --min 600 --max 3000 >/dev/null
mkdir "$work/expected"
cp "$work/pages/"*.HTM "$work/expected/"

# Starts `count` runs of `program` at once over the folder and counts the
# failed ones into $failed and the texts not whole into $broken.
round() {
    local program=$1 count=$2 out=$3 n
    local args=("*.htm")
    [ -n "$out" ] && args+=("/out=$out")
    for ((n = 0; n < count; ++n)); do
        (cd "$work/pages" && "$program" "${args[@]}" >/dev/null 2>"$work/err.$n"; echo $? >"$work/status.$n") &
    done
    wait
    for ((n = 0; n < count; ++n)); do
        if [ "$(cat "$work/status.$n")" != 0 ] || [ -s "$work/err.$n" ]; then
            failed=$((failed + 1))
            false_messages=$((false_messages + $(grep -c 'already written' "$work/err.$n" || true)))
        fi
    done
    local texts=$work/pages
    [ -n "$out" ] && texts=$work/pages/$out
    for text in "$work/expected/"*.txt; do
        cmp -s "$text" "$texts/$(basename "$text")" || broken=$((broken + 1))
    done
}

for program in "$@"; do
    program=$(realpath "$program")
    rm -f "$work/expected/"*.txt
    (cd "$work/expected" && "$program" '*.htm' >/dev/null)
    for out in "" out; do
        rm -rf "$work/pages/"*.txt "$work/pages/out"
        [ -n "$out" ] && mkdir "$work/pages/out"
        failed=0 false_messages=0 broken=0
        for ((i = 0; i < pairs; ++i)); do
            round "$program" 2 "$out"
        done
        paired="$failed failed of $((2 * pairs)) ($false_messages false 'already written'), $broken texts missing or not whole"
        failed=0 false_messages=0 broken=0
        round "$program" "$together" "$out"
        printf '%s%s:\n  %d pairs: %s\n  %d at once: %d failed (%d false), %d texts missing or not whole\n' \
            "$program" "${out:+ /out=$out}" "$pairs" "$paired" "$together" "$failed" "$false_messages" "$broken"
    done
done
