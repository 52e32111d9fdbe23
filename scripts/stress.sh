#!/usr/bin/env bash
# Runs the whole test suite oversubscribed, twice as many jobs as cores, each test
# repeated until it fails or has passed twenty times: a test that leans on timing rather
# than on the condition it checks shows up here. Not run by CI (it takes minutes).
#   scripts/stress.sh             the release build
#   scripts/stress.sh asan 10     another preset, ten passes
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
steps_continue_as_owner "$PWD/scripts/stress.sh" "$@"
preset="${1:-release}"
repeats="${2:-20}"
jobs=$((2 * $(nproc)))

step "configure-$preset" "$preset: configuring" cmake --preset "$preset"
step "build-$preset" "$preset: building" cmake --build --preset "$preset"
log="$(step_log "stress-$preset")"
rc=0
step "stress-$preset" "$preset: every test up to $repeats times, $jobs jobs at once" \
  ctest --preset "$preset" -j "$jobs" --repeat "until-fail:$repeats" || rc=$?
sed -n '/tests passed/,$p' "$log" | grep -v -e '^Errors while running CTest' -e '^$' | sed 's/^/  /' || true
exit "$rc"
