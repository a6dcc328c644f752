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
