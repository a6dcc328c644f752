#!/usr/bin/env bash
# The formatting and clang-tidy check of CI.
#
#   scripts/ci-lint.sh          check: clang-format on src/, include/, tests/
#                               and fuzz/, clang-tidy on every src/**/*.cpp
#   scripts/ci-lint.sh --fix    format those files in place, then check
#
# The style is .clang-format, the checks .clang-tidy; clang-tidy reads the
# compile commands of the release build (configured here when missing) and,
# for the Windows host's files, those of the windows preset with the
# mingw-w64 compiler's own headers.  Every finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ci-lib.sh

# Written by the generators of scripts/ and checked by check-generated.sh.
generated=(src/text/generated/ascii_tables.cpp src/encoding/generated/encoding_tables.cpp)

bash scripts/install-deps.sh clang-format clang-tidy || echo "(could not install clang-format and clang-tidy)"
command -v clang-format >/dev/null || { missing "clang-format is not installed"; exit 0; }
command -v clang-tidy >/dev/null || { missing "clang-tidy is not installed"; exit 0; }

formatted_files() {
  local skipped=()
  for file in "${generated[@]}"; do
    skipped+=(! -path "$file")
  done
  find src include tests fuzz \( -name '*.cpp' -o -name '*.h' \) "${skipped[@]}" -print0 | sort -z
}

if [ "${1:-}" = --fix ]; then
  formatted_files | xargs -0 -P "$jobs" -n 8 clang-format -i
fi

echo "== clang-format: src/ include/ tests/ fuzz/"
# shellcheck disable=SC2016
mapfile -t unformatted < <(formatted_files |
  xargs -0 -P "$jobs" -n 1 sh -c 'clang-format --dry-run --Werror "$1" 2>/dev/null || echo "$1"' sh | sort)
if [ ${#unformatted[@]} -gt 0 ]; then
  for file in "${unformatted[@]}"; do
    clang-format "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - | head -n 40 || true
  done
  echo "not formatted as .clang-format says (bash scripts/ci-lint.sh --fix formats them): ${unformatted[*]}" >&2
  exit 1
fi
echo "formatted as .clang-format says"

# files_in DATABASE: the src/ files a compile_commands.json compiles.
files_in() {
  python3 - "$1" <<'EOF'
import json, os, sys
top = os.getcwd() + "/src/"
names = {entry["file"] for entry in json.load(open(sys.argv[1]))}
print("\n".join(sorted(name for name in names if name.startswith(top))))
EOF
}

# tidy DATABASE_FOLDER [EXTRA_ARGUMENT...] < FILES: clang-tidy on each file,
# in parallel; shows the findings of each file that has any, and fails then.
tidy() {
  local database=$1 logs failed
  shift
  logs=$(mktemp -d)
  # shellcheck disable=SC2016
  xargs -P "$jobs" -I{} sh -c '
    logs=$0 database=$1 file=$2
    shift 2
    clang-tidy -p "$database" --quiet "$@" "$file" >"$logs/$(echo "$file" | tr / _)" 2>&1 || echo "$file"
  ' "$logs" "$database" {} "${@/#/--extra-arg=}" >"$logs/failed" || true
  mapfile -t failed < <(sort "$logs/failed")
  for file in "${failed[@]}"; do
    grep -v ' generated\.$' "$logs/$(echo "$file" | tr / _)" || true
  done
  rm -rf "$logs"
  if [ ${#failed[@]} -gt 0 ]; then
    echo "clang-tidy found something in: ${failed[*]}" >&2
    exit 1
  fi
}

echo "== clang-tidy: src/"
[ -f build/release/compile_commands.json ] || cmake --preset release >/dev/null
lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
files_in build/release/compile_commands.json >"$lists/linux"
tidy build/release <"$lists/linux"
checked=$(wc -l <"$lists/linux")

# The files only the Windows build compiles.
mingw=x86_64-w64-mingw32-g++
bash scripts/install-deps.sh g++-mingw-w64-x86-64 || echo "(could not install g++-mingw-w64-x86-64)"
if command -v "$mingw" >/dev/null; then
  cmake --preset windows >/dev/null
  files_in build/windows/compile_commands.json |
    grep -vxF -f "$lists/linux" >"$lists/windows" || true
  # clang finds the C headers of Debian's mingw-w64 but not its C++ ones:
  # those are the folders the compiler searches with "c++" in their path.
  includes=(--target=x86_64-w64-mingw32)
  while read -r folder; do
    includes+=("-isystem$folder")
  done < <("$mingw" -xc++ -E -v /dev/null 2>&1 >/dev/null |
    sed -n '/^#include <...> search starts here:/,/^End of search list./p' | sed '1d;$d;s/^ *//' | grep '/c++')
  tidy build/windows "${includes[@]}" <"$lists/windows"
  checked=$((checked + $(wc -l <"$lists/windows")))
else
  missing "the Windows host's files: $mingw (package g++-mingw-w64-x86-64) is not installed"
fi
echo "clang-tidy: $checked files, no findings"
