#!/usr/bin/env bash
# Converts the pages of a whole tree with every core: one untag run inside
# each folder, so that each file specification stays short, and as many
# folders at a time as there are cores.
#
#   bash scripts/untag-tree.sh [-P jobs] [-s I/N] [-u untag] TREE [FILESPEC [OPTION...]]
#
#   -P jobs   folders converted at once (default: the number of cores)
#   -s I/N    convert only share I of N (1 <= I <= N): every N-th folder of
#             the sorted list, starting at the I-th, so that N machines or
#             batch jobs given 1/N to N/N convert the tree between them
#   -u untag  the program (default: untag on the PATH, else the
#             build/release/untag of this clone)
#   FILESPEC  what untag searches for in each folder (default '*.htm*',
#             the .htm and .html pages)
#   OPTION    untag options for every run, such as /len=72 or /url
#
# Each folder's console lines come out together, after a line "== FOLDER".
# A folder in which nothing matches is passed over without a word.  At the
# end a line counts the folders and pages, and every folder whose run failed
# is listed with untag's messages on the error stream; the exit status is 1
# when any folder failed, 0 otherwise.
set -euo pipefail

usage() {
  sed -n '2,/^set /s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

jobs=$(nproc)
share=1/1
untag=""
while getopts 'P:s:u:h' flag; do
  case "$flag" in
  P) jobs=$OPTARG ;;
  s) share=$OPTARG ;;
  u) untag=$OPTARG ;;
  *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || usage
tree=$1
filespec=${2:-*.htm*}
shift $(($# < 2 ? $# : 2))
options=("$@")

[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "untag-tree: -P needs a number of jobs, not '$jobs'" >&2; exit 2; }
[[ "$share" =~ ^([1-9][0-9]*)/([1-9][0-9]*)$ ]] && [ "${BASH_REMATCH[1]}" -le "${BASH_REMATCH[2]}" ] ||
  { echo "untag-tree: -s needs I/N with 1 <= I <= N, not '$share'" >&2; exit 2; }
share_index=$((BASH_REMATCH[1] - 1))
share_count=${BASH_REMATCH[2]}
[ -d "$tree" ] || { echo "untag-tree: no folder $tree" >&2; exit 2; }
while [[ "$tree" == */ && "$tree" != / ]]; do tree=${tree%/}; done
# untag refuses a file specification of more than 79 characters in every
# folder alike, which would look like a tree without pages.
[ ${#filespec} -le 79 ] || { echo "untag-tree: the file specification is longer than 79 characters" >&2; exit 2; }

if [ -z "$untag" ]; then
  untag=$(command -v untag || echo "$(dirname "$0")/../build/release/untag")
fi
[ -x "$untag" ] || { echo "untag-tree: no untag program at $untag (build it, or give -u)" >&2; exit 2; }
# Each run starts inside its folder.
untag=$(realpath "$untag")

scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/untag-tree.XXXXXX")")
trap 'rm -rf "$scratch"' EXIT
export UNTAG_TREE_SCRATCH=$scratch

# Runs untag in one folder (the last argument) and prints its console lines
# as one block; records the outcome in the scratch folder.  Runs under
# xargs, in a shell of its own, once for every folder: it starts no process
# but untag and flock.
convert_folder() {
  local folder=${!#} log=$UNTAG_TREE_SCRATCH/$BASHPID.log status=0 pages=0 verdict line
  local run=("${@:1:$#-1}") lines
  if cd "$folder" 2>"$log"; then
    "${run[@]}" >"$log" 2>&1 </dev/null || status=$?
  else
    status=1
  fi
  mapfile -t lines <"$log"
  # With nothing to convert, untag's whole output is this message and its
  # reason.
  if [ "$status" -eq 1 ] && [ ${#lines[@]} -eq 2 ] && [ "${lines[0]}" = "Invalid filespec ${run[1]}" ] &&
    [ "${lines[1]}" = "  no file or folder matches" ]; then
    echo none >>"$UNTAG_TREE_SCRATCH/outcomes"
    return 0
  fi
  for line in "${lines[@]}"; do
    [[ "$line" != "Created ascii file "* ]] || pages=$((pages + 1))
  done
  verdict=converted
  [ "$status" -eq 0 ] || verdict=failed
  {
    flock 9
    printf '== %s\n' "$folder"
    [ ${#lines[@]} -eq 0 ] || printf '%s\n' "${lines[@]}"
    echo "$verdict $pages" >>"$UNTAG_TREE_SCRATCH/outcomes"
    if [ "$verdict" = failed ]; then
      # The messages: every line but the progress and the warnings.
      printf '%s (exit status %d)\n' "$folder" "$status"
      for line in "${lines[@]}"; do
        line=${line#working...}
        case "$line" in
        "" | "Created ascii file "* | "Exceedingly long line encountered" | "Suspicious line length specified: "*) ;;
        *) printf '  %s\n' "$line" ;;
        esac
      done
    fi >>"$UNTAG_TREE_SCRATCH/failures"
  } 9>>"$UNTAG_TREE_SCRATCH/lock"
}
export -f convert_folder

# The share is taken from the folders in name order, the same list on every
# machine.  Its folders then start largest first (the bytes of the files in
# each), so that a folder of thousands of pages is not the last to start
# and the one still running long after the others have ended.
declare -A bytes
while IFS=$'\t' read -r -d '' size folder; do
  bytes[$folder]=$size
done < <(du -0 -S -b "$tree" 2>/dev/null || true)
index=0
while IFS= read -r -d '' folder; do
  [ $((index % share_count)) -ne "$share_index" ] || printf '%s %s\0' "${bytes[$folder]:-0}" "$folder"
  index=$((index + 1))
done < <(find "$tree" -type d -print0 | LC_ALL=C sort -z) | sort -z -s -k1,1nr | sed -z 's/^[0-9]* //' >"$scratch/folders"
touch "$scratch/outcomes" "$scratch/failures"

xargs -0 -r -n 1 -P "$jobs" bash -c 'convert_folder "$@"' untag-tree "$untag" "$filespec" "${options[@]}" <"$scratch/folders"

awk -v share="$share" '
  { outcome[$1]++; pages += $2 }
  END {
    printf "untag-tree: %d folders%s: %d converted, %d failed, %d without pages; %d pages converted\n",
      NR, (share == "1/1" ? "" : " (share " share ")"),
      outcome["converted"], outcome["failed"], outcome["none"], pages
  }' "$scratch/outcomes"
if [ -s "$scratch/failures" ]; then
  echo "untag-tree: the runs failed in these folders:" >&2
  cat "$scratch/failures" >&2
  exit 1
fi
