#!/usr/bin/env bash
# Times untag's clean mode against its exact mode, paired in one run, and
# both against the renderers and parsers people use instead (lynx, w3m,
# Debian's html2text, python3-html2text, python3-lxml), each as a whole
# process, with its peak memory; prints Markdown tables.
#
#   bash bench/clean.sh [--untag BINARY] [--option OPT] [--exact-option OPT]
#                       [--base BINARY] [--runs N] [--slow-runs N] [--pairs N] [--size MB]
#                       [--slow-size MB] [--work DIR] [--keep]
#
#   --untag BINARY  the program to measure (default $UNTAG, else
#                   build/release/untag)
#   --option OPT    the option of the clean mode (default $UNTAG_OPTION if
#                   set, else /clean); --option '' times the exact mode twice,
#                   which shows how far two runs of the same command differ
#   --exact-option OPT  an option of the exact mode, for it and for --base
#                   (default none): /len=72 pairs /clean /len=72 with it
#   --base BINARY   also time the exact mode of this binary (default
#                   $UNTAG_BASE), paired with the exact mode of --untag
#   --runs N        timed runs of each command (default 7)
#   --slow-runs N   timed runs of the renderers and parsers (default 3)
#   --pairs N       runs of each pair of untag commands for the paired
#                   ratios (default 21)
#   --size MB       size of the large corpora (default 100)
#   --slow-size MB  size of the slice of real pages that every tool converts
#                   (default 10)
#   --work DIR      work folder (default: a new folder under $TMPDIR or /tmp)
#   --keep          keep the work folder
#
# The corpora: the real pages of bench/real_pages.sh (as bench/run.sh uses
# them), repeated to --size and, for the slow tools, to --slow-size; and
# `bench/gen_html.py references` and `utf8`, pages dense in character
# references and pages of mostly non-ASCII UTF-8, of --size each.  Each
# command has one untimed warm-up run (its peak memory, with /usr/bin/time,
# and its output size), then the timed runs, round robin over all commands;
# the first table gives their medians.  Then the untag commands of each
# corpus run --pairs times more, one right after the other, in alternating
# order; the second table gives the median and the range of the ratios of
# their times within each of these runs.  Installs the tools through
# scripts/install-deps.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=$root/bench
untag=${UNTAG:-$root/build/release/untag}
option=${UNTAG_OPTION-/clean}
exact_option=""
base=${UNTAG_BASE:-}
runs=7
slow_runs=3
pairs=21
size_mb=100
slow_mb=10
work=""
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
    --untag) untag=$2; shift 2 ;;
    --option) option=$2; shift 2 ;;
    --exact-option) exact_option=$2; shift 2 ;;
    --base) base=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --slow-runs) slow_runs=$2; shift 2 ;;
    --pairs) pairs=$2; shift 2 ;;
    --size) size_mb=$2; shift 2 ;;
    --slow-size) slow_mb=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,40p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
[ "$slow_runs" -le "$runs" ] || slow_runs=$runs

note() { printf '%s\n' "$*" >&2; }

[ -x "$untag" ] || { note "no untag binary at $untag (build it, or give --untag)"; exit 1; }
untag=$(realpath "$untag")
source "$bench/check_option.sh"
warn_unknown_option "$untag" "$option"
if [ -n "$base" ]; then
    [ -x "$base" ] || { note "no binary at $base (--base)"; exit 1; }
    base=$(realpath "$base")
fi
bash "$root/scripts/install-deps.sh" time lynx w3m html2text python3-html2text python3-lxml >&2
python=/usr/bin/python3
[ -x "$python" ] || python=python3

if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/untag-clean-bench.XXXXXX")
else
    mkdir -p "$work"
fi
work=$(cd "$work" && pwd)
[ "$keep" -eq 1 ] || trap 'rm -rf "$work"' EXIT
note "work folder: $work"

# --- Corpora -------------------------------------------------------------------
#
# Each in its own folder as pages.htm, as untag writes pages.txt next to
# it; stamped in the past, as untag skips files written after its run
# started.

mb=$((1000 * 1000))
make_corpus() {  # folder, command that writes the pages to stdout
    local folder=$1
    shift
    mkdir -p "$work/$folder"
    "$@" >"$work/$folder/pages.htm"
    touch -d '2001-01-01 00:00:00' "$work/$folder/pages.htm"
}
source "$bench/real_pages.sh"
[ "$real_unique" -gt 0 ] || { note "no real pages under /usr/share/doc"; exit 1; }
note "generating the corpora"
make_corpus real real_repeated $((size_mb * mb))
make_corpus real-slow real_repeated $((slow_mb * mb))
make_corpus references "$python" "$bench/gen_html.py" references $((size_mb * mb))
make_corpus utf8 "$python" "$bench/gen_html.py" utf8 $((size_mb * mb))

# --- Commands ------------------------------------------------------------------
#
# Rows: key, corpus, label, output file, command (run in the corpus folder).

clean_label="\`untag $option\`"
[ -n "$option" ] || clean_label='`untag`, exact mode again (no clean option)'
rows=()
add_row() { rows+=("$1"$'\t'"$2"$'\t'"$3"$'\t'"$4"$'\t'"$5"); }
untag_rows() {  # corpus
    add_row exact "$1" "\`untag${exact_option:+ $exact_option}\`, exact mode" pages.txt \
        "'$untag' pages.htm $exact_option > /dev/null"
    add_row clean "$1" "$clean_label" pages.txt "'$untag' pages.htm $option > /dev/null"
    [ -z "$base" ] || add_row base "$1" "\`untag${exact_option:+ $exact_option}\`, exact mode, --base binary" pages.txt \
        "'$base' pages.htm $exact_option > /dev/null"
}
for corpus in real references utf8; do
    add_row cat "$corpus" '`cat FILE > OUT` (the copy floor)' out.cat 'cat pages.htm > out.cat'
    untag_rows "$corpus"
done
untag_rows real-slow
add_row lynx real-slow '`lynx -dump`' out.lynx 'lynx -dump pages.htm > out.lynx'
add_row w3m real-slow '`w3m -dump`' out.w3m 'w3m -dump pages.htm > out.w3m'
add_row html2text real-slow "\`html2text\` (Debian's)" out.html2text 'html2text pages.htm > out.html2text'
add_row py-html2text real-slow '`python3 -m html2text` (python3-html2text)' out.py-html2text \
    "'$python' -m html2text --decode-errors=replace pages.htm > out.py-html2text"
add_row lxml real-slow "\`lxml.html\` text_content() (python3-lxml, bench/lxml_text.py)" out.lxml \
    "'$python' '$bench/lxml_text.py' pages.htm > out.lxml"

is_slow() { case "$1" in lynx | w3m | html2text | py-html2text | lxml) return 0 ;; esac; return 1; }

# --- Runs ------------------------------------------------------------------------

declare -A samples peak output status
run_once() {  # key, corpus, output, command, timed
    local key=$1 corpus=$2 out=$3 command=$4 timed=$5 t0 t1 rc=0
    cd "$work/$corpus"
    if [ "$timed" -eq 0 ]; then
        eval "/usr/bin/time -f %M -o '$work/peak.txt' $command" 2>/dev/null || rc=$?
        peak[$key/$corpus]=$(tail -n1 "$work/peak.txt")
        output[$key/$corpus]=$(stat -c %s "$out" 2>/dev/null || echo 0)
    else
        t0=$EPOCHREALTIME
        eval "$command" 2>/dev/null || rc=$?
        t1=$EPOCHREALTIME
        samples[$key/$corpus]+="$((${t1/./} - ${t0/./})) "
    fi
    [ "$rc" -eq 0 ] || status[$key/$corpus]="exit $rc"
    cd "$work"
}

note "warm-up runs"
for row in "${rows[@]}"; do
    IFS=$'\t' read -r key corpus label out command <<<"$row"
    run_once "$key" "$corpus" "$out" "$command" 0
done
# Every second round goes through the commands backwards, so that neither
# command of a pair always runs first.
reversed=()
for ((i = ${#rows[@]} - 1; i >= 0; i--)); do reversed+=("${rows[$i]}"); done
for ((r = 1; r <= runs; r++)); do
    note "timed round $r of $runs"
    if [ $((r % 2)) -eq 1 ]; then order=("${rows[@]}"); else order=("${reversed[@]}"); fi
    for row in "${order[@]}"; do
        IFS=$'\t' read -r key corpus label out command <<<"$row"
        if is_slow "$key" && [ "$r" -gt "$slow_runs" ]; then
            continue
        fi
        run_once "$key" "$corpus" "$out" "$command" 1
    done
done

# The pairs: the untag commands of each corpus one right after the other,
# backwards every second time; the exact mode in the middle, next to both
# commands it is compared with.
pair_keys=(clean exact)
[ -z "$base" ] || pair_keys+=(base)
pair_corpora=(real references utf8 real-slow)
declare -A command_of pair_samples
for row in "${rows[@]}"; do
    IFS=$'\t' read -r key corpus label out command <<<"$row"
    command_of[$key/$corpus]=$command
done
for corpus in "${pair_corpora[@]}"; do
    note "paired runs on $corpus"
    for ((p = 1; p <= pairs; p++)); do
        order=("${pair_keys[@]}")
        if [ $((p % 2)) -eq 0 ]; then
            order=()
            for ((i = ${#pair_keys[@]} - 1; i >= 0; i--)); do order+=("${pair_keys[$i]}"); done
        fi
        for key in "${order[@]}"; do
            cd "$work/$corpus"
            t0=$EPOCHREALTIME
            eval "${command_of[$key/$corpus]}" 2>/dev/null || true
            t1=$EPOCHREALTIME
            pair_samples[$key/$corpus]+="$((${t1/./} - ${t0/./})) "
            cd "$work"
        done
    done
done

# --- Tables ----------------------------------------------------------------------

median() {  # numbers, space separated
    tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{v[NR] = $1} END {if (NR == 0) print ""; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
size_of() { stat -c %s "$1"; }
seconds() { awk -v us="$1" 'BEGIN {printf "%.3f s", us / 1e6}'; }
megabytes() { awk -v b="$1" 'BEGIN {printf "%.1f MB", b / 1e6}'; }
# The large corpus whose cat run a corpus is measured against.
cat_corpus() { case "$1" in real-slow) echo real ;; *) echo "$1" ;; esac; }
corpus_title() {
    local bytes
    bytes=$(size_of "$work/$1/pages.htm")
    case "$1" in
    real | real-slow) echo "real pages, $(megabytes "$bytes") ($(megabytes "$real_unique") of ${#real_pages[@]} files, repeated)" ;;
    references) echo "dense character references (gen_html.py references), $(megabytes "$bytes")" ;;
    utf8) echo "mostly non-ASCII UTF-8 (gen_html.py utf8), $(megabytes "$bytes")" ;;
    esac
}

echo
echo "untag at $untag (clean option: '${option}'), $(uname -sr)," \
    "$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2 | sed 's/^ //'), $(nproc) cores." \
    "Medians of $runs runs ($slow_runs for the renderers and parsers)."
echo
short_outputs=()
echo "| corpus | command | time | MB/s | × cat | peak memory | output |"
echo "| --- | --- | --- | --- | --- | --- | --- |"
for row in "${rows[@]}"; do
    IFS=$'\t' read -r key corpus label out command <<<"$row"
    bytes=$(size_of "$work/$corpus/pages.htm")
    memory=$(awk -v k="${peak[$key/$corpus]:-0}" 'BEGIN {printf "%.1f MB", k / 1024}')
    if [ -n "${status[$key/$corpus]:-}" ]; then
        timing="failed (${status[$key/$corpus]})| | "
    else
        t=$(median "${samples[$key/$corpus]}")
        cc=$(cat_corpus "$corpus")
        cat_t=$(median "${samples[cat/$cc]}")
        timing="$(seconds "$t")|$(awk -v t="$t" -v b="$bytes" 'BEGIN {printf "%.0f", b / t}')|$(awk -v t="$t" -v b="$bytes" \
            -v ct="$cat_t" -v cb="$(size_of "$work/$cc/pages.htm")" 'BEGIN {printf "%.2f", (t / b) / (ct / cb)}')"
    fi
    IFS='|' read -r t_cell r_cell q_cell <<<"$timing"
    written=${output[$key/$corpus]:-0}
    mark=""
    if [ $((written * 10)) -lt "$bytes" ]; then
        mark=" (under a tenth of the input: see the note)"
        short_outputs+=("$label")
    fi
    echo "| $(corpus_title "$corpus") | $label | $t_cell | $r_cell | $q_cell | $memory | $(megabytes "$written")$mark |"
done

# Ratios within each round: the second command's time over the first's.
paired() {  # key, key, corpus: "median (lowest to highest)"
    local a b ratios
    read -r -a a <<<"${pair_samples[$1/$3]:-}"
    read -r -a b <<<"${pair_samples[$2/$3]:-}"
    [ ${#a[@]} -gt 0 ] && [ ${#a[@]} -eq ${#b[@]} ] || { echo "n/a"; return; }
    ratios=""
    for i in "${!a[@]}"; do
        ratios+="$(awk -v x="${b[$i]}" -v y="${a[$i]}" 'BEGIN {printf "%.4f", x / y}') "
    done
    awk -v m="$(median "$ratios")" -v lo="$(tr ' ' '\n' <<<"$ratios" | grep . | sort -g | head -n1)" \
        -v hi="$(tr ' ' '\n' <<<"$ratios" | grep . | sort -g | tail -n1)" 'BEGIN {printf "%.2f (%.2f to %.2f)", m, lo, hi}'
}
echo
if [ -n "$base" ]; then
    echo "| corpus | $clean_label / exact mode, paired | exact mode / exact mode of the --base binary, paired |"
    echo "| --- | --- | --- |"
else
    echo "| corpus | $clean_label / exact mode, paired |"
    echo "| --- | --- |"
fi
for corpus in "${pair_corpora[@]}"; do
    line="| $(corpus_title "$corpus") | $(paired exact clean "$corpus") |"
    [ -z "$base" ] || line+=" $(paired base exact "$corpus") |"
    echo "$line"
done
echo
echo "× cat: the time per byte against that of \`cat FILE > OUT\` on the large file of the same corpus" \
    "(for the slice of real pages, the large file of real pages). Peak memory: the maximum resident set" \
    "size (/usr/bin/time) of the warm-up run. Output: the bytes the command wrote in its warm-up run." \
    "Paired: the ratio of the two commands' times, each run $pairs times right after the other, the median and the range."
if [ ${#short_outputs[@]} -gt 0 ]; then
    echo
    echo "Note: an output under a tenth of the input means that the tool stopped early or gave up" \
        "without an error status; its time is not that of converting the whole input:" \
        "$(printf '%s, ' "${short_outputs[@]}" | sed 's/, $//')."
fi
