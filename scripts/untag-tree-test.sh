#!/usr/bin/env bash
# Tests scripts/untag-tree.sh over a tree in a temporary folder: every folder
# converted, each folder's console lines together, a name past the 79
# characters reported with a non-zero status, folders without pages passed
# over, and shares that convert the tree between them.
#
#   bash scripts/untag-tree-test.sh UNTAG
set -euo pipefail
untag=$(realpath "$1")
recipe=$(realpath "$(dirname "$0")/untag-tree.sh")
work=$(mktemp -d "${TMPDIR:-/tmp}/untag-tree-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
check() {  # description, then a command that must succeed
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# 30 folders of 4 pages each, one folder below them, one without pages, and
# a folder whose second page has a name too long for untag's paths.
make_tree() {
  local top=$1 f p
  for f in $(seq -w 1 30); do
    mkdir -p "$top/d$f"
    for p in 1 2 3 4; do
      printf '<p>page %s of folder %s</p>' "$p" "$f" >"$top/d$f/p$p.htm"
    done
  done
  mkdir -p "$top/d01/sub"
  printf '<b>deep</b>' >"$top/d01/sub/deep.html"
  mkdir -p "$top/none"
  printf 'not a page' >"$top/none/notes.txt"
  mkdir -p "$top/long"
  printf '<p>kept</p>' >"$top/long/a.htm"
  printf '<p>lost</p>' >"$top/long/$(printf 'n%.0s' $(seq 76)).htm"
  printf '<p>after</p>' >"$top/long/zz.htm"
  # untag skips a page written after its run started.
  find "$top" -type f -exec touch -d '2001-01-01 00:00:00' {} +
}

# --- All folders, several at a time ------------------------------------------

make_tree tree
status=0
bash "$recipe" -P 8 -u "$untag" tree >out.txt 2>err.txt || status=$?
check "exit status 1 when a folder failed" [ "$status" -eq 1 ]

all_converted() {  # top folder
  local f p
  for f in $(seq -w 1 30); do
    for p in 1 2 3 4; do
      [ "$(cat "$1/d$f/p$p.txt")" = "page $p of folder $f" ] || return 1
    done
  done
  [ "$(cat "$1/d01/sub/deep.txt")" = deep ]
}
check "every page of every folder converted" all_converted tree

# Each folder's block: its header, then exactly its own lines.
blocks_together() {
  local f expected
  for f in $(seq -w 1 30); do
    expected="== tree/d$f"$'\n'
    for p in 1 2 3 4; do expected+="working..."$'\n'"Created ascii file p$p.txt"$'\n'; done
    grep -A 8 -x "== tree/d$f" out.txt | head -n 9 >block.txt
    [ "$(cat block.txt)"$'\n' = "$expected" ] || { echo "block of d$f:"; cat block.txt; return 1; }
  done
}
check "each folder's console lines kept together" blocks_together

check "the folders without pages passed over" \
  [ -z "$(grep -x -e '== tree' -e '== tree/none' out.txt err.txt)" ]

long_name=$(printf 'n%.0s' $(seq 76)).htm
expected_err="untag-tree: the runs failed in these folders:
tree/long (exit status 1)
  Invalid filespec $long_name
    the path is longer than 79 characters"
check "the folder with the long name listed with its message" [ "$(cat err.txt)" = "$expected_err" ]
check "the long name's folder converted up to it" [ "$(cat tree/long/a.txt)" = kept ]
check "the long name ends that folder's run" [ ! -e tree/long/zz.txt ]
check "the count of folders and pages" \
  [ "$(tail -n 1 out.txt)" = "untag-tree: 34 folders: 31 converted, 1 failed, 2 without pages; 122 pages converted" ]

# --- Options go to every run; a tree without failures ends with status 0 ------

mkdir -p clean/x clean/y
printf '<table><tr><td>a</td><td>b</td></tr></table>' >clean/x/t.htm
printf '<table><tr><td>c</td></tr></table>' >clean/y/t.htm
find clean -type f -exec touch -d '2001-01-01 00:00:00' {} +
status=0
bash "$recipe" -u "$untag" clean '*.htm' /del=, >clean.out 2>clean.err || status=$?
check "exit status 0 when every folder converted" [ "$status" -eq 0 ]
check "nothing on the error stream" [ ! -s clean.err ]
printf 'a,b,\r\n' >x.expected
printf 'c,\r\n' >y.expected
check "the options reach every run" bash -c 'cmp x.expected clean/x/t.txt && cmp y.expected clean/y/t.txt' 

# --- Shares: 1/3, 2/3 and 3/3 convert the tree between them, each folder once --

make_tree shared
rm -rf shared/long
for i in 1 2 3; do
  bash "$recipe" -P 2 -s "$i/3" -u "$untag" shared >"share$i.txt"
done
check "the shares convert every page" all_converted shared
shares_once() {
  cat share1.txt share2.txt share3.txt | grep '^== ' | sort >headers.txt
  [ "$(wc -l <headers.txt)" -eq 31 ] && [ -z "$(uniq -d headers.txt)" ]
}
check "each folder in one share only" shares_once

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "untag-tree: all checks passed"
