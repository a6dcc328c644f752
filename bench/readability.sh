#!/usr/bin/env bash
# Compares the words of untag's clean text, in order, with those of
# `lynx -dump -nolist` and `w3m -dump` on the pages that bench/pages.sh
# collected, and prints the figures as Markdown (bench/readability.py).
#
#   bash bench/readability.sh [--untag BINARY] [--option OPT] [--limit N]
#                             [--jobs N] [--worst N] [--keep DIR] PAGES
#
#   --untag BINARY  the program to measure (default $UNTAG, else
#                   build/release/untag)
#   --option OPT    what follows the page on untag's command line (default
#                   $UNTAG_OPTION if set, else /clean); --option '' runs the
#                   exact mode
#   --limit N       only N of the pages, taken at an even stride
#   --jobs N        pages measured at a time (default 4)
#   --worst N       pages listed where untag and the renderers disagree most
#                   (default 10)
#   --keep DIR      keep untag's, lynx's and w3m's text of every page in DIR
#                   (pNNN.untag.txt, pNNN.lynx.txt, pNNN.w3m.txt) and the
#                   figures of every page (DIR/results.tsv)
#
# Installs lynx and w3m through scripts/install-deps.sh when they are
# missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

untag=${UNTAG:-$root/build/release/untag}
option=${UNTAG_OPTION-/clean}
pass=()
pages=""
while [ $# -gt 0 ]; do
    case "$1" in
    --untag) untag=$2; shift 2 ;;
    --option) option=$2; shift 2 ;;
    --limit | --jobs | --worst | --keep) pass+=("$1" "$2"); shift 2 ;;
    -h | --help) sed -n '2,23p' "$0"; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) pages=$1; shift ;;
    esac
done
[ -n "$pages" ] || { echo "usage: bash bench/readability.sh [options] PAGES (see --help)" >&2; exit 2; }
[ -f "$pages/manifest.tsv" ] || { echo "no $pages/manifest.tsv: make the pages with bench/pages.sh first" >&2; exit 1; }
[ -x "$untag" ] || { echo "no untag binary at $untag (build it, or give --untag)" >&2; exit 1; }
source "$root/bench/check_option.sh"
warn_unknown_option "$untag" "$option"

bash "$root/scripts/install-deps.sh" lynx w3m >&2
python=/usr/bin/python3
[ -x "$python" ] || python=python3

"$python" "$root/bench/readability.py" "$pages" --untag "$untag" --option "$option" "${pass[@]}"
