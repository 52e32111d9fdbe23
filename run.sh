#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it. One line per step; each step's
# whole output is in build/logs/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
source scripts/steps.sh
steps_continue_as_owner "$PWD/run.sh" "$@"
step configure-release "Configuring the build" cmake --preset release
step assets-release "Generating the asset pack" cmake --build --preset release --target assets
step build-game "Building the game" cmake --build --preset release --target zorvanpelkaro
# Where root must hand its files back when it ends, the game runs as a child, not in its place.
[ "$STEPS_HAND_BACK_AT_EXIT" -eq 1 ] || exec build/release/host/zorvanpelkaro "$@"
build/release/host/zorvanpelkaro "$@"
