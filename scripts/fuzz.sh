#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a fixed budget, with inputs up to
# the size the code under test accepts (the list reader's limit is 256 KiB; addresses are
# refused past 4 KiB, so they are fuzzed to twice that). Exits non-zero when a
# target crashes, leaks, hits undefined behaviour or runs out of time or memory on an input
# (the input is kept under build/fuzz/artifacts/).
#   scripts/fuzz.sh            60 s per target
#   FUZZ_SECONDS=600 scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
build=build/fuzz
cxx="${FUZZ_CXX:-clang++}"

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build"

run() {
  local target="$1" seeds="$2" dict="$3" max_len="$4"
  # The seeds stay as they are; what the run finds goes to a working copy.
  local work="$build/corpus/$target"
  mkdir -p "$work" "$build/artifacts"
  cp -n "$seeds"/* "$work"/ 2>/dev/null || true
  echo "== $target: ${seconds}s =="
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/fuzz/ubsan.supp" \
    "$build/$target" "$work" \
      -dict="$dict" \
      -max_total_time="$seconds" \
      -max_len="$max_len" \
      -timeout=10 \
      -rss_limit_mb=2048 \
      -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-"
}

run ads_list_fuzzer fuzz/corpus/ads_list fuzz/ads_list.dict 262144
run promo_url_fuzzer fuzz/corpus/promo_url fuzz/promo_url.dict 8192
echo "fuzz: no crash"
