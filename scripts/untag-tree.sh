#!/usr/bin/env bash
# untag-tree: converts the pages of a whole tree with every core, one untag
# run inside each folder that holds pages, as many folders at a time as
# there are cores.
#
#   untag-tree [-P jobs] [-s I/N] [-o OUT] [-u untag] [-v] [OPTION...] [--]
#              TREE [FILESPEC...] [OPTION...] [-- FILESPEC...]
#
#   -P jobs   folders converted at once, 1 to 1000000 (default: the cores
#             this process may run on)
#   -s I/N    convert only share I of N (1 <= I <= N <= 1000000): N machines
#             or batch tasks given 1/N to N/N convert the tree between them,
#             each folder once; the shares hold about equal bytes of pages
#   -o OUT    each folder's text files into the same folder under OUT (made
#             as needed) instead of beside the pages; OUT inside TREE is
#             left out of the walk; OUT may be neither TREE nor a folder
#             that holds it
#   -u untag  the program (default: the untag beside this command, else the
#             one on the PATH, else the build/release/untag of this clone)
#   -v        untag's own lines (a line per page) under a line "== FOLDER"
#   -h, --help  this text
#   --version   the version of the untag program it runs
#   --        ends the options: the next argument is the tree, whatever
#             its name
#   TREE      the folder to convert; a name beginning with '-' follows --,
#             and one beginning with '/' is the tree when its first name is
#             a folder of the root (/usr/share/doc), else an option of untag
#   FILESPEC  what untag searches for in each folder, a name or a DOS
#             wildcard without a path (default: *.htm and *.html); after a
#             -- that follows the tree, every argument is one
#   OPTION    untag options for every run, such as --clean, /len=72 or --lf,
#             before the tree or after it; before it, a '-' form with one of
#             the letters above is untag-tree's own (give untag's -url as
#             /url or --url); --quiet, never passed on, drops untag's lines
#             of progress from -v
#
# Each folder converted gives one line with its count of pages; a folder
# whose run fails also gives untag's messages, and is listed again at the
# end on the error stream, as is a folder that cannot be listed.  The last
# line counts the folders and pages.  Exit status: 0 when every folder
# converted (a tree without pages included), 1 when any failed, 2 for a
# usage error.
set -euo pipefail

usage() {
  sed -n '2,/^set /{/^set /d; s/^# \{0,1\}//; p}' "$0"
}

fail_usage() {
  echo "untag-tree: $*" >&2
  echo "untag-tree: -h shows the options" >&2
  exit 2
}

# The largest count of jobs or shares: far past any machine or batch
# array, and small enough that no number in the split can overflow.
readonly max_count=1000000

jobs=$(nproc)
share=1/1
out=""
untag=""
verbose=0
quiet=0
version=0
options=()

# is_root_path ARG: ARG, which begins with '/', names a path (its first
# name is a folder of the root) rather than a DOS option of untag.
is_root_path() {
  local first=${1#/}
  first=${first%%/*}
  [ -z "$first" ] || [ -d "/$first" ]
}

# untag_option ARG: ARG, an option of untag, goes to every run.
untag_option() {
  case "$1" in
  -) fail_usage "'-' (standard input) names no page of a folder" ;;
  --records) fail_usage "'--records' reads standard input, no page of a folder" ;;
  --out | --out=* | -[oO]* | /[oO]*)
    fail_usage "'$1': give the output folder as -o OUT" ;;
  # untag-tree counts the pages by untag's lines of progress.
  --quiet) quiet=1 ;;
  *) options+=("$1") ;;
  esac
}

# Before the tree: untag-tree's own options, in getopt's forms (-vP4,
# -P 4), and untag's.
while [ $# -gt 0 ]; do
  arg=$1
  case "$arg" in
  --) shift; break ;;
  -) untag_option "$arg" ;;
  --help) usage; exit 0 ;;
  --version) version=1; shift ;;
  -url | -url=*) fail_usage "'$arg': -u names the untag program; give untag's option as /url or --url" ;;
  -out | -out=*) fail_usage "'$arg': give the output folder as -o OUT" ;;
  -[Psouvh]*)
    shift
    letters=${arg#-}
    while [ -n "$letters" ]; do
      letter=${letters:0:1}
      letters=${letters:1}
      case "$letter" in
      v) verbose=1 ;;
      h) usage; exit 0 ;;
      [Psou])
        if [ -n "$letters" ]; then
          value=$letters
          letters=""
        elif [ $# -gt 0 ]; then
          value=$1
          shift
        else
          fail_usage "-$letter needs a value"
        fi
        case "$letter" in
        P) jobs=$value ;;
        s) share=$value ;;
        o) out=$value ;;
        u) untag=$value ;;
        esac
        ;;
      *) fail_usage "no option -$letter in '$arg'" ;;
      esac
    done
    ;;
  --* | -?*)
    untag_option "$arg"
    [ ! -d "./$arg" ] || dash_folder=$arg
    shift
    ;;
  /*)
    ! is_root_path "$arg" || break
    untag_option "$arg"
    slash_option=$arg
    shift
    ;;
  *) break ;;
  esac
done
if [ "$version" -eq 0 ]; then
  [ $# -ge 1 ] || [ -z "${dash_folder:-}" ] ||
    fail_usage "no tree given ('$dash_folder' was read as an option of untag; a tree of that name follows --)"
  if [ $# -eq 0 ] && [ -n "${slash_option:-}" ]; then
    first=${slash_option#/}
    fail_usage "no tree given ('$slash_option' was read as an option of untag, as the root holds no folder ${first%%/*}; a tree such as that follows --)"
  fi
  [ $# -ge 1 ] || fail_usage "no tree given"
  tree=$1
  shift
fi

# After the tree, as on untag's own command line: an argument that begins
# with '-' or '/' is an option for every run, any other a file
# specification; after --, every argument is a file specification.
filespecs=()
while [ $# -gt 0 ]; do
  arg=$1
  shift
  case "$arg" in
  --) filespecs+=("$@"); break ;;
  -P | -s | -v | -h) fail_usage "'$arg' after the tree would go to untag: untag-tree's options come before the tree" ;;
  /*)
    ! is_root_path "$arg" ||
      fail_usage "'$arg': a file specification names pages of each folder, without a path"
    untag_option "$arg"
    ;;
  -*) untag_option "$arg" ;;
  *) filespecs+=("$arg") ;;
  esac
done
[ ${#filespecs[@]} -gt 0 ] || filespecs=('*.htm' '*.html')
for filespec in "${filespecs[@]}"; do
  case "$filespec" in
  "") fail_usage "an empty file specification" ;;
  */* | *\\* | ?:*) fail_usage "'$filespec': a file specification names pages of each folder, without a path" ;;
  esac
done

# count_value VALUE: VALUE is a whole number from 1 to max_count
# (leading zeros allowed), printed without its leading zeros.
count_value() {
  local digits=$1
  while [[ "$digits" == 0?* ]]; do digits=${digits#0}; done
  [[ "$digits" =~ ^[1-9][0-9]{0,6}$ ]] && [ "$digits" -le "$max_count" ] || return 1
  echo "$digits"
}
count=$(count_value "$jobs") || fail_usage "-P needs a number of jobs from 1 to $max_count, not '$jobs'"
jobs=$count
if ! [[ "$share" == */* ]] || ! share_index=$(count_value "${share%%/*}") ||
  ! share_count=$(count_value "${share#*/}") || [ "$share_index" -gt "$share_count" ]; then
  fail_usage "-s needs I/N, whole numbers with 1 <= I <= N <= $max_count, not '$share'"
fi
share=$share_index/$share_count
share_index=$((share_index - 1))
if [ "$version" -eq 0 ]; then
  [ -d "$tree" ] || fail_usage "no folder $tree"
  while [[ "$tree" == */ && "$tree" != / ]]; do tree=${tree%/}; done
fi

if [ -z "$untag" ]; then
  here=$(dirname "$(realpath "$0")")
  if [ -x "$here/untag" ]; then
    untag=$here/untag
  else
    untag=$(command -v untag || echo "$here/../build/release/untag")
  fi
fi
[ -x "$untag" ] || fail_usage "no untag program at $untag (build it, or give -u)"
# Each run starts inside its folder.
untag=$(realpath -- "$untag")
[ "$version" -eq 0 ] || exec "$untag" --version

if [ -n "$out" ]; then
  # The texts of a tree that lies in OUT would land among its own pages.
  folder=$(realpath -- "$tree")
  while [ -d "$out" ]; do
    if [ "$out" -ef "$folder" ]; then
      [ "$out" -ef "$tree" ] || fail_usage "-o $out: the output folder holds the tree $tree; give one outside the tree, or inside it"
      fail_usage "-o $out: the output folder is the tree $tree itself; give one outside the tree, or inside it"
    fi
    [ "$folder" != / ] || break
    folder=$(dirname -- "$folder")
  done
  mkdir -p -- "$out" || fail_usage "cannot make the output folder $out"
  out=$(realpath -- "$out")
fi

scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/untag-tree.XXXXXX")")
trap 'rm -rf "$scratch"' EXIT
export UNTAG_TREE_SCRATCH=$scratch UNTAG_TREE_ROOT=$tree UNTAG_TREE_OUT=$out UNTAG_TREE_VERBOSE=$verbose UNTAG_TREE_QUIET=$quiet

# The names each file specification matches, as find's -iname patterns: untag
# matches letters without regard to case, takes no hidden name and writes
# every text as .txt (so a .txt file is never a page it converts).  A
# pattern ending in '.*' also matches a name without a dot, and one ending
# in '.' a name without an extension; the patterns may take a little more
# than untag does, never less.
name_tests=()
for filespec in "${filespecs[@]}"; do
  pattern=${filespec//[/\\[}
  pattern=${pattern//]/\\]}
  name_tests+=(-o -iname "$pattern")
  case "$pattern" in
  *.\*) name_tests+=(-o -iname "${pattern%.\*}") ;;
  *.) name_tests+=(-o -iname "${pattern%.}" -o -iname "${pattern%.}.*") ;;
  esac
done
prune=()
[ -z "$out" ] || prune=(-samefile "$out" -prune -o)
# find reads a first argument such as '-name', '(' or '!' as its
# expression: a relative tree goes to it as ./TREE, and each path it prints
# is given back its own spelling.
walk_root=$tree
[[ "$tree" == /* ]] || walk_root=./$tree

# One walk: every folder, and the size and folder of every file that
# matches.  The name tests come first, so that find looks at no other file
# (neither the text files other runs are writing nor their temporary
# files, whose names begin with '.').
LC_ALL=C find -H "$walk_root" "${prune[@]}" \
  \( -type d -printf 'd\t%p\0' \) -o \
  \( ! -name '.*' ! -name '*.txt' \( "${name_tests[@]:1}" \) -xtype f -printf 'f%s\t%h\0' \) \
  >"$scratch/walk" 2>"$scratch/walk-errors" || true
# A file that another run removes while the walk reads its folder is no
# failure; any other message is a folder that cannot be read.
grep -v ': No such file or directory$' "$scratch/walk-errors" | sed 's/^find: //' |
  while IFS= read -r line; do
    [[ "$line" != "'$walk_root"* ]] || line="'$tree${line#"'$walk_root"}"
    printf '%s\n' "$line"
  done >"$scratch/unlisted" || true

declare -A bytes=()
folders_in_tree=0
while IFS= read -r -d '' entry; do
  if [[ "$entry" == d$'\t'* ]]; then
    folders_in_tree=$((folders_in_tree + 1))
  else
    size=${entry%%$'\t'*}
    folder=$tree${entry#*$'\t'"$walk_root"}
    bytes[$folder]=$((${bytes[$folder]:-0} + ${size#f}))
  fi
done <"$scratch/walk"

# The share: the folders with pages, largest first (by the bytes of their
# pages, then by name), each given to the share that holds the fewest bytes
# so far (of two with as few, the lower).  Every task computes the same
# split from the same walk, and its folders start largest first, so that a
# large folder is not the last to start.
#
# The shares given a folder so far are a heap ordered by (bytes, share);
# the shares never given one hold no bytes, and the lowest of them is next.
# The split costs a few steps per folder, however many shares there are.
folders_with_pages=${#bytes[@]}
for folder in "${!bytes[@]}"; do
  printf '%s\t%s\0' "${bytes[$folder]}" "$folder"
done | LC_ALL=C sort -z -t $'\t' -k1,1nr -k2 |
  LC_ALL=C awk -v share="$share_index" -v count="$share_count" '
    function before(a, b) { return load[a] < load[b] || (load[a] == load[b] && a < b) }
    function swap(i, j, kept) { kept = heap[i]; heap[i] = heap[j]; heap[j] = kept }
    BEGIN { RS = "\0"; ORS = "\0"; size = 0; fresh = 0 }
    {
      bytes = $0
      sub(/\t.*/, "", bytes)
      # A share without bytes comes before every share with some, and of
      # those without, one already in the heap is the lower.
      if (fresh < count && (size == 0 || load[heap[0]] > 0)) {
        least = fresh++
        load[least] = bytes + 0
        heap[size] = least
        for (at = size++; at > 0 && before(heap[at], heap[parent = int((at - 1) / 2)]); at = parent)
          swap(at, parent)
      } else {
        least = heap[0]
        load[least] += bytes
        for (at = 0; 2 * at + 1 < size; at = child) {
          child = 2 * at + 1
          if (child + 1 < size && before(heap[child + 1], heap[child]))
            child++
          if (!before(heap[child], heap[at]))
            break
          swap(at, child)
        }
      }
      if (least == share)
        print substr($0, length(bytes) + 2)
    }' >"$scratch/folders"

touch "$scratch/outcomes" "$scratch/failures"

# shellcheck disable=SC2317  # runs under xargs
# Runs untag in one folder (the last argument) and prints its line, or its
# block with -v; records the outcome in the scratch folder.  Runs under
# xargs, in a shell of its own, once for every folder with pages: it starts
# no process but untag, flock and, with -o, mkdir.
convert_folder() {
  local folder=${!#} log=$UNTAG_TREE_SCRATCH/$BASHPID.log status=0 pages=0 line next i
  local run=("${@:1:$#-1}") lines shown=() messages=() relative into place=$folder
  if [ -n "$UNTAG_TREE_OUT" ]; then
    relative=${folder#"$UNTAG_TREE_ROOT"}
    into=$UNTAG_TREE_OUT${relative:+/${relative#/}}
    run=("${run[0]}" "--out=$into" "${run[@]:1}")
  fi
  # cd reads '-' and a name beginning with '-' as its own.
  [[ "$place" == /* ]] || place=./$place
  if [ -n "$UNTAG_TREE_OUT" ] && ! mkdir -p -- "$into" 2>"$log"; then
    status=1
  elif cd "$place" 2>"$log"; then
    "${run[@]}" >"$log" 2>&1 </dev/null || status=$?
  else
    status=1
  fi
  mapfile -t lines <"$log"
  # The messages: every line but the progress, the warnings and a default
  # file specification that matches nothing in this folder.
  for ((i = 0; i < ${#lines[@]}; i++)); do
    line=${lines[i]#working...}
    next=${lines[i + 1]:-}
    if [ "$UNTAG_TREE_QUIET" -eq 0 ]; then
      shown+=("${lines[i]}")
    else
      case "$line" in
      "" | "Created ascii file "*) ;;
      *) shown+=("$line") ;;
      esac
    fi
    case "$line" in
    "") ;;
    "Created ascii file "*) pages=$((pages + 1)) ;;
    "Exceedingly long line encountered" | "Suspicious line length specified: "*) ;;
    "Invalid filespec "*)
      if [ "$next" = "  no file or folder matches" ] && filespec_of_run "${line#Invalid filespec }" "${run[@]}"; then
        i=$((i + 1))
        unset 'shown[-1]'
      else
        messages+=("$line")
      fi
      ;;
    *) messages+=("$line") ;;
    esac
  done
  local verdict=converted noun=pages
  [ "$pages" -ne 1 ] || noun=page
  if [ "$status" -ne 0 ] && { [ "$status" -ne 1 ] || [ ${#messages[@]} -gt 0 ]; }; then
    verdict=failed
  elif [ "$pages" -eq 0 ]; then
    verdict=none
  fi
  {
    flock 9
    if [ "$UNTAG_TREE_VERBOSE" -eq 1 ]; then
      printf '== %s\n' "$folder"
      [ ${#shown[@]} -eq 0 ] || printf '%s\n' "${shown[@]}"
    fi
    case "$verdict" in
    converted) printf '%s: %d %s\n' "$folder" "$pages" "$noun" ;;
    none) [ "$UNTAG_TREE_VERBOSE" -eq 0 ] || printf '%s: no pages\n' "$folder" ;;
    failed)
      printf '%s: %d %s, then failed (exit status %d)\n' "$folder" "$pages" "$noun" "$status"
      [ ${#messages[@]} -eq 0 ] || printf '  %s\n' "${messages[@]}"
      {
        printf '%s (exit status %d)\n' "$folder" "$status"
        [ ${#messages[@]} -eq 0 ] || printf '  %s\n' "${messages[@]}"
      } >>"$UNTAG_TREE_SCRATCH/failures"
      ;;
    esac
    echo "$verdict $pages" >>"$UNTAG_TREE_SCRATCH/outcomes"
  } 9>>"$UNTAG_TREE_SCRATCH/lock"
}

# filespec_of_run FILESPEC UNTAG ARG...: FILESPEC is one of the run's file
# specifications.
# shellcheck disable=SC2317  # runs under xargs
filespec_of_run() {
  local filespec=$1 arg
  shift 2
  for arg in "$@"; do
    [ "$arg" != "$filespec" ] || return 0
  done
  return 1
}
export -f convert_folder filespec_of_run

# untag's options, then its file specifications, after a -- where one
# begins with '-'.
run=("$untag" "${options[@]}")
for filespec in "${filespecs[@]}"; do
  [[ "$filespec" != -* ]] || { run+=(--); break; }
done
run+=("${filespecs[@]}")
xargs -0 -r -n 1 -P "$jobs" bash -c 'convert_folder "$@"' untag-tree "${run[@]}" <"$scratch/folders"

unlisted=$(grep -c '' "$scratch/unlisted" || true)
awk -v share="$share" -v in_tree="$folders_in_tree" -v with_pages="$folders_with_pages" -v unlisted="$unlisted" '
  { outcome[$1]++; pages += $2 }
  END {
    if (share == "1/1")
      printf "untag-tree: %d folders: %d converted, %d failed, %d without pages",
        in_tree, outcome["converted"], outcome["failed"] + unlisted,
        in_tree - outcome["converted"] - outcome["failed"] - unlisted
    else
      printf "untag-tree: share %s, %d of the %d folders with pages (%d in the tree): %d converted, %d failed, %d without pages",
        share, NR, with_pages, in_tree, outcome["converted"], outcome["failed"] + unlisted, outcome["none"]
    printf "; %d pages converted\n", pages
  }' "$scratch/outcomes"
status=0
if [ -s "$scratch/unlisted" ]; then
  echo "untag-tree: these folders cannot be listed; the pages and folders in them are not converted:" >&2
  sed 's/^/  /' "$scratch/unlisted" >&2
  status=1
fi
if [ -s "$scratch/failures" ]; then
  echo "untag-tree: the runs failed in these folders:" >&2
  cat "$scratch/failures" >&2
  status=1
fi
exit "$status"
