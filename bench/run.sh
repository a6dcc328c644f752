#!/usr/bin/env bash
# Measures untag against the copy floor (cat, cp) and the tools people use
# for the same job (sed, perl, html2text, w3m, lynx), on the same files,
# side by side in one run, and prints one table.
#
#   bench/run.sh [--runs N] [--size MB] [--slow-size MB] [--pages N]
#                [--big] [--work DIR] [--keep]
#
#   --runs N       timed runs of each command (default 7; the slow peers 3);
#                  the table gives the median, and the time per byte against
#                  that of cat on the large file of the same corpus
#   --size MB      size of the two large corpora (default 100)
#   --slow-size MB size for the text-mode browsers (default 10)
#   --pages N      number of small pages (default 2000)
#   --big          also measure peak memory on a 1 GB input (needs 1.2 GB
#                  of disk in the work folder)
#   --work DIR     work folder (default: a new folder under $TMPDIR or /tmp);
#                  it should be on a disk, as the outputs are
#   --keep         keep the work folder
#
# Every run of every command is timed with bash's clock; the commands are
# run round-robin, so a slow spell of the machine hits all of them alike.
# Each command gets one untimed warm-up run first, which also fills the page
# cache; /usr/bin/time, where installed, measures the warm-up's peak memory.
# Outputs overwrite the previous run's output, as a repeated run does.
# Needs: bash 5, cmake, a C++20 compiler, python3; optional: valgrind
# (instructions per byte), /usr/bin/time, html2text, w3m, lynx, perl.
set -euo pipefail

runs=7
slow_runs=3
size_mb=100
slow_mb=10
pages=2000
big=0
work=""
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --size) size_mb=$2; shift 2 ;;
    --slow-size) slow_mb=$2; shift 2 ;;
    --pages) pages=$2; shift 2 ;;
    --big) big=1; shift ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,28p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
[ "$slow_runs" -le "$runs" ] || slow_runs=$runs

root=$(cd "$(dirname "$0")/.." && pwd)
bench=$root/bench
build=$root/build/bench

note() { printf '%s\n' "$*" >&2; }

# --- The binary ------------------------------------------------------------

note "building a Release untag in $build"
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench --parallel "$(nproc)" >/dev/null)
untag=$build/untag
convert_bench=$build/untag_convert_bench

if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/untag-bench.XXXXXX")
else
    mkdir -p "$work"
fi
work=$(cd "$work" && pwd)
if [ "$keep" -eq 0 ]; then
    trap 'rm -rf "$work"' EXIT
fi
note "work folder: $work"

# --- Corpora -----------------------------------------------------------------
#
# Each corpus lies in its own folder, as untag writes NAME.txt next to
# NAME.htm.  The time stamps go into the past: untag skips files written
# after the moment its run started.

mb=$((1000 * 1000))
size=$((size_mb * mb))
slow_size=$((slow_mb * mb))

old_stamp() { touch -d '2001-01-01 00:00:00' "$@"; }

# Whole pages only: html2text gives up on a page cut off in the middle.
make_corpus() {  # folder, command that writes the pages to stdout
    local folder=$1
    shift
    mkdir -p "$work/$folder"
    "$@" >"$work/$folder/pages.htm"
    old_stamp "$work/$folder/pages.htm"
}

generated() { python3 "$bench/gen_html.py" stream "$1"; }

# Real pages found on this machine, one after another, repeated up to the
# size wanted.
source "$bench/real_pages.sh"

note "generating the corpora"
make_corpus gen generated "$size"
make_corpus gen-slow generated "$slow_size"
corpora=(gen)
if [ "$real_unique" -gt 0 ]; then
    make_corpus real real_repeated "$size"
    make_corpus real-slow real_repeated "$slow_size"
    corpora+=(real)
fi
size_of() { stat -c %s "$1"; }

mkdir -p "$work/small-untag" "$work/small-cp" "$work/small-copy"
python3 "$bench/gen_html.py" pages "$pages" "$work/small-untag"
cp -p "$work/small-untag"/*.HTM "$work/small-cp/"
old_stamp "$work/small-untag"/*.HTM "$work/small-cp"/*.HTM
small_bytes=$(cat "$work/small-cp"/*.HTM | wc -c)

# --- Timing --------------------------------------------------------------------

have() { command -v "$1" >/dev/null 2>&1; }
utf8_locale=$(locale -a 2>/dev/null | grep -i -m1 -E '^(C|en_US)\.utf-?8$' || locale -a 2>/dev/null | grep -i -m1 'utf-\?8' || true)

# Rows: key, corpus kind (large/slow/pages), label, command (run in the
# corpus folder, on pages.htm).
rows=()
add_row() { rows+=("$1"$'\t'"$2"$'\t'"$3"$'\t'"$4"); }
add_row cat large '`cat FILE > OUT` (the copy floor)' 'cat pages.htm > out.cat'
add_row dd large '`dd bs=64K` (a copy through a 64 KiB buffer)' 'dd if=pages.htm of=out.dd bs=64K status=none'
add_row sed-crlf large "\`sed 's/\$/\\r/'\` (LF to CR LF only)" "env LC_ALL=C sed 's/\$/\\r/' pages.htm > out.sed-crlf"
# A peer that is not installed gets a line saying so, here and under the
# table.
skipped=()
peer_row() {  # tool, then add_row's arguments
    local tool=$1
    shift
    if have "$tool"; then
        add_row "$@"
    else
        skipped+=("skipped: $tool not installed")
        note "skipped: $tool not installed"
    fi
}
peer_row perl perl large "\`perl -0777 -pe 's/<[^>]*>//gs'\`" "perl -0777 -pe 's/<[^>]*>//gs' pages.htm > out.perl"
add_row sed large "\`sed -e 's/<[^>]*>//g'\`, C locale" "env LC_ALL=C sed -e 's/<[^>]*>//g' pages.htm > out.sed"
if [ -z "$utf8_locale" ]; then
    skipped+=("skipped: sed in a UTF-8 locale, none installed")
    note "skipped: sed in a UTF-8 locale, none installed"
fi
[ -z "$utf8_locale" ] || add_row sed-utf8 large "the same sed, $utf8_locale locale" "env LC_ALL=$utf8_locale sed -e 's/<[^>]*>//g' pages.htm > out.sed-utf8"
peer_row html2text html2text slow "\`html2text\` (Debian's, ${slow_mb} MB)" 'html2text pages.htm > out.html2text'
peer_row w3m w3m slow "\`w3m -dump\` (${slow_mb} MB)" 'w3m -dump pages.htm > out.w3m'
peer_row lynx lynx slow "\`lynx -dump\` (${slow_mb} MB)" 'lynx -dump pages.htm > out.lynx'
add_row untag large '`untag`, wrapping off' "'$untag' pages.htm > /dev/null"
add_row untag72 large '`untag /len=72`' "'$untag' pages.htm /len=72 > /dev/null"
add_row cp pages "\`cp -R\`, one process (the copy floor)" "cp -R small-cp/. small-copy/"
add_row untag-pages pages "\`untag 'small-untag\\*.HTM'\`" "'$untag' 'small-untag\\*.HTM' > /dev/null"

is_slow_tool() { case "$1" in html2text | w3m | lynx) return 0 ;; esac; return 1; }

declare -A samples status peak

folder_of() {  # kind, corpus
    case "$1" in
    large) echo "$work/$2" ;;
    slow) echo "$work/$2-slow" ;;
    pages) echo "$work" ;;
    esac
}

# Runs one command in its folder; records microseconds (timed) or the peak
# memory (warm-up).
run_once() {  # key, corpus, kind, command, timed
    local key=$1 corpus=$2 kind=$3 command=$4 timed=$5 t0 t1 rc
    cd "$(folder_of "$kind" "$corpus")"
    if [ "$timed" -eq 0 ]; then
        rc=0
        if [ -x /usr/bin/time ]; then
            eval "/usr/bin/time -f %M -o '$work/peak.txt' $command" 2>/dev/null || rc=$?
            peak[$key/$corpus]=$(tail -n1 "$work/peak.txt")
        else
            eval "$command" 2>/dev/null || rc=$?
        fi
    else
        rc=0
        t0=$EPOCHREALTIME
        eval "$command" 2>/dev/null || rc=$?
        t1=$EPOCHREALTIME
        samples[$key/$corpus]+="$((${t1/./} - ${t0/./})) "
    fi
    [ "$rc" -eq 0 ] || status[$key/$corpus]="exit $rc"
    cd "$work"
}

plan=()
for row in "${rows[@]}"; do
    IFS=$'\t' read -r key kind label command <<<"$row"
    if [ "$kind" = pages ]; then
        plan+=("$key"$'\t'pages$'\t'"$kind"$'\t'"$command")
    else
        for corpus in "${corpora[@]}"; do
            plan+=("$key"$'\t'"$corpus"$'\t'"$kind"$'\t'"$command")
        done
    fi
done

note "warm-up runs"
for item in "${plan[@]}"; do
    IFS=$'\t' read -r key corpus kind command <<<"$item"
    run_once "$key" "$corpus" "$kind" "$command" 0
done
for ((r = 1; r <= runs; r++)); do
    note "timed round $r of $runs"
    for item in "${plan[@]}"; do
        IFS=$'\t' read -r key corpus kind command <<<"$item"
        if is_slow_tool "$key" && [ "$r" -gt "$slow_runs" ]; then
            continue
        fi
        run_once "$key" "$corpus" "$kind" "$command" 1
    done
done

median() {  # microseconds, space separated
    tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'
}

# --- The conversion alone ------------------------------------------------------
#
# untag_convert_bench converts each large file from memory to memory, 15
# times in one process, and gives the median: untag's own time, without the
# system's for opening, reading and writing files.

memory_rows=()
memory_rows+=("memory"$'\t'"0"$'\t''`untag`, the conversion alone (in memory, no files), wrapping off')
memory_rows+=("memory72"$'\t'"72"$'\t''`untag /len=72`, the conversion alone (in memory, no files)')
note "timing the conversion in memory"
for row in "${memory_rows[@]}"; do
    IFS=$'\t' read -r key length label <<<"$row"
    for corpus in "${corpora[@]}"; do
        result=$(cd "$work/$corpus" && "$convert_bench" pages.htm 15 "$length" 2>&1 >/dev/null) || status[$key/$corpus]="failed"
        samples[$key/$corpus]="${result%% *}"
    done
done

# --- Sanity: untag converted every corpus --------------------------------------

for corpus in "${corpora[@]}"; do
    [ -s "$work/$corpus/pages.txt" ] || status[untag/$corpus]="no output"
done

# --- Peak memory against the input size ----------------------------------------

# The resident set varies by a hundred kilobytes or so from run to run, as
# the shared libraries' pages come and go: the median of nine runs.
peak_of() {  # folder; runs untag there on pages.htm
    [ -x /usr/bin/time ] || { echo "n/a"; return; }
    local i all=""
    for i in 1 2 3 4 5 6 7 8 9; do
        (cd "$1" && /usr/bin/time -f '%M' -o "$work/peak.txt" "$untag" pages.htm >/dev/null)
        all+="$(tail -n1 "$work/peak.txt") "
    done
    median "$all"
}
mkdir -p "$work/tiny"
generated 1000 | head -c 1024 >"$work/tiny/pages.htm" || true
old_stamp "$work/tiny/pages.htm"
peak_tiny=$(peak_of "$work/tiny")
peak_large=$(peak_of "$work/gen")
peak_big="not measured (--big)"
if [ "$big" -eq 1 ]; then
    note "writing the 1 GB input"
    mkdir -p "$work/big"
    generated $((1024 * 1024 * 1024)) >"$work/big/pages.htm"
    old_stamp "$work/big/pages.htm"
    peak_big=$(peak_of "$work/big")
    big_bytes=$(size_of "$work/big/pages.htm")
    rm -rf "$work/big"
fi

# --- Instructions per byte -----------------------------------------------------

ipb_for() {  # corpus folder, extra argument
    have valgrind || { echo "n/a"; return; }
    local folder=$work/callgrind-$1 collected
    mkdir -p "$folder"
    head -c $((20 * mb)) "$work/$1/pages.htm" >"$folder/pages.htm"
    old_stamp "$folder/pages.htm"
    collected=$(cd "$folder" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$untag" pages.htm $2 2>&1 >/dev/null |
        sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
    awk -v n="$collected" -v b="$(size_of "$folder/pages.htm")" 'BEGIN {printf "%.2f", n / b}'
}
declare -A ipb
if have valgrind; then
    note "counting instructions with callgrind"
fi
for corpus in "${corpora[@]}"; do
    ipb[off/$corpus]=$(ipb_for "$corpus" "")
    ipb[len72/$corpus]=$(ipb_for "$corpus" "/len=72")
done

# --- The table -------------------------------------------------------------------

seconds() { awk -v us="$1" 'BEGIN {printf "%.3f s", us / 1e6}'; }
rate() { awk -v us="$1" -v b="$2" 'BEGIN {printf "%.0f", b / us}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
kib_to_mib() { case "$1" in '' | n/a | not*) echo "${1:-n/a}" ;; *) awk -v k="$1" 'BEGIN {printf "%.1f MB", k / 1024}' ;; esac; }
kib() { case "$1" in '' | n/a | not*) echo "${1:-n/a}" ;; *) echo "$1 KiB" ;; esac; }

corpus_title() {
    case "$1" in
    gen) echo "generated, $(awk -v b="$(size_of "$work/gen/pages.htm")" 'BEGIN {printf "%.0f MB", b / 1e6}')" ;;
    real) echo "real pages, $(awk -v b="$(size_of "$work/real/pages.htm")" -v u="$real_unique" -v n="${#real_pages[@]}" \
        'BEGIN {printf "%.0f MB (%d files, %.0f MB, repeated)", b / 1e6, n, u / 1e6}')" ;;
    esac
}

cell() {  # key, corpus, kind: "time|MB/s|ratio"
    local key=$1 corpus=$2 kind=$3 base t file bytes
    if [ -n "${status[$key/$corpus]:-}" ]; then
        echo "failed (${status[$key/$corpus]})||"
        return
    fi
    t=$(median "${samples[$key/$corpus]:-}")
    case "$kind" in
    large) file=$work/$corpus/pages.htm ;;
    slow) file=$work/$corpus-slow/pages.htm ;;
    esac
    bytes=$(size_of "$file")
    # Time per byte against cat's on the large file of the same corpus.
    local cat_t cat_bytes
    cat_t=$(median "${samples[cat/$corpus]}")
    cat_bytes=$(size_of "$work/$corpus/pages.htm")
    echo "$(seconds "$t")|$(rate "$t" "$bytes")|$(awk -v t="$t" -v b="$bytes" -v ct="$cat_t" -v cb="$cat_bytes" 'BEGIN {printf "%.2f", (t / b) / (ct / cb)}')"
}

# One table row: label, three cells for each corpus, peak memory.
emit_row() {
    local line="| $1"
    shift
    local cell
    for cell in "$@"; do line+=" | $cell"; done
    echo "$line |"
}
# Three empty cells for each corpus but the first.
other_corpora_blank=()
for corpus in "${corpora[@]:1}"; do other_corpora_blank+=("" "" ""); done

header=()
for corpus in "${corpora[@]}"; do
    header+=("$(corpus_title "$corpus"): time" MB/s "× cat")
done

echo
echo "untag $(cd "$root" && git describe --always --dirty 2>/dev/null || echo '?'), $(uname -sr)," \
    "$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2 | sed 's/^ //'), $(nproc) cores." \
    "Medians of $runs runs ($slow_runs for html2text, w3m, lynx). Output to a file on" \
    "$(df -P "$work" | awk 'NR == 2 {print $1}') ($(stat -f -c %T "$work"))."
echo
emit_row "command" "${header[@]}" "peak memory"
rule=("---"); for cell in "${header[@]}"; do rule+=("---"); done
emit_row "---" "${rule[@]}"
for row in "${rows[@]}"; do
    IFS=$'\t' read -r key kind label command <<<"$row"
    [ "$kind" = pages ] && continue
    cells=()
    for corpus in "${corpora[@]}"; do
        IFS='|' read -r t r q <<<"$(cell "$key" "$corpus" "$kind")"
        cells+=("$t" "$r" "$q")
    done
    emit_row "$label" "${cells[@]}" "$(kib_to_mib "${peak[$key/gen]:-n/a}")"
done
for row in "${memory_rows[@]}"; do
    IFS=$'\t' read -r key length label <<<"$row"
    cells=()
    for corpus in "${corpora[@]}"; do
        IFS='|' read -r t r q <<<"$(cell "$key" "$corpus" large)"
        cells+=("$t" "$r" "$q")
    done
    emit_row "$label" "${cells[@]}" ""
done
cp_t=$(median "${samples[cp/pages]}")
for row in "${rows[@]}"; do
    IFS=$'\t' read -r key kind label command <<<"$row"
    [ "$kind" = pages ] || continue
    what="$label, $pages pages of 1 to 64 KiB ($(awk -v b="$small_bytes" 'BEGIN {printf "%.0f MB", b / 1e6}') in all)"
    if [ -n "${status[$key/pages]:-}" ]; then
        emit_row "$what" "failed (${status[$key/pages]})" "" "" "${other_corpora_blank[@]}" ""
    else
        t=$(median "${samples[$key/pages]}")
        emit_row "$what" "$(seconds "$t")" "$(rate "$t" "$small_bytes")" "$(ratio "$t" "$cp_t") × cp" \
            "${other_corpora_blank[@]}" "$(kib_to_mib "${peak[$key/pages]:-n/a}")"
    fi
done
emit_row '`untag` peak memory, 1 KB input' "" "" "" "${other_corpora_blank[@]}" "$(kib "$peak_tiny")"
emit_row "\`untag\` peak memory, $(awk -v b="$(size_of "$work/gen/pages.htm")" 'BEGIN {printf "%.0f MB", b / 1e6}') input" \
    "" "" "" "${other_corpora_blank[@]}" "$(kib "$peak_large")"
if [ "$big" -eq 1 ]; then
    emit_row "\`untag\` peak memory, $(awk -v b="$big_bytes" 'BEGIN {printf "%.2f GB", b / 1e9}') input" \
        "" "" "" "${other_corpora_blank[@]}" "$(kib "$peak_big")"
else
    emit_row '`untag` peak memory, 1 GB input' "" "" "" "${other_corpora_blank[@]}" "$peak_big"
fi
for mode in off len72; do
    label='instructions per input byte (callgrind, first 20 MB), wrapping off'
    [ "$mode" = len72 ] && label='instructions per input byte (callgrind, first 20 MB), `/len=72`'
    cells=()
    for corpus in "${corpora[@]}"; do cells+=("${ipb[$mode/$corpus]}" "" ""); done
    emit_row "$label" "${cells[@]}" ""
done
[ -x /usr/bin/time ] || echo "(peak memory needs /usr/bin/time, which is not installed)"
[ ${#skipped[@]} -eq 0 ] || printf '%s\n' "${skipped[@]}"
echo
echo "× cat: the time per byte against that of \`cat FILE > OUT\` on the large file of the same corpus;" \
    "for the conversion alone, the median of 15 conversions in one process against cat's whole run." \
    "× cp: against one \`cp -R\` of the same pages. Peak memory: the maximum resident set size" \
    "(/usr/bin/time) of the warm-up run on the generated corpus; for untag's own rows the median" \
    "of 9 runs. Instructions per input byte: everything callgrind counts in one run over the first" \
    "20 MB of the corpus, start-up included, divided by its size."
