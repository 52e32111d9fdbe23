#!/usr/bin/env bash
# Installs what is missing, then builds and runs the test suite three times: plainly,
# under AddressSanitizer with UndefinedBehaviorSanitizer, and under ThreadSanitizer; then
# fuzzes the cross-promotion list parser for a minute.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
for preset in release asan tsan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
echo "== fuzz =="
# The cross-promotion list parser under libFuzzer for a fixed budget.
scripts/fuzz.sh
