# Sourced by run.sh and test.sh: one line on the terminal per step, the step's whole output
# in a log file under build/logs/ that a failure names.

STEPS_CHECKOUT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
STEPS_LOG_DIR="${STEPS_LOG_DIR:-$STEPS_CHECKOUT/build/logs}"
STEPS_OWNER_UID="$(stat -c %u "$STEPS_CHECKOUT")"
STEPS_OWNER_GID="$(stat -c %g "$STEPS_CHECKOUT")"
STEPS_WRITABLE_CHECKED=0
STEPS_HAND_BACK_AT_EXIT=0

# The log file a step named NAME writes to.
step_log() { echo "$STEPS_LOG_DIR/$1.log"; }

# True when root works in a checkout that belongs to someone else: whatever root creates
# there must go back to the owner, or the owner's next build fails on it.
steps_root_in_foreign_checkout() { [ "$(id -u)" -eq 0 ] && [ "$STEPS_OWNER_UID" -ne 0 ]; }

# Gives the checkout's owner the given paths inside the checkout that root made.
steps_hand_back() {
  steps_root_in_foreign_checkout || return 0
  local p
  for p in "$@"; do
    case "$p" in
      "$STEPS_CHECKOUT"/*) [ -e "$p" ] && chown -R --from=0 "$STEPS_OWNER_UID:$STEPS_OWNER_GID" -- "$p" ;;
    esac
  done
  return 0
}

# steps_continue_as_owner SCRIPT ARGS...: run.sh and test.sh call this once the packages
# are in. Root in someone else's checkout only installs; SCRIPT then runs again as the
# checkout's owner, who builds, tests and plays with files of their own.
steps_continue_as_owner() {
  steps_root_in_foreign_checkout || return 0
  local owner
  owner="$(getent passwd "$STEPS_OWNER_UID" | cut -d: -f1)"
  if [ -z "$owner" ]; then
    # A checkout mounted from elsewhere (a container's): nobody to go on as, so root builds
    # and hands what it made back to the owner's id when the script ends.
    echo "This checkout belongs to user id $STEPS_OWNER_UID, who has no account here; going on as root and handing the files back at the end."
    STEPS_HAND_BACK_AT_EXIT=1
    trap 'steps_hand_back "$STEPS_CHECKOUT/build" "$STEPS_CHECKOUT/screenshots"' EXIT
    return 0
  fi
  echo "The packages are installed; going on as $owner, who owns this checkout."
  exec "$(command -v runuser || echo /usr/sbin/runuser)" -u "$owner" -- "$@"
}

# One line: PATH cannot be written, the system's reason, and the command that fixes it.
steps_cannot_write() {
  local path="$1" error="$2" me build="$STEPS_CHECKOUT/build"
  me="$(id -un)"
  local existing="$path"
  while [ ! -e "$existing" ] && [ "$existing" != / ]; do existing="$(dirname "$existing")"; done
  local owner
  owner="$(stat -c %U "$existing")"
  local reason="${error##*: }"
  local target="$build"
  case "$path" in "$build"/* | "$build") ;; *) target="$(dirname "$path")" ;; esac
  [ -e "$target" ] || target="$existing"
  local fix
  if [ "$reason" = "Read-only file system" ]; then
    fix="work in a copy of the checkout on a writable disk"
  elif [ "$owner" != "$me" ]; then
    fix="as root (sudo or su -), chown -R $me: $target, then try again"
  else
    fix="chmod -R u+w $target, then try again"
  fi
  # What stands in the way: the path, or the folder where making it failed.
  echo "Cannot write $existing ($reason; it belongs to $owner). Fix: $fix."
}

# Before the first step: the log folder can be made and everything already in the build
# folder can be written, so a step never fails half-way on a folder another user left.
steps_check_writable() {
  local error
  if ! error="$(mkdir -p -- "$STEPS_LOG_DIR" 2>&1)"; then
    steps_cannot_write "$STEPS_LOG_DIR" "$error"
    return 1
  fi
  steps_hand_back "$STEPS_CHECKOUT/build" "$STEPS_LOG_DIR"
  local build="$STEPS_CHECKOUT/build" stuck
  [ -d "$build" ] || return 0
  stuck="$(find "$build" ! -type l ! -writable -print -quit 2>/dev/null)"
  [ -n "$stuck" ] || return 0
  # The system's own reason, from a write that changes nothing.
  if [ -d "$stuck" ]; then
    error="$(mktemp -p "$stuck" .steps-probe.XXXXXX 2>&1 && rm -f "$stuck"/.steps-probe.*)" || true
  else
    error="$( { : >>"$stuck"; } 2>&1)" || true
  fi
  steps_cannot_write "$stuck" "${error:-Permission denied}"
  return 1
}

# step NAME "what it does" COMMAND...: runs COMMAND with its output in build/logs/NAME.log.
# Prints "what it does ... done (N s)"; on failure the log's last lines and where it is,
# and returns the command's status. A log that cannot be written fails the step before
# it runs, in one line, so no earlier run's log is shown in its place.
step() {
  local name="$1" what="$2"
  shift 2
  if [ "$STEPS_WRITABLE_CHECKED" -eq 0 ]; then
    steps_check_writable || return 1
    STEPS_WRITABLE_CHECKED=1
  fi
  local log error
  log="$(step_log "$name")"
  if ! error="$( { : >"$log"; } 2>&1)"; then
    steps_cannot_write "$log" "$error"
    return 1
  fi
  local start=$SECONDS
  printf '%s ... ' "$what"
  local rc=0
  "$@" >"$log" 2>&1 || rc=$?
  steps_hand_back "$log"
  if [ "$rc" -eq 0 ]; then
    printf 'done (%d s)\n' $((SECONDS - start))
    return 0
  fi
  printf 'FAILED (%d s)\n' $((SECONDS - start))
  echo "---- last lines of $log ----"
  tail -n 20 "$log"
  echo "---- the whole output is in $log ----"
  return "$rc"
}
