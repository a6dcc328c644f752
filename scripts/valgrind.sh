#!/usr/bin/env bash
# Runs the whole test suite under valgrind memcheck: the test program and
# every untag process it starts.  Any invalid access, use of an undefined
# value or leak ends a process with status 99, which fails its test (and
# this script).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake g++ libgtest-dev valgrind

build=build/valgrind
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# Valgrind's reports go to files, one per process: some tests start untag
# with its error stream closed, or with a file-size limit that would also
# cut valgrind's own files.  No gdb server, for the same reason.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
# The harness removes its folders with sh and rm: those run untraced.
valgrind -q --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
  --error-exitcode=99 --vgdb=no --log-file="$logs/valgrind.%p.log" \
  --trace-children=yes --trace-children-skip='*/sh,*/rm' \
  "$build/tests/untag_tests" "$@" || status=$?
# Valgrind's own lines begin with "==pid==".
grep -h '^==[0-9]*==' "$logs"/valgrind.*.log 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "valgrind: the suite failed (status $status)"; exit "$status"; }
echo "valgrind: clean"
