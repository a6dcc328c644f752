#!/usr/bin/env bash
# Tests untag-tree (scripts/untag-tree.sh) over trees in a temporary folder:
# every folder with pages converted, a line per folder, untag's lines with
# -v, a page whose text file cannot be written reported with a non-zero status,
# options after the tree, -o OUT outside and inside the tree, .html.gz
# left alone, a link as the root, a folder that cannot be listed, shares
# that convert every page once, and the usage errors.
#
#   bash scripts/untag-tree-test.sh UNTAG
set -euo pipefail
untag=$(realpath "$1")
command=$(realpath "$(dirname "$0")/untag-tree.sh")
work=$(mktemp -d "${TMPDIR:-/tmp}/untag-tree-test.XXXXXX")
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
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

tree_run() {  # untag-tree with this untag; the status in $status
  status=0
  bash "$command" -u "$untag" "$@" || status=$?
}

# 30 folders of 4 pages each, one folder below them, one without pages, a
# compressed page, and a folder whose second page has a folder in the place
# of its text file.
long_name=m.htm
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
  printf 'gzip' >"$top/d01/sub/old.html.gz"
  mkdir -p "$top/none"
  printf 'not a page' >"$top/none/notes.txt"
  mkdir -p "$top/long"
  printf '<p>kept</p>' >"$top/long/a.htm"
  printf '<p>lost</p>' >"$top/long/$long_name"
  mkdir -p "$top/long/${long_name%.htm}.txt"
  printf '<p>after</p>' >"$top/long/zz.htm"
  # untag skips a page written after its run started.
  find "$top" -type f -exec touch -d '2001-01-01 00:00:00' {} +
}

all_converted() {  # top folder of the pages, top folder of the texts
  local f p texts=${2:-$1}
  for f in $(seq -w 1 30); do
    for p in 1 2 3 4; do
      [ "$(cat "$texts/d$f/p$p.txt")" = "page $p of folder $f" ] || return 1
    done
  done
  [ "$(cat "$texts/d01/sub/deep.txt")" = deep ]
}

# --- All folders, several at a time ------------------------------------------

make_tree tree
tree_run -P 8 tree >out.txt 2>err.txt
check "exit status 1 when a folder failed" [ "$status" -eq 1 ]
check "every page of every folder converted" all_converted tree
check ".html.gz left alone" bash -c "[ -z \"\$(find tree -name 'old*.txt')\" ]"

folder_lines() {
  local f expected
  expected=$(for f in $(seq -w 1 30); do echo "tree/d$f: 4 pages"; done
    echo "tree/d01/sub: 1 page"
    echo "tree/long: 1 page, then failed (exit status 1)"
    echo "  Can't open output file ${long_name%.htm}.txt"
    echo "    a folder has this name")
  [ "$(grep -v '^untag-tree: ' out.txt | LC_ALL=C sort)" = "$(LC_ALL=C sort <<<"$expected")" ]
}
check "a line per folder with pages, the failure's messages under its line" folder_lines
expected_err="untag-tree: the runs failed in these folders:
tree/long (exit status 1)
  Can't open output file ${long_name%.htm}.txt
    a folder has this name"
check "the failed folder listed at the end with its messages" [ "$(cat err.txt)" = "$expected_err" ]
check "the long name's folder converted up to it" [ "$(cat tree/long/a.txt)" = kept ]
check "the long name ends that folder's run" [ ! -e tree/long/zz.txt ]
check "the count of folders and pages" \
  [ "$(tail -n 1 out.txt)" = "untag-tree: 35 folders: 31 converted, 1 failed, 3 without pages; 122 pages converted" ]

# -v: untag's own lines in a block per folder, without the default
# file specification that matches nothing there.
make_tree verbose
rm -rf verbose/long
tree_run -v -P 4 verbose >verbose.txt 2>&1
blocks_together() {
  local f p expected
  for f in $(seq -w 1 30); do
    expected="== verbose/d$f"$'\n'
    for p in 1 2 3 4; do expected+="working..."$'\n'"Created ascii file p$p.txt"$'\n'; done
    expected+="verbose/d$f: 4 pages"
    [ "$(grep -A 9 -x "== verbose/d$f" verbose.txt)" = "$expected" ] || return 1
  done
}
check "-v: each folder's lines of untag kept together" blocks_together
check "-v: exit status 0" [ "$status" -eq 0 ]

# --- Options after the tree go to every run -----------------------------------

mkdir -p opts/x opts/y
printf '<table><tr><td>a</td><td>b</td></tr></table>' >opts/x/t.htm
printf '<table><tr><td>c</td></tr></table>' >opts/y/t.html
find opts -type f -exec touch -d '2001-01-01 00:00:00' {} +
tree_run opts /del=, --lf >opts.out 2>opts.err
check "options after the tree: exit status 0" [ "$status" -eq 0 ]
check "options after the tree: nothing on the error stream" [ ! -s opts.err ]
check "options after the tree reach every run" \
  bash -c "[ \"\$(cat opts/x/t.txt)\" = 'a,b,' ] && [ \"\$(od -An -c opts/y/t.txt | tr -d ' ')\" = 'c,\n' ]"
rm opts/*/t.txt
tree_run opts '*.htm' --clean >opts.out 2>opts.err
check "a file specification after the tree, then an option" \
  bash -c "[ -s opts/x/t.txt ] && [ ! -e opts/y/t.txt ] && [ $status -eq 0 ]"
check "--clean reaches the run" grep -q '^a' opts/x/t.txt

# --- -o OUT, outside and inside the tree -------------------------------------

make_tree pages
rm -rf pages/long
tree_run -o texts pages >o.out 2>o.err
check "-o OUT outside: exit status 0" [ "$status" -eq 0 ]
check "-o OUT outside: every text under OUT" all_converted pages texts
check "-o OUT outside: no text beside the pages" [ -z "$(find pages -name '*.txt' ! -path pages/none/notes.txt)" ]
tree_run -o pages/texts pages >o.out 2>o.err
check "-o OUT inside: every text under OUT" all_converted pages pages/texts
check "-o OUT inside: OUT left out of the walk" \
  bash -c "! grep -q '^pages/texts' o.out && [ \"\$(tail -n 1 o.out)\" = 'untag-tree: 33 folders: 31 converted, 0 failed, 2 without pages; 121 pages converted' ]"

# --- A link as the root; a folder that cannot be listed ----------------------

make_tree real
rm -rf real/long
ln -s real linked
tree_run linked >link.out 2>link.err
check "a link as the root: followed" all_converted real
check "a link as the root: exit status 0" [ "$status" -eq 0 ]

# As an unprivileged user, where there is one to be (root reads any folder).
as_user=()
if [ "$(id -u)" -ne 0 ]; then
  as_user=(env)
elif command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
if [ ${#as_user[@]} -gt 0 ] && "${as_user[@]}" test -x "$untag" && "${as_user[@]}" test -r "$command"; then
  make_tree locked
  rm -rf locked/long
  mkdir -p locked/closed/inner
  printf '<p>x</p>' >locked/closed/inner/x.htm
  chmod -R a+rwX locked
  chmod 0 locked/closed
  status=0
  "${as_user[@]}" bash "$command" -u "$untag" locked >locked.out 2>locked.err || status=$?
  check "a folder that cannot be listed: exit status 1" [ "$status" -eq 1 ]
  check "a folder that cannot be listed: named on the error stream" grep -q "locked/closed': Permission denied" locked.err
  check "a folder that cannot be listed: the others converted" all_converted locked
  chmod 755 locked/closed
else
  echo "skipped: a folder that cannot be listed (no unprivileged user to run as)"
fi

# --- Shares: N tasks convert every page once ---------------------------------

for n in 1 3 8; do
  rm -rf shared
  make_tree shared
  rm -rf shared/long
  : >"shares$n.txt"
  for ((i = 1; i <= n; i++)); do
    bash "$command" -P 2 -s "$i/$n" -u "$untag" shared >>"shares$n.txt"
  done
  shares_once() {
    grep -v '^untag-tree: ' "shares$n.txt" | sort >headers.txt
    [ "$(wc -l <headers.txt)" -eq 31 ] && [ -z "$(uniq -d headers.txt)" ] &&
      [ "$(sed -n 's/.*; \([0-9]*\) pages converted$/\1/p' "shares$n.txt" | awk '{ n += $1 } END { print n }')" -eq 121 ]
  }
  check "$n shares: every page converted" all_converted shared
  check "$n shares: each folder in one share, each page once" shares_once
done

# The shares hold about equal bytes of pages: one large folder alone, the
# small ones shared among the others.
mkdir -p bytes/big
head -c 200000 /dev/zero | tr '\0' x >bytes/big/a.htm
for f in $(seq 1 12); do
  mkdir -p "bytes/s$f"
  head -c 20000 /dev/zero | tr '\0' y >"bytes/s$f/a.htm"
done
find bytes -type f -exec touch -d '2001-01-01 00:00:00' {} +
for i in 1 2 3; do
  bash "$command" -s "$i/3" -u "$untag" bytes >"bytes$i.txt"
done
check "shares by bytes: the large folder alone in its share" \
  bash -c "grep -h -v '^untag-tree' bytes1.txt | tr '\n' ' ' | grep -qx 'bytes/big: 1 page '"
check "shares by bytes: the small folders shared six and six" \
  bash -c "[ \$(grep -c '^bytes/s' bytes2.txt) -eq 6 ] && [ \$(grep -c '^bytes/s' bytes3.txt) -eq 6 ]"

# --- Usage --------------------------------------------------------------------

tree_run -h >help.txt 2>&1
check "-h: the options, exit status 0" bash -c "[ $status -eq 0 ] && grep -q -- '-o OUT' help.txt"
usage_error() {  # arguments: exit status 2 and a message naming the fault
  local pattern=$1
  shift
  tree_run "$@" >usage.out 2>usage.err
  [ "$status" -eq 2 ] && grep -q -- "$pattern" usage.err && [ ! -s usage.out ]
}
check "an unknown option" usage_error "no option -x" -x tree
check "no tree" usage_error "no tree given"
check "a tree that is not a folder" usage_error "no folder nowhere" nowhere
check "standard input as the file specification" usage_error "standard input" tree -
check "untag's output folder after the tree" usage_error "give the output folder as -o OUT" tree --out=x
check "a file specification with a path" usage_error "without a path" tree 'sub/*.htm'
check "an option of untag-tree after the tree" usage_error "options come before the tree" tree -P 4
check "a share out of range" usage_error "-s needs I/N" -s 4/3 tree

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "untag-tree: all checks passed"
