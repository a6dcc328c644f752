#!/usr/bin/env bash
# Runs both test programs under valgrind memcheck (preset valgrind): each
# test program and every untag process it starts.  Any invalid access, use
# of an undefined value or leak ends a process with status 99, which fails
# its test (and this script).  Each program runs in shards, one for every
# core, which together run the whole program.
#
#   bash scripts/valgrind.sh [gtest options, such as --gtest_filter=...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ci-lib.sh
bash scripts/install-deps.sh cmake make g++ libgtest-dev valgrind
command -v valgrind >/dev/null || { missing "valgrind is not installed"; exit 0; }

build=build/valgrind
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind --parallel "$jobs" >/dev/null

# Valgrind's reports go to files, one per process: some tests start untag
# with its error stream closed, or with a file-size limit that would also
# cut valgrind's own files.  No gdb server, for the same reason.
logs=$(mktemp -d)
# So that the end-to-end harness leaves SIGXFSZ ignored under a file-size
# limit, as valgrind's log would be cut.
export UNTAG_TEST_TOOL_WRITES_FILES=1
trap 'rm -rf "$logs"' EXIT
failed=0
for program in untag_tests untag_e2e_tests; do
  # The harness removes its folders with sh and rm: those run untraced.
  run_sharded "$program under valgrind" \
    valgrind -q --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
    --error-exitcode=99 --vgdb=no --log-file="$logs/valgrind.%p.log" \
    --trace-children=yes --trace-children-skip='*/sh,*/rm' \
    "$build/tests/$program" "$@" || failed=1
done
# Valgrind's own lines begin with "==pid==".
grep -h '^==[0-9]*==' "$logs"/valgrind.*.log 2>/dev/null || true
[ "$failed" -eq 0 ] || { echo "valgrind: the suite failed"; exit 1; }
echo "valgrind: clean"
