#!/usr/bin/env bash
# The arm64 build in CI: cross-compiles untag for 64-bit ARM Linux (preset
# arm64, with g++-aarch64-linux-gnu), which builds the scan without x86
# vector code, and runs the end-to-end test program whole against it under
# qemu-user; the unit tests are cross-built too and run under qemu-user
# where Debian's GoogleTest for arm64 can be installed.  Installs the cross
# compiler and qemu-user where it can; when it cannot have them, a run under
# CI=true fails, any other run says so and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ci-lib.sh
top=$PWD

skip() {
  missing "the arm64 build: $*"
  exit 0
}

echo "== arm64 build (g++-aarch64-linux-gnu, tested under qemu-user)"
if ! bash scripts/install-deps.sh g++-aarch64-linux-gnu qemu-user; then
  echo "(could not install g++-aarch64-linux-gnu and qemu-user)"
fi
command -v aarch64-linux-gnu-g++ >/dev/null || skip "aarch64-linux-gnu-g++ (package g++-aarch64-linux-gnu) is not installed"
command -v qemu-aarch64 >/dev/null || skip "qemu-aarch64 (package qemu-user) is not installed"
sysroot=/usr/aarch64-linux-gnu  # the cross compiler's ARM C and C++ run time
qemu=(qemu-aarch64 -L "$sysroot")

# GoogleTest for arm64 is one of Debian's multiarch packages.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if ! grep -qx arm64 <<<"$(dpkg --print-foreign-architectures)"; then
  "${as_root[@]}" dpkg --add-architecture arm64 || true
fi
unit_tests=ON
if ! bash scripts/install-deps.sh libgtest-dev:arm64; then
  echo "libgtest-dev:arm64 could not be installed: the unit tests are not cross-built"
  unit_tests=OFF
fi

# --- Builds -----------------------------------------------------------------

bash scripts/install-deps.sh cmake make g++ libgtest-dev
cmake --preset release >/dev/null
cmake --build --preset release --parallel "$jobs"
e2e_tests=$top/build/release/tests/untag_e2e_tests

cmake --preset arm64 -DUNTAG_BUILD_TESTS="$unit_tests" >/dev/null
cmake --build --preset arm64 --parallel "$jobs"
arm64_untag=$top/build/arm64/untag
grep -q 'ARM aarch64' <<<"$(file "$arm64_untag")" || { echo "$arm64_untag is no arm64 program"; exit 1; }
version=$("${qemu[@]}" "$arm64_untag" --version)
echo "under qemu-user: $version"

scratch=$(mktemp -d /tmp/untag-ci-arm64-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# --- The end-to-end tests against the arm64 program -------------------------

# The tests start the program through this wrapper, as the program itself:
# under qemu-user it runs on the same Linux host, so the tests of Linux
# paths, links, devices and closed streams all apply to it (a runner in
# UNTAG_TEST_RUNNER would skip them, as it does for wine).
wrapper=$scratch/untag
printf '#!/bin/sh\nexec %q -L %q %q "$@"\n' "${qemu[0]}" "$sysroot" "$arm64_untag" >"$wrapper"
chmod +x "$wrapper"
unset UNTAG_TEST_RUNNER
if ! UNTAG_TEST_BINARY=$wrapper run_sharded untag_e2e_tests "$e2e_tests"; then
  echo "end-to-end tests failed against the arm64 untag under qemu-user"
  exit 1
fi
echo "end-to-end tests passed against the arm64 untag under qemu-user"

# --- The unit tests, themselves arm64 programs ------------------------------

if [ "$unit_tests" = ON ]; then
  ctest --preset arm64 --parallel "$jobs"
  echo "unit tests passed under qemu-user"
fi
