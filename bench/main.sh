#!/usr/bin/env bash
# untag --main on the article-extraction benchmark, beside untag --clean and
# the main-content extractors that install here, in one run: precision,
# recall and F1 from the benchmark's own evaluate.py (with its bootstrap
# errors), on all pages and on each half of bench/main_split.tsv (tuned on
# "tune" only), then each tool's whole-process time and peak memory.
#
# Usage: bench/main.sh BENCH_DIR [UNTAG]
#   BENCH_DIR  the benchmark's folder (ground-truth.json, html/*.html.gz,
#              evaluate.py); the bench skips with a note when it is absent
#   UNTAG      the binary (default build/release/untag)
# Peers, each skipped with a note when missing: Readability.js with jsdom
# (npm install @mozilla/readability jsdom, in $PEER_MODULES, default
# /tmp/untag-main-peers), readability-lxml (apt python3-readability),
# boilerpipe (apt libboilerpipe-java), html_text (apt python3-html-text).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-}
if [[ -z "$bench" || ! -f "$bench/ground-truth.json" || ! -d "$bench/html" ]]; then
    echo "main.sh: no article benchmark at '${bench}' (ground-truth.json, html/): skipped"
    exit 0
fi
bench=$(cd "$bench" && pwd)
untag=$(realpath "${2:-build/release/untag}")
peers=${PEER_MODULES:-/tmp/untag-main-peers}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=$work/pages
mkdir -p "$pages" "$work/output"

# The pages gunzipped once, outside every timing.
for page in "$bench"/html/*.html.gz; do
    gunzip -c "$page" >"$pages/$(basename "$page" .gz)"
done
count=$(find "$pages" -name '*.html' | wc -l)

# measure NAME COMMAND...: the command's standard output into
# output/NAME.json, its wall time and peak resident size into NAME.time.
measure() {
    local name=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/$name.time" "$@" >"$work/output/$name.json"
}

# untag writes a text file per page; its time is the one process's.
untag_run() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    /usr/bin/time -f "%e %M" -o "$work/$name.time" \
        "$untag" "$@" --lf --quiet "/out=$work/$name" "$pages/*.html"
    python3 "$here/main_collect.py" "$work/$name" >"$work/output/$name.json"
}
utf8=()
if "$untag" --help | grep -q -- '--utf8'; then
    utf8=(--utf8)
fi
untag_run untag_main --main "${utf8[@]}"
untag_run untag_clean --clean "${utf8[@]}"

if [[ -d "$peers/node_modules/@mozilla/readability" && -d "$peers/node_modules/jsdom" ]]; then
    PEER_MODULES=$peers measure readability_js node "$here/main_peers/readability_js.mjs" "$pages"
else
    echo "main.sh: Readability.js skipped (npm install @mozilla/readability jsdom in $peers)"
fi
if /usr/bin/python3 -c 'import readability' 2>/dev/null; then
    measure readability_lxml /usr/bin/python3 "$here/main_peers/readability_lxml.py" "$pages"
else
    echo "main.sh: readability-lxml skipped (apt install python3-readability)"
fi
if /usr/bin/python3 -c 'import html_text' 2>/dev/null; then
    measure html_text /usr/bin/python3 "$here/main_peers/html_text_peer.py" "$pages"
else
    echo "main.sh: html_text skipped (apt install python3-html-text)"
fi
if [[ -f /usr/share/java/boilerpipe.jar ]] && command -v javac >/dev/null; then
    classpath=/usr/share/java/boilerpipe.jar:/usr/share/java/nekohtml.jar:/usr/share/java/xercesImpl.jar
    javac -d "$work/java" -cp "$classpath" "$here/main_peers/Boilerpipe.java"
    measure boilerpipe java -cp "$classpath:$work/java" Boilerpipe "$pages"
else
    echo "main.sh: boilerpipe skipped (apt install libboilerpipe-java default-jdk-headless)"
fi

python3 "$here/main_score.py" "$bench" "$here/main_split.tsv" "$work"

echo "== time and peak memory, $count pages in one process each"
printf '%-18s %10s %12s %14s\n' tool "seconds" "ms per page" "peak RSS MB"
for timing in "$work"/*.time; do
    read -r seconds kilobytes <"$timing"
    awk -v n="$(basename "$timing" .time)" -v s="$seconds" -v k="$kilobytes" -v c="$count" \
        'BEGIN { printf "%-18s %10.2f %12.2f %14.1f\n", n, s, 1000 * s / c, k / 1024 }'
done

# Peak memory against markup: one page, then every page joined into one
# file many times over.
big=$work/big.html
for _ in 1 2 3 4 5 6 7 8; do cat "$pages"/*.html; done >"$big"
first=$(find "$pages" -name '*.html' | sort | head -n 1)
for input in "$first" "$big"; do
    /usr/bin/time -f "%M" -o "$work/rss" "$untag" --main --lf - <"$input" >/dev/null
    awk -v b="$(stat -c %s "$input")" -v k="$(cat "$work/rss")" \
        'BEGIN { printf "untag --main on %8.1f MB of markup: peak RSS %6.1f MB\n", b / 1048576, k / 1024 }'
done
