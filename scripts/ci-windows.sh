#!/usr/bin/env bash
# The Windows build in CI: cross-compiles untag.exe with mingw-w64 (preset
# windows), converts the example pages with it under wine and compares every
# byte with the Linux build, then runs the end-to-end test program whole
# against untag.exe, in shards at once.  Installs mingw-w64 and wine where it can; when it
# cannot have them, a run under CI=true fails, any other run says so and
# succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ci-lib.sh
top=$PWD

skip() {
  missing "the Windows build: $*"
  exit 0
}

echo "== Windows build (mingw-w64, tested under wine)"
if ! bash scripts/install-deps.sh g++-mingw-w64-x86-64 wine64; then
  echo "(could not install g++-mingw-w64-x86-64 and wine64)"
fi
command -v x86_64-w64-mingw32-g++ >/dev/null || skip "x86_64-w64-mingw32-g++ (package g++-mingw-w64-x86-64) is not installed"
wine=""
for candidate in wine wine64 /usr/lib/wine/wine64; do
  if command -v "$candidate" >/dev/null; then
    wine=$(command -v "$candidate")
    break
  fi
done
[ -n "$wine" ] || skip "wine (package wine64) is not installed"
# Without its preloader (Debian's wine64 has none), wine now and then fails
# to start when address space randomisation has put something where Windows
# keeps its shared user data; wine runs with randomisation off.
run_wine=("$wine")
if setarch "$(uname -m)" -R true 2>/dev/null; then
  run_wine=(setarch "$(uname -m)" -R "$wine")
fi

# --- Builds -----------------------------------------------------------------

bash scripts/install-deps.sh cmake make g++ libgtest-dev
cmake --preset release >/dev/null
cmake --build --preset release --parallel "$jobs"
linux_untag=$top/build/release/untag
e2e_tests=$top/build/release/tests/untag_e2e_tests

cmake --preset windows >/dev/null
cmake --build --preset windows --parallel "$jobs"
windows_untag=$top/build/windows/untag.exe

# --- A private wine prefix, its server kept up for the whole run ------------

scratch=$(mktemp -d /tmp/untag-ci-windows-XXXXXX)
export WINEPREFIX=$scratch/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer
unset DISPLAY
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
finish() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
echo "wine prefix $WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wineserver" -p
if ! "${run_wine[@]}" wineboot -i >"$scratch/wineboot.log" 2>&1; then
  cat "$scratch/wineboot.log"
  skip "wine cannot start here (wineboot failed)"
fi

# --- The example pages, byte for byte ---------------------------------------

# Converts the pages as scripts/setup.sh does, in a copy of examples/, and
# keeps the console output next to them.
convert_examples() {
  local where=$1
  shift
  mkdir -p "$where/examples"
  cp examples/*.htm "$where/examples/"
  (cd "$where" && "$@" 'examples\*.htm' >console.out 2>console.err; echo $? >status)
}

shopt -s nullglob
pages=(examples/*.htm)
if [ ${#pages[@]} -eq 0 ]; then
  echo "no pages in examples/ to compare"
else
  convert_examples "$scratch/linux" "$linux_untag"
  convert_examples "$scratch/windows" "${run_wine[@]}" "$windows_untag"
  differ=0
  for f in status console.out console.err; do
    cmp "$scratch/linux/$f" "$scratch/windows/$f" || differ=1
  done
  for page in "${pages[@]}"; do
    text=${page%.htm}.txt
    cmp "$scratch/linux/$text" "$scratch/windows/$text" || differ=1
    if [ -f "$text" ]; then
      cmp "$text" "$scratch/windows/$text" || differ=1
    fi
  done
  [ $differ -eq 0 ] || { echo "untag.exe converts examples/ differently from the Linux build"; exit 1; }
  echo "examples/: ${#pages[@]} pages converted byte for byte alike by untag.exe under wine and the Linux build"
fi

# --- The end-to-end tests against untag.exe ---------------------------------

# Every test of the program, in shards at once under the one wine server.
if ! UNTAG_TEST_RUNNER="${run_wine[*]}" UNTAG_TEST_BINARY=$windows_untag run_sharded untag_e2e_tests "$e2e_tests"; then
  echo "end-to-end tests failed against untag.exe under wine"
  exit 1
fi
echo "end-to-end tests passed against untag.exe under wine"
