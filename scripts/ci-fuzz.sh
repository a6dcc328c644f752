#!/usr/bin/env bash
# CI: builds the libFuzzer targets (preset fuzz: clang with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time with
# fuzz/run.sh.  Installs clang and its fuzzer runtime where it can; when it
# cannot have them, a run under CI=true fails, any other run says so and
# succeeds.
#
#   bash scripts/ci-fuzz.sh [seconds per target]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ci-lib.sh
seconds=${1:-60}

if ! bash scripts/install-deps.sh cmake make clang libclang-rt-14-dev; then
  echo "(could not install clang and libclang-rt-14-dev)"
fi
command -v clang++ >/dev/null || { missing "fuzzing: clang++ (package clang) is not installed"; exit 0; }
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  missing "fuzzing: clang++ cannot link -fsanitize=fuzzer,address,undefined (package libclang-rt-14-dev)"
  exit 0
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$jobs"
bash fuzz/run.sh "$seconds"
