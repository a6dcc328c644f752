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
cmake --build "$build" -j4 >/dev/null

# The harness removes its folders with sh and rm: those run untraced.
valgrind -q --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
  --error-exitcode=99 --trace-children=yes --trace-children-skip='*/sh,*/rm' \
  "$build/tests/untag_tests" "$@"
echo "valgrind: clean"
