#!/usr/bin/env bash
# Installs what is missing, fuzzes the cross-promotion list parser and address checks for a
# minute each, then builds and runs the test suite three times: plainly, under
# AddressSanitizer with UndefinedBehaviorSanitizer, and under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
echo "== fuzz =="
# The cross-promotion list parser and address checks under libFuzzer for a fixed budget.
scripts/fuzz.sh
for preset in release asan tsan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
