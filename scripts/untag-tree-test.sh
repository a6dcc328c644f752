#!/usr/bin/env bash
# Tests untag-tree (scripts/untag-tree.sh) over trees in a temporary folder:
# every folder with pages converted, a line per folder, untag's lines with
# -v, a page whose text file cannot be written reported with a non-zero
# status, untag's options before and after the tree and what reaches each
# run, -o OUT outside and inside the tree, .html.gz left alone, a link as
# the root, a tree without pages, trees named like options and find's
# expressions, long and deep paths, a folder that cannot be listed, shares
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
rm -f opts/*/t.txt
tree_run opts '*.htm' --clean >opts.out 2>opts.err
check "a file specification after the tree, then an option" \
  bash -c "[ -s opts/x/t.txt ] && [ ! -e opts/y/t.txt ] && [ $status -eq 0 ]"
check "--clean reaches the run" grep -q '^a' opts/x/t.txt

# --- Options before the tree go to every run too -----------------------------

rm -f opts/*/t.txt
tree_run --clean opts >before.out 2>before.err
check "--clean before the tree: exit status 0, nothing on the error stream" \
  bash -c "[ $status -eq 0 ] && [ ! -s before.err ] && ! grep -q 'no option' before.out"
check "--clean before the tree reaches the run" grep -q '^a' opts/x/t.txt
rm -f opts/*/t.txt
tree_run /del=, --lf -x opts >before.out 2>before.err
check "DOS forms before the tree reach every run" \
  bash -c "[ $status -eq 0 ] && [ \"\$(cat opts/x/t.txt)\" = 'a,b,' ] && [ \"\$(od -An -c opts/y/t.txt | tr -d ' ')\" = 'c,\n' ]"
rm -f opts/*/t.txt
tree_run -vP1 -- opts '*.htm' >before.out 2>before.err
check "untag-tree's own letters and -- before the tree" \
  bash -c "[ $status -eq 0 ] && grep -qx '== opts/x' before.out && [ -s opts/x/t.txt ] && [ ! -e opts/y/t.txt ]"
rm -f opts/*/t.txt
tree_run -v --quiet opts >before.out 2>before.err
check "--quiet: -v shows no lines of progress, the counts stay" \
  bash -c "[ $status -eq 0 ] && ! grep -q -e working -e Created before.out &&
    [ \"\$(tail -n 1 before.out)\" = 'untag-tree: 3 folders: 2 converted, 0 failed, 1 without pages; 2 pages converted' ]"
mkdir -p dash/sub
printf '<p>dash</p>' >dash/sub/-x.htm
touch -d '2001-01-01 00:00:00' dash/sub/-x.htm
tree_run dash -- -x.htm >before.out 2>before.err
check "a page named -x.htm, after a -- that follows the tree" \
  bash -c "[ $status -eq 0 ] && [ \"\$(cat dash/sub/-x.txt)\" = dash ] && grep -qx 'dash/sub: 1 page' before.out"
tree_run --version >version.out 2>&1
check "--version: the version of the untag it runs" \
  bash -c "[ $status -eq 0 ] && [ \"\$(cat version.out)\" = \"\$('$untag' --version)\" ]"

# What each run is given, through a program that stands for untag.
cat >stub-untag <<'EOF'
#!/usr/bin/env bash
# Records its arguments, one a line, and reports one page converted,
# silently with --quiet as untag does.
printf '%s\n' "$@" >>"$UNTAG_STUB_ARGS"
for arg; do [ "$arg" != --quiet ] || exit 0; done
echo working...
echo "Created ascii file s.txt"
EOF
chmod +x stub-untag
mkdir -p stubtree
printf '<p>s</p>' >stubtree/s.htm
stub_case() {  # the arguments untag must get, one a line, then untag-tree's
  local expected=$1
  shift
  : >stub.args
  status=0
  UNTAG_STUB_ARGS=$work/stub.args bash "$command" -u "$work/stub-untag" "$@" >stub.out 2>stub.err || status=$?
  [ "$status" -eq 0 ] && [ "$(cat stub.args)" = "$expected" ] && [ ! -s stub.err ] &&
    [ "$(tail -n 1 stub.out)" = "untag-tree: 1 folders: 1 converted, 0 failed, 0 without pages; 1 pages converted" ]
}
check "options before the tree, then the default file specifications" \
  stub_case $'--clean\n/len=72\n*.htm\n*.html' --clean /len=72 stubtree
check "options before and after the tree, in their order" \
  stub_case $'--clean\n--lf\n*.htm' --clean stubtree '*.htm' --lf
check "--quiet before the tree never reaches untag; the page counted" \
  stub_case $'--lf\n*.htm\n*.html' --quiet stubtree --lf
check "--quiet after the tree never reaches untag; the page counted" \
  stub_case $'*.htm\n*.html' stubtree --quiet
check "a file specification beginning with '-' after --: behind untag's --" \
  stub_case $'--\n-x.htm\n*.htm' stubtree -- -x.htm '*.htm'
check "-o: the output folder, then the options and file specifications" \
  stub_case "--out=$(realpath -m stubout)"$'\n/url\ns.htm' -o stubout stubtree /url s.htm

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

# --- A tree without pages; trees named like options and find's expressions ---

mkdir -p empty/sub
tree_run empty >empty.out 2>empty.err
check "a tree without pages: status 0, the summary counts no pages" \
  bash -c "[ $status -eq 0 ] && [ ! -s empty.err ] &&
    [ \"\$(cat empty.out)\" = 'untag-tree: 2 folders: 0 converted, 0 failed, 2 without pages; 0 pages converted' ]"
tree_run -s 2/3 -o empty-texts empty >empty.out 2>empty.err
check "a tree without pages, a share of it into -o OUT: status 0" \
  bash -c "[ $status -eq 0 ] && [ ! -s empty.err ] &&
    [ \"\$(cat empty.out)\" = 'untag-tree: share 2/3, 0 of the 0 folders with pages (2 in the tree): 0 converted, 0 failed, 0 without pages; 0 pages converted' ]"

odd_tree() {  # NAME, then untag-tree's arguments: NAME/sub/a.htm converted
  local name=$1 texts
  shift
  texts=$name
  [ "${1:-}" != -o ] || texts=$2
  rm -rf -- "./$name" "./$texts"
  mkdir -p -- "./$name/sub"
  printf '<p>odd</p>' >"./$name/sub/a.htm"
  touch -d '2001-01-01 00:00:00' "./$name/sub/a.htm"
  tree_run "$@" >odd.out 2>odd.err
  [ "$status" -eq 0 ] && [ ! -s odd.err ] && [ "$(cat "./$texts/sub/a.txt")" = odd ] &&
    [ "$(cat odd.out)" = "$name/sub: 1 page"$'\n'"untag-tree: 2 folders: 1 converted, 0 failed, 1 without pages; 1 pages converted" ]
}
for name in -name '(' ')' '!' ',' - -o -print -type; do
  check "a tree named '$name' after --" odd_tree "$name" -- "$name"
  check "a tree named '$name' after --, into -o OUT" odd_tree "$name" -o odd-texts -- "$name"
done
for name in '(' '!' ','; do
  check "a tree named '$name'" odd_tree "$name" "$name"
done

# --- Long and deep paths -----------------------------------------------------

# A tree at an absolute path of 300 characters, with a page whose name has
# 90, into an output folder at a path of 300 characters; a tree of 30
# levels, given by its relative path.
long_path() {  # a path under the work folder of exactly 300 characters
  local path=$work/$1
  while [ ${#path} -lt 250 ]; do path+=/$(printf 'p%.0s' $(seq 40)); done
  path+=/$(printf 'q%.0s' $(seq $((300 - ${#path} - 1))))
  echo "$path"
}
if [ ${#work} -lt 200 ]; then
  long_tree=$(long_path long-tree)
  long_out=$(long_path long-out)
  long_page=$(printf 'n%.0s' $(seq 86)).htm
  mkdir -p "$long_tree"
  printf '<p>short</p>' >"$long_tree/a.htm"
  printf '<p>long</p>' >"$long_tree/$long_page"
  touch -d '2001-01-01 00:00:00' "$long_tree/a.htm" "$long_tree/$long_page"
  tree_run -o "$long_out" "$long_tree" >long.out 2>long.err
  check "a tree at a path of 300 characters: both pages into -o OUT of 300" \
    bash -c "[ $status -eq 0 ] && [ ${#long_tree} -eq 300 ] && [ ${#long_out} -eq 300 ] &&
      [ \"\$(cat '$long_out/a.txt')\" = short ] && [ \"\$(cat '$long_out/${long_page%.htm}.txt')\" = long ] &&
      grep -qx '$long_tree: 2 pages' long.out"
  tree_run "$long_tree" "$long_page" >long.out 2>long.err
  check "a file specification of 90 characters" \
    bash -c "[ $status -eq 0 ] && [ ! -s long.err ] && [ \"\$(cat '$long_tree/${long_page%.htm}.txt')\" = long ] &&
      [ ! -e '$long_tree/a.txt' ]"
else
  echo "skipped: paths of 300 characters (the work folder's own path is too long)"
fi
deep=deep
for level in $(seq -w 1 30); do deep+=/l$level; done
mkdir -p "$deep"
printf '<p>top</p>' >deep/top.htm
printf '<p>bottom</p>' >"$deep/bottom.html"
touch -d '2001-01-01 00:00:00' deep/top.htm "$deep/bottom.html"
tree_run -o deep-texts deep >deep.out 2>deep.err
check "a tree of 30 levels into -o OUT" \
  bash -c "[ $status -eq 0 ] && [ \"\$(cat deep-texts/top.txt)\" = top ] &&
    [ \"\$(cat 'deep-texts/${deep#deep/}/bottom.txt')\" = bottom ] && grep -qx '$deep: 1 page' deep.out"
tree_run deep >deep.out 2>deep.err
check "a tree of 30 levels, the texts beside the pages" \
  bash -c "[ $status -eq 0 ] && [ \"\$(cat '$deep/bottom.txt')\" = bottom ]"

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

# A million shares: the first 13 take a folder each, largest first.
find bytes -name '*.txt' -delete
share_of() {  # I/N, then the folders the share must convert, one a line
  tree_run -s "$1" bytes >million.out 2>million.err
  [ "$status" -eq 0 ] && [ "$(grep -v '^untag-tree: ' million.out | sed 's/: 1 page$//')" = "$2" ]
}
check "share 1 of 1000000: the largest folder" share_of 1/1000000 bytes/big
check "share 13 of 1000000: the last folder" share_of 13/1000000 bytes/s9
check "share 14 of 1000000: no folder" share_of 14/1000000 ""
check "share 1000000 of 1000000: no folder, the count says so" \
  bash -c "[ \"\$(bash '$command' -u '$untag' -s 1000000/1000000 bytes)\" = 'untag-tree: share 1000000/1000000, 0 of the 13 folders with pages (14 in the tree): 0 converted, 0 failed, 0 without pages; 0 pages converted' ]"

# --- Usage --------------------------------------------------------------------

tree_run -h >help.txt 2>&1
check "-h: the options, exit status 0" bash -c "[ $status -eq 0 ] && grep -q -- '-o OUT' help.txt"
usage_error() {  # arguments: exit status 2 and a message naming the fault
  local pattern=$1
  shift
  tree_run "$@" >usage.out 2>usage.err
  [ "$status" -eq 2 ] && grep -q -- "$pattern" usage.err && [ ! -s usage.out ]
}
check "an unknown option" usage_error "no option -x" -vx tree
check "no tree" usage_error "no tree given"
check "a tree that is not a folder" usage_error "no folder nowhere" nowhere
check "standard input as the file specification" usage_error "standard input" tree -
check "untag's output folder after the tree" usage_error "give the output folder as -o OUT" tree --out=x
check "a file specification with a path" usage_error "without a path" tree 'sub/*.htm'
check "an option of untag-tree after the tree" usage_error "options come before the tree" tree -P 4
check "a share out of range" usage_error "-s needs I/N" -s 4/3 tree

# Each row: the message, then untag-tree's arguments (none with a space).
# Each ends at once: a hang ends the row after a minute.
usage_rows=$(cat <<'EOF'
-P needs a value|-P
-u needs a value|-P 2 -u
-P needs a number of jobs from 1 to 1000000|-P 0 tree
-P needs a number of jobs from 1 to 1000000|-P 1000001 tree
-P needs a number of jobs from 1 to 1000000|-P 99999999999999999999 tree
-s needs I/N|-s 1/99999999999999999999 tree
-s needs I/N|-s 99999999999999999999/99999999999999999999 tree
-s needs I/N|-s 1/1000001 tree
-s needs I/N|-s 0/3 tree
-s needs I/N|-s 1/0 tree
-s needs I/N|-s -1/3 tree
-s needs I/N|-s 1.5/3 tree
-s needs I/N|-s 1/3/3 tree
-s needs I/N|-s 3 tree
-s needs I/N|-s x/y tree
-s needs I/N|-s /3 tree
the output folder is the tree tree itself|-o tree tree
the output folder is the tree tree itself|-o ./tree/ tree
the output folder is the tree tree itself|-o tree-link tree
the output folder holds the tree tree|-o . tree
the output folder holds the tree tree|-o / tree
the output folder holds the tree tree/d01|-o tree tree/d01
the output folder holds the tree tree/d01/sub|-o tree-link tree/d01/sub
give the output folder as -o OUT|--out=x tree
give the output folder as -o OUT|/out=x tree
give the output folder as -o OUT|-out=x tree
-u names the untag program|-url tree
standard input|- tree
standard input|--records tree
standard input|tree --records
no tree given|--clean /len=72
no tree given|-v --
the root holds no folder no-such-folder|/no-such-folder/docs
a tree of that name follows --|-name
no folder -nowhere|-- -nowhere
no folder nowhere|nowhere --clean
EOF
)
ln -s tree tree-link
usage_table() {
  local pattern args failed=0
  while IFS='|' read -r pattern args; do
    read -ra args <<<"$args"
    status=0
    timeout 60 bash "$command" -u "$untag" "${args[@]}" >usage.out 2>usage.err </dev/null || status=$?
    if ! { [ "$status" -eq 2 ] && grep -qF -- "$pattern" usage.err && [ ! -s usage.out ]; }; then
      echo "  row '${args[*]}': status $status, $(head -n 1 usage.err)"
      failed=1
    fi
  done <<<"$usage_rows"
  [ "$failed" -eq 0 ]
}
check "the usage errors of the table: status 2, each with its message, at once" usage_table

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "untag-tree: all checks passed"
