# Sourced by run.sh and test.sh: one line on the terminal per step, the step's whole output
# in a log file under build/logs/ that a failure names.

STEPS_LOG_DIR="${STEPS_LOG_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/logs}"
mkdir -p "$STEPS_LOG_DIR"

# The log file a step named NAME writes to.
step_log() { echo "$STEPS_LOG_DIR/$1.log"; }

# step NAME "what it does" COMMAND...: runs COMMAND with its output in build/logs/NAME.log.
# Prints "what it does ... done (N s)"; on failure the log's last lines and where it is,
# and returns the command's status.
step() {
  local name="$1" what="$2"
  shift 2
  local log
  log="$(step_log "$name")"
  local start=$SECONDS
  printf '%s ... ' "$what"
  if "$@" >"$log" 2>&1; then
    printf 'done (%d s)\n' $((SECONDS - start))
    return 0
  else
    local rc=$?
    printf 'FAILED (%d s)\n' $((SECONDS - start))
    echo "---- last lines of $log ----"
    tail -n 20 "$log"
    echo "---- the whole output is in $log ----"
    return "$rc"
  fi
}
