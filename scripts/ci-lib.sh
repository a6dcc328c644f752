# Sourced by the CI scripts.
#
# missing WHAT: a tool the script needs is not there.  Under CI=true (as
# .ci/run is run) that fails the run: a toolchain that CI should have and
# lacks must not pass unnoticed.  Elsewhere it is a note, and the caller
# skips the part that needs the tool.
missing() {
  if [ "${CI:-}" = true ]; then
    echo "${0##*/}: $* (under CI=true a missing tool fails the run)" >&2
    exit 1
  fi
  echo "${0##*/}: skipped: $*"
}

# The number of jobs for every build and test run: all the cores.
jobs=$(nproc)

# run_sharded NAME COMMAND...: runs the GoogleTest program of COMMAND in
# $jobs shards at once (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), which
# together run the whole program; prints the output of every shard that
# failed, then one line with the counts.  Fails when any shard failed.
run_sharded() {
  local name=$1 logs shard failed=0 pids=()
  shift
  logs=$(mktemp -d)
  for ((shard = 0; shard < jobs; shard++)); do
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard "$@" >"$logs/$shard" 2>&1 &
    pids+=($!)
  done
  for ((shard = 0; shard < jobs; shard++)); do
    if ! wait "${pids[$shard]}"; then
      cat "$logs/$shard"
      echo "$name: shard $((shard + 1)) of $jobs failed"
      failed=1
    fi
  done
  count() {  # the pattern of a gtest summary line holding the count
    sed -n "s/$1/\\1/p" "$logs"/* | awk '{n += $1} END {print n + 0}'
  }
  echo "$name: $(count '^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*') passed," \
    "$(count '^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:') failed," \
    "$(count '^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:') skipped"
  rm -rf "$logs"
  return "$failed"
}
