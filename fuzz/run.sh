#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time.
#
#   bash fuzz/run.sh [seconds per target]     (default 60)
#
# Each target starts from its seed corpus in fuzz/corpus/<target>/; what it
# finds goes to build/fuzz/corpus/<target>/, a failing input to
# build/fuzz/artifacts/.  Exit status 1 when a target failed; 0 (with a note)
# when clang or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(fuzz_convert fuzz_options fuzz_paths fuzz_clean fuzz_clean_paths fuzz_records)
cxx=${UNTAG_FUZZ_CXX:-clang++}
build=build/fuzz

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: skipped, $cxx not found (Debian packages clang and libclang-rt-14-dev)"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "fuzz: skipped, $cxx cannot link -fsanitize=fuzzer,address,undefined (Debian package libclang-rt-14-dev)"
  exit 0
fi

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DUNTAG_FUZZ=ON -DUNTAG_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target "${targets[@]}" >/dev/null

mkdir -p "$build/artifacts" "$build/logs"
summary=()
failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  status=0
  "$build/fuzz/$target" "$corpus" "fuzz/corpus/$target" -max_total_time="$seconds" \
    -max_len=8192 -print_final_stats=1 -close_fd_mask=2 -artifact_prefix="$build/artifacts/$target-" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  units=$(find "$corpus" -type f | wc -l)
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz: $target FAILED (status $status); the end of $log:"
    tail -n 40 "$log"
    summary+=("$(printf '%-14s FAILED, see %s' "$target" "$log")")
  else
    summary+=("$(printf '%-14s %12s runs %6ss %10s exec/s %6s corpus files' \
      "$target" "${runs:-?}" "${took:-?}" "${rate:-?}" "$units")")
  fi
done

echo "fuzz: summary"
printf '  %s\n' "${summary[@]}"
exit "$failed"
