#!/usr/bin/env bash
# Times untag-tree over a copy of a real tree: with -P 1 and -P $(nproc) on
# this machine (also into -o OUT), and as a Slurm array of 1, 4 and 8 tasks
# of one CPU each on a one-node cluster on loopback (scripts/slurm-local.sh;
# needs root and slurm-wlm).  Every run starts on a fresh copy of the tree
# and is checked against converting each folder alone: every text the same
# bytes, every folder and every page once.  Prints one Markdown table row
# per run, with the median and range of the rounds.
#
#   bash bench/tree.sh TREE [ROUNDS] [UNTAG]
set -euo pipefail
source_tree=$(realpath "$1")
rounds=${2:-3}
cd "$(dirname "$0")/.."
untag=$(realpath "${3:-build/release/untag}")
command=$(realpath scripts/untag-tree.sh)
cores=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-tree.XXXXXX")
chmod 755 "$work"
slurm=0
if [ "$(id -u)" -eq 0 ] && command -v slurmctld >/dev/null && command -v munged >/dev/null; then
  slurm=1
  # shellcheck source=scripts/slurm-local.sh
  . scripts/slurm-local.sh
fi
cleanup() {
  [ "$slurm" -eq 0 ] || slurm_stop
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the tree, and each folder converted alone"
cp -a "$source_tree" "$work/expected"
find "$work/expected" \( -iname '*.htm' -o -iname '*.html' \) ! -name '.*' -xtype f -printf '%h\0' | sort -zu >"$work/folders"
while IFS= read -r -d '' folder; do
  (cd "$folder" && { "$untag" '*.htm' '*.html' 2>&1 || true; })
done <"$work/folders" >"$work/expected.log"
# A page reached under two names (a link beside its page) is converted
# once, as untag converts it.
pages=$(grep -c '^Created ascii file ' "$work/expected.log")
# The texts alone, as -o OUT should give them.
(cd "$work/expected" && find . -name '*.txt' -newer "$work/folders" -print0 | tar --null -T - -cf -) |
  (mkdir -p "$work/expected-texts" && cd "$work/expected-texts" && tar -xf -)
with_pages=$(tr -cd '\0' <"$work/folders" | wc -c)
all_folders=$(find "$source_tree" -type d | wc -l)
bytes=$(find "$source_tree" \( -iname '*.htm' -o -iname '*.html' \) ! -name '.*' -xtype f -printf '%s\n' | awk '{ n += $1 } END { print n }')
echo "$pages pages converted ($((bytes / 1000000)) MB of matching files) in $with_pages of $all_folders folders; $((all_folders - with_pages)) folders without pages"

if [ "$slurm" -eq 1 ]; then
  echo "== a Slurm cluster of one node"
  mkdir -p "$work/slurm"
  slurm_start "$work/slurm"
  mkdir -p "$work/prefix/bin"
  ln -s "$command" "$work/prefix/bin/untag-tree"
  ln -s "$untag" "$work/prefix/bin/untag"
  export PATH=$work/prefix/bin:$PATH
  sed -n '/^#!\/bin\/bash$/,/^```$/p' README.md | sed '$d' >"$work/readme-convert.sh"
  # sbatch --wait learns of the end only at its next poll: the time of a
  # run is from the first task's start to the last task's end, as each
  # task notes them.
  cat >"$work/convert.sh" <<'EOF'
#!/bin/bash
date +%s.%N >"start.$SLURM_ARRAY_TASK_ID"
status=0
bash "$BENCH_TREE_WORK/readme-convert.sh" "$@" || status=$?
date +%s.%N >"end.$SLURM_ARRAY_TASK_ID"
exit "$status"
EOF
  export BENCH_TREE_WORK=$work
fi

# check RUN LOGS TEXTS: the run's console lines (in LOGS, a folder of
# them) name each folder with pages once and count every page once, and
# the tree of TEXTS holds exactly the texts of converting each folder alone.
check() {
  local run=$1 logs=$2 texts=$3 lines sum
  lines=$(cat "$logs"/* | grep -v '^untag-tree: ' | sed 's/: [0-9]* pages\{0,1\}$//' | sort | uniq -c | awk '$1 == 1' | wc -l)
  [ "$lines" -eq "$with_pages" ] || { echo "$run: $lines folders once, $with_pages with pages" >&2; exit 1; }
  sum=$(cat "$logs"/* | sed -n 's/.*; \([0-9]*\) pages converted$/\1/p' | awk '{ n += $1 } END { print n }')
  [ "$sum" -eq "$pages" ] || { echo "$run: $sum pages converted, $pages in the tree" >&2; exit 1; }
  if [ "$texts" = in-tree ]; then
    diff -r -q --no-dereference "$work/expected" "$work/tree" >/dev/null || { echo "$run: the tree differs" >&2; exit 1; }
  else
    diff -r -q --no-dereference "$work/expected-texts" "$texts" >/dev/null ||
      { echo "$run: the texts under OUT differ" >&2; exit 1; }
  fi
}

# run NAME COMMAND...: one round on a fresh copy; appends the seconds to
# $work/NAME.times.  COMMAND writes its console lines into $logs.
run() {
  local name=$1 start end texts=in-tree
  shift
  rm -rf "$work/tree" "$work/out" "$work/logs"
  cp -a "$source_tree" "$work/tree"
  mkdir -p "$work/logs"
  sync
  logs=$work/logs
  start=$(date +%s.%N)
  "$@"
  [ "$1" = array ] || end=$(date +%s.%N)
  [[ "$name" != *"-o OUT"* ]] || texts=$work/out
  check "$name" "$logs" "$texts"
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }' >>"$work/$name.times"
  echo "$name: $(tail -n 1 "$work/$name.times") s; $(grep -h '^untag-tree: ' "$logs"/* | head -n 1)"
}

one_machine() {  # jobs [-o]
  local extra=()
  [ "${2:-}" != -o ] || extra=(-o "$work/out")
  "$command" -u "$untag" -P "$1" "${extra[@]}" "$work/tree" >"$logs/all.out"
}

array() {  # tasks
  mkdir -p "$work/stamps"
  rm -f "$work/stamps"/*
  in_namespace sbatch --wait --quiet --array="1-$1" --cpus-per-task=1 --chdir="$work/stamps" \
    --output="$logs/%a.out" --error="$work/stamps/%a.err" "$work/convert.sh" "$work/tree" >/dev/null
  cat "$work/stamps"/*.err >&2 2>/dev/null || true
  start=$(sort -n "$work/stamps"/start.* | head -n 1)
  end=$(sort -n "$work/stamps"/end.* | tail -n 1)
  # The range of the tasks' own times.
  for t in "$work/stamps"/start.*; do
    awk -v s="$(cat "$t")" -v e="$(cat "${t/start/end}")" 'BEGIN { printf "%.2f\n", e - s }'
  done | sort -n | awk '{ t[NR] = $1 } END { print "  tasks took " t[1] " to " t[NR] " s" }'
}

names=("-P 1" "-P $cores" "-P $cores, -o OUT")
[ "$slurm" -eq 0 ] || names+=("Slurm, 1 task" "Slurm, 4 tasks" "Slurm, 8 tasks")
for ((round = 1; round <= rounds; round++)); do
  echo "== round $round"
  run "-P 1" one_machine 1
  run "-P $cores" one_machine "$cores"
  run "-P $cores, -o OUT" one_machine "$cores" -o
  if [ "$slurm" -eq 1 ]; then
    run "Slurm, 1 task" array 1
    run "Slurm, 4 tasks" array 4
    run "Slurm, 8 tasks" array 8
  fi
done

echo
echo "| run | seconds, median (range) of $rounds |"
echo "|---|---|"
for name in "${names[@]}"; do
  sort -n "$work/$name.times" | awk -v name="$name" '
    { t[NR] = $1 }
    END { printf "| %s | %.2f (%.2f to %.2f) |\n", name, t[int((NR + 1) / 2)], t[1], t[NR] }'
done
