#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang, libFuzzer and the address
# and undefined-behaviour sanitizers into their own build directory, then runs
# each target in turn, one process at a time.
#
#   scripts/fuzz.sh                      every target for 10 million executions
#   scripts/fuzz.sh --runs 10000000 --max-seconds 3600 minisign
#   scripts/fuzz.sh --seconds 3          a few seconds each (the ctest run)
#
# Each target starts from its committed seeds (tests/fuzz/corpus/<target>) and
# past crashes (tests/fuzz/regressions/<target>); what it learns is kept under
# the build directory. A crash stops the run and leaves its input in
# <build>/artifacts/<target>/; add that file to the regressions once fixed.
# The last line per target is "<target>: <executions> executions in <s> s".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=10000000
max_seconds=3600
build=$root/build/fuzz
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) runs=-1; max_seconds=$2; shift 2 ;;
    --max-seconds) max_seconds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target/
  mkdir -p "$corpus" "$artifacts" "tests/fuzz/regressions/$target"
  log=$build/$target.log
  status=0
  "$build/fuzz_$target" -runs="$runs" -max_total_time="$max_seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$corpus" "tests/fuzz/corpus/$target" "tests/fuzz/regressions/$target" >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "$target: failed (exit $status); the input is in $artifacts" >&2
    exit 1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  echo "$target: ${executions:-0} executions in ${seconds:-0} s"
done
