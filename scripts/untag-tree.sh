#!/usr/bin/env bash
# untag-tree: converts the pages of a whole tree with every core, one untag
# run inside each folder that holds pages, as many folders at a time as
# there are cores.
#
#   untag-tree [-P jobs] [-s I/N] [-o OUT] [-u untag] [-v] TREE [FILESPEC...] [OPTION...]
#
#   -P jobs   folders converted at once (default: the cores this process
#             may run on)
#   -s I/N    convert only share I of N (1 <= I <= N): N machines or batch
#             tasks given 1/N to N/N convert the tree between them, each
#             folder once; the shares hold about equal bytes of pages
#   -o OUT    each folder's text files into the same folder under OUT (made
#             as needed) instead of beside the pages; OUT inside TREE is
#             left out of the walk
#   -u untag  the program (default: the untag beside this command, else the
#             one on the PATH, else the build/release/untag of this clone)
#   -v        untag's own lines (a line per page) under a line "== FOLDER"
#   -h        this text
#   FILESPEC  what untag searches for in each folder, a name or a DOS
#             wildcard without a path (default: *.htm and *.html)
#   OPTION    untag options for every run, such as --clean, /len=72 or --lf
#
# Each folder converted gives one line with its count of pages; a folder
# whose run fails also gives untag's messages, and is listed again at the
# end on the error stream, as is a folder that cannot be listed.  The last
# line counts the folders and pages.  Exit status: 0 when every folder
# converted, 1 when any failed, 2 for a usage error.
set -euo pipefail

usage() {
  sed -n '2,/^set /{/^set /d; s/^# \{0,1\}//; p}' "$0"
}

fail_usage() {
  echo "untag-tree: $*" >&2
  echo "untag-tree: -h shows the options" >&2
  exit 2
}

[ "${1:-}" != --help ] || { usage; exit 0; }
jobs=$(nproc)
share=1/1
out=""
untag=""
verbose=0
while getopts ':P:s:o:u:vh' flag; do
  case "$flag" in
  P) jobs=$OPTARG ;;
  s) share=$OPTARG ;;
  o) out=$OPTARG ;;
  u) untag=$OPTARG ;;
  v) verbose=1 ;;
  h) usage; exit 0 ;;
  :) fail_usage "-$OPTARG needs a value" ;;
  *) fail_usage "no option -$OPTARG" ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || fail_usage "no tree given"
tree=$1
shift

# After the tree, as on untag's own command line: an argument that begins
# with '-' or '/' is an option for every run, any other a file
# specification.
filespecs=()
options=()
for arg in "$@"; do
  case "$arg" in
  -) fail_usage "'-' (standard input) names no page of a folder" ;;
  --out | --out=* | -[oO]* | /[oO]*)
    fail_usage "'$arg': give the output folder as -o OUT before the tree" ;;
  -P | -s | -v | -h) fail_usage "'$arg' after the tree would go to untag: untag-tree's options come before the tree" ;;
  /*)
    first=${arg#/}
    first=${first%%/*}
    [ -z "$first" ] || [ ! -d "/$first" ] ||
      fail_usage "'$arg': a file specification names pages of each folder, without a path"
    options+=("$arg")
    ;;
  -*) options+=("$arg") ;;
  *) filespecs+=("$arg") ;;
  esac
done
[ ${#filespecs[@]} -gt 0 ] || filespecs=('*.htm' '*.html')
for filespec in "${filespecs[@]}"; do
  case "$filespec" in
  */* | *\\* | ?:*) fail_usage "'$filespec': a file specification names pages of each folder, without a path" ;;
  esac
  # untag refuses a file specification of more than 79 characters in every
  # folder alike.
  [ ${#filespec} -le 79 ] || fail_usage "the file specification '$filespec' is longer than 79 characters"
done

[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || fail_usage "-P needs a number of jobs, not '$jobs'"
if ! [[ "$share" =~ ^([1-9][0-9]*)/([1-9][0-9]*)$ ]] || [ "${BASH_REMATCH[1]}" -gt "${BASH_REMATCH[2]}" ]; then
  fail_usage "-s needs I/N with 1 <= I <= N, not '$share'"
fi
share_index=$((BASH_REMATCH[1] - 1))
share_count=${BASH_REMATCH[2]}
[ -d "$tree" ] || fail_usage "no folder $tree"
while [[ "$tree" == */ && "$tree" != / ]]; do tree=${tree%/}; done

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
untag=$(realpath "$untag")

if [ -n "$out" ]; then
  mkdir -p -- "$out" || fail_usage "cannot make the output folder $out"
  out=$(realpath "$out")
fi

scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/untag-tree.XXXXXX")")
trap 'rm -rf "$scratch"' EXIT
export UNTAG_TREE_SCRATCH=$scratch UNTAG_TREE_ROOT=$tree UNTAG_TREE_OUT=$out UNTAG_TREE_VERBOSE=$verbose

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

# One walk: every folder, and the size and folder of every file that
# matches.  The name tests come first, so that find looks at no other file
# (neither the text files other runs are writing nor their temporary
# files, whose names begin with '.').
LC_ALL=C find -H "$tree" "${prune[@]}" \
  \( -type d -printf 'd\t%p\0' \) -o \
  \( ! -name '.*' ! -name '*.txt' \( "${name_tests[@]:1}" \) -xtype f -printf 'f%s\t%h\0' \) \
  >"$scratch/walk" 2>"$scratch/walk-errors" || true
# A file that another run removes while the walk reads its folder is no
# failure; any other message is a folder that cannot be read.
grep -v ': No such file or directory$' "$scratch/walk-errors" | sed 's/^find: //' >"$scratch/unlisted" || true

declare -A bytes
folders_in_tree=0
while IFS= read -r -d '' entry; do
  if [[ "$entry" == d$'\t'* ]]; then
    folders_in_tree=$((folders_in_tree + 1))
  else
    size=${entry%%$'\t'*}
    folder=${entry#*$'\t'}
    bytes[$folder]=$((${bytes[$folder]:-0} + ${size#f}))
  fi
done <"$scratch/walk"

# The share: the folders with pages, largest first (by the bytes of their
# pages, then by name), each given to the share that holds the fewest bytes
# so far.  Every task computes the same split from the same walk, and its
# folders start largest first, so that a large folder is not the last to
# start.
declare -a load
for ((i = 0; i < share_count; i++)); do load[i]=0; done
folders_with_pages=${#bytes[@]}
for folder in "${!bytes[@]}"; do
  printf '%s\t%s\0' "${bytes[$folder]}" "$folder"
done | LC_ALL=C sort -z -t $'\t' -k1,1nr -k2 >"$scratch/weighed"
while IFS= read -r -d '' entry; do
  size=${entry%%$'\t'*}
  least=0
  for ((i = 1; i < share_count; i++)); do
    [ "${load[i]}" -ge "${load[least]}" ] || least=$i
  done
  load[least]=$((load[least] + size))
  [ "$least" -ne "$share_index" ] || printf '%s\0' "${entry#*$'\t'}"
done <"$scratch/weighed" >"$scratch/folders"

touch "$scratch/outcomes" "$scratch/failures"

# shellcheck disable=SC2317  # runs under xargs
# Runs untag in one folder (the last argument) and prints its line, or its
# block with -v; records the outcome in the scratch folder.  Runs under
# xargs, in a shell of its own, once for every folder with pages: it starts
# no process but untag, flock and, with -o, mkdir.
convert_folder() {
  local folder=${!#} log=$UNTAG_TREE_SCRATCH/$BASHPID.log status=0 pages=0 line next i
  local run=("${@:1:$#-1}") lines shown=() messages=() relative into
  if [ -n "$UNTAG_TREE_OUT" ]; then
    relative=${folder#"$UNTAG_TREE_ROOT"}
    into=$UNTAG_TREE_OUT${relative:+/${relative#/}}
    run+=("--out=$into")
  fi
  if [ -n "$UNTAG_TREE_OUT" ] && ! mkdir -p -- "$into" 2>"$log"; then
    status=1
  elif cd "$folder" 2>"$log"; then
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
    shown+=("${lines[i]}")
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

xargs -0 -r -n 1 -P "$jobs" bash -c 'convert_folder "$@"' untag-tree "$untag" "${filespecs[@]}" "${options[@]}" \
  <"$scratch/folders"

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
