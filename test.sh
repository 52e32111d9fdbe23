#!/usr/bin/env bash
# Installs what is missing, fuzzes the cross-promotion list parser and address checks for a
# minute each, then builds and runs the test suite three times: plainly, under
# AddressSanitizer with UndefinedBehaviorSanitizer, and under ThreadSanitizer. One line per
# step and each suite's summary; each step's whole output is in build/logs/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
source scripts/steps.sh
steps_continue_as_owner "$PWD/test.sh" "$@"

# The cross-promotion list parser and address checks under libFuzzer for a fixed budget.
step fuzz "Fuzzing the cross-promotion list parser and address checks for ${FUZZ_SECONDS:-60} s each" scripts/fuzz.sh
runs=$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$(step_log fuzz)" | awk '{n += $NF} END {if (NR) print n}' || true)
echo "  no crash${runs:+ in $runs inputs}"
for preset in release asan tsan; do
  step "configure-$preset" "$preset: configuring" cmake --preset "$preset"
  step "build-$preset" "$preset: building" cmake --build --preset "$preset"
  log="$(step_log "test-$preset")"
  rc=0
  step "test-$preset" "$preset: testing" ctest --preset "$preset" || rc=$?
  # ctest's summary: how many passed, and the failed tests by name.
  sed -n '/tests passed/,$p' "$log" | grep -v -e '^Errors while running CTest' -e '^$' | sed 's/^/  /' || true
  [ "$rc" -eq 0 ] || exit "$rc"
done
echo "All suites passed."
