#!/usr/bin/env bash
# CI: untag-tree under a real batch scheduler.  Starts munged, slurmctld and
# slurmd bound to loopback in a network namespace of their own, installs
# untag and untag-tree into a temporary prefix, submits the batch script of
# doc/engines.md as an array of 4 tasks over a temporary tree of a few thousand
# pages, and checks that every page was converted once, to the same bytes
# as converting each folder alone.  The daemons are stopped by their
# process ids.  The whole step is bounded to 5 minutes.
#
#   bash scripts/ci-slurm.sh [BUILD]    (BUILD: a configured build folder,
#                                        default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${UNTAG_SLURM_BOUNDED:-}" ] || exec timeout -k 10 300 env UNTAG_SLURM_BOUNDED=1 bash "$0" "$@"
. scripts/ci-lib.sh
build=${1:-build/release}
tasks=4

[ "$(id -u)" -eq 0 ] || { missing "Slurm's daemons need root here (a network namespace, slurmd)"; exit 0; }
if ! bash scripts/install-deps.sh slurm-wlm munge iproute2; then
  missing "slurm-wlm and munge could not be installed"
  exit 0
fi
[ -x "$build/untag" ] || { echo "ci-slurm: no $build/untag: build it first (scripts/test.sh)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ci-slurm.XXXXXX")
chmod 755 "$work"
mkdir -p "$work/logs"
. scripts/slurm-local.sh
trap 'slurm_stop; [ -n "${UNTAG_SLURM_KEEP:-}" ] || rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
fail() {
  slurm_fail "$@"
}

echo "== munged, slurmctld and slurmd"
slurm_start "$work"

echo "== a tree of pages"
# 48 folders of 1 to 120 pages each (sizes from 100 bytes to 40 KB), some
# folders without pages, and a page compressed that is left alone.
make_tree() {
  local top=$1 f p n size body
  for ((f = 1; f <= 48; f++)); do
    n=$(((f * 37) % 120 + 1))
    mkdir -p "$top/f$f/sub"
    mkdir -p "$top/f$f/empty"
    for ((p = 1; p <= n; p++)); do
      size=$(((f * 131 + p * 17) % 400 + 1))
      printf -v body '<p>folder %d page %d: %*s</p>\r\n' "$f" "$p" "$size" x
      body=${body// /<b>word</b> }
      printf '<html><title>%d.%d</title>%s</html>' "$f" "$p" "$body" >"$top/f$f/page$p.html"
    done
    printf '<table><tr><td>%d</td></tr></table>' "$f" >"$top/f$f/sub/t.htm"
  done
  printf 'gzip' >"$top/f1/old.html.gz"
  find "$top" -type f -exec touch -d '2001-01-01 00:00:00' {} +
}
make_tree "$work/tree"
pages=$(find "$work/tree" -name '*.htm' -o -name '*.html' | wc -l)
folders=$(find "$work/tree" \( -name '*.htm' -o -name '*.html' \) -printf '%h\n' | sort -u | wc -l)
echo "$pages pages in $folders folders"

# What converting each folder alone gives.
cp -a "$work/tree" "$work/expected"
cp -a "$work/tree" "$work/pages"
untag=$(realpath "$build/untag")
find "$work/expected" -type d -print0 | while IFS= read -r -d '' folder; do
  (cd "$folder" && "$untag" '*.htm' '*.html' >/dev/null 2>&1) || true
done
echo "expected texts: $(find "$work/expected" -name '*.txt' | wc -l)"

echo "== untag-tree installed, and the batch script of doc/engines.md"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
export PATH=$work/prefix/bin:$PATH
[ "$(command -v untag-tree)" = "$work/prefix/bin/untag-tree" ] || fail "untag-tree is not installed in the prefix"
sed -n '/^#!\/bin\/bash$/,/^```$/p' doc/engines.md | sed '$d' >"$work/convert.sh"
grep -q 'untag-tree' "$work/convert.sh" || fail "no batch script in doc/engines.md"
cat "$work/convert.sh"

# submit TASKS FIRST ARG...: the batch script as an array of TASKS tasks
# whose ids start at FIRST, with ARG... for untag-tree; waits for its end,
# then checks that its tasks converted every folder with pages once and
# every page once.
submit() {
  local tasks=$1 first=$2 logs=$work/logs/$1 started=$SECONDS status=0 t sum
  shift 2
  mkdir -p "$logs"
  echo "== sbatch --array=$first-$((first + tasks - 1)) convert.sh $*"
  (cd "$logs" && in_namespace sbatch --wait --array="$first-$((first + tasks - 1))" --cpus-per-task=2 \
    --output="$logs/%a.out" --error="$logs/%a.err" "$work/convert.sh" "$@") >"$work/sbatch.log" 2>&1 ||
    status=$?
  cat "$work/sbatch.log"
  for ((t = first; t < first + tasks; t++)); do
    echo "task $t: $(tail -n 1 "$logs/$t.out" 2>/dev/null)"
    [ ! -s "$logs/$t.err" ] || { echo "task $t error stream:"; cat "$logs/$t.err"; }
  done
  [ "$status" -eq 0 ] || fail "sbatch --wait ended with status $status"
  echo "the array ran in $((SECONDS - started)) s"
  cat "$logs"/*.out | grep -v '^untag-tree: ' | sed 's/: [0-9]* pages\{0,1\}$//' | sort >"$work/converted"
  [ "$(wc -l <"$work/converted")" -eq "$folders" ] ||
    fail "$(wc -l <"$work/converted") folder lines, $folders folders with pages"
  [ -z "$(uniq -d "$work/converted")" ] || fail "folders converted twice: $(uniq -d "$work/converted")"
  sum=$(cat "$logs"/*.out | sed -n 's/.*; \([0-9]*\) pages converted$/\1/p' | awk '{ n += $1 } END { print n }')
  [ "$sum" -eq "$pages" ] || fail "$sum pages converted, $pages in the tree"
}

# Into the tree, 4 tasks with ids from 1.
submit 4 1 "$work/tree"
diff -r "$work/expected" "$work/tree" >"$work/diff.log" || fail "the texts differ from converting each folder alone"
[ ! -e "$work/tree/f1/old.txt" ] || fail "old.html.gz was converted"
echo "into the tree: $pages pages in $folders folders, each once; every text the same bytes"

# Into -o OUT inside the tree, 3 tasks with ids from 0.
submit 3 0 -o "$work/pages/texts" "$work/pages"
(cd "$work/expected" && find . -name '*.txt' | sort) >"$work/expected.list"
(cd "$work/pages/texts" && find . -type f | sort) >"$work/out.list"
cmp -s "$work/expected.list" "$work/out.list" || fail "the texts under OUT are not those of the pages"
while IFS= read -r text; do
  cmp -s "$work/expected/$text" "$work/pages/texts/$text" || fail "$text differs under OUT"
done <"$work/out.list"
[ -z "$(find "$work/pages" -path "$work/pages/texts" -prune -o -name '*.txt' -print)" ] ||
  fail "texts written beside the pages with -o"
echo "into -o OUT: $pages pages in $folders folders, each once; every text the same bytes"
