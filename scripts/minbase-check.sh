#!/usr/bin/env bash
# Checks that the README's two commands work on a clean minimal Debian 12: makes a
# debootstrap --variant=minbase chroot, copies this checkout into it (committed and
# uncommitted files, no build/), and runs ./run.sh and then ./test.sh there as root with
# nothing installed by hand. Prints how long each took; their output is in the work
# folder's logs/. Needs root and a few minutes of package downloads; not run by CI.
#
#   sudo scripts/minbase-check.sh              a fresh chroot, removed afterwards
#   sudo scripts/minbase-check.sh --keep       leave the chroot (and logs) in place
#   sudo scripts/minbase-check.sh --base DIR   start from a copy of an earlier
#                                              debootstrap in DIR (left untouched)
#
# MINBASE_MIRROR picks the Debian mirror (default: the first one this machine's apt uses); MINBASE_WORK the work
# folder (default a new one under /var/tmp). CMAKE_BUILD_PARALLEL_LEVEL is passed in.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

keep=0
base=""
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    --base) base="${2:?--base needs a folder}"; shift ;;
    *) echo "usage: $0 [--keep] [--base DIR]" >&2; exit 2 ;;
  esac
  shift
done

if [ "$(id -u)" -ne 0 ]; then
  echo "$0: needs root (debootstrap, chroot and mounts)" >&2
  exit 1
fi
# This machine's own mirror: the first deb URI of its apt sources (deb822 or one-line).
apt_mirror() {
  local uri
  uri=$(grep -hsE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | head -n 1)
  [ -n "$uri" ] || uri=$(grep -hsE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
                         awk '{for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' | head -n 1)
  echo "$uri"
}
mirror="${MINBASE_MIRROR:-$(apt_mirror)}"
if [ -z "$mirror" ]; then
  echo "$0: no Debian mirror in this machine's apt sources; set MINBASE_MIRROR" >&2
  exit 1
fi
work="${MINBASE_WORK:-$(mktemp -d /var/tmp/minbase-check.XXXXXX)}"
root="$work/root"
logs="$work/logs"
mkdir -p "$logs"

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  if [ "$keep" -eq 0 ]; then
    rm -rf --one-file-system "$root"
  else
    echo "kept: $root"
  fi
  echo "logs: $logs"
}
trap cleanup EXIT

if [ -n "$base" ]; then
  echo "copying the minimal system from $base"
  cp -a "$base" "$root"
else
  if ! command -v debootstrap >/dev/null 2>&1; then
    echo "installing debootstrap on this machine"
    apt-get install -y -qq --no-install-recommends debootstrap >"$logs/host-apt.log" 2>&1
  fi
  echo "debootstrap --variant=minbase bookworm (log: $logs/debootstrap.log)"
  start=$SECONDS
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$logs/debootstrap.log" 2>&1
  took=$((SECONDS - start))
  printf 'debootstrap: %dm%02ds\n' $((took / 60)) $((took % 60)) | tee -a "$logs/summary.txt"
fi

# The sources of a fresh install: the release, its updates and its security updates.
security="${mirror%/debian}/debian-security"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"

for fs in proc sys dev dev/pts; do
  mkdir -p "$root/$fs"
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done

# The checkout as git sees it (tracked and new files, nothing ignored), else all but build/.
mkdir -p "$root/root/project"
if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$root/root/project" -xf -
else
  tar -C "$repo" --exclude=./build -cf - . | tar -C "$root/root/project" -xf -
fi

# As a new user would: a login shell's environment, no display, nothing else.
run_in_chroot() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
    /bin/bash -c "cd /root/project && $1"
}

timed() {
  local name="$1" command="$2" start=$SECONDS rc=0
  echo "== $command (output: $logs/$name.log)"
  run_in_chroot "$command" >"$logs/$name.log" 2>&1 || rc=$?
  local took=$((SECONDS - start))
  printf '%s: exit %d after %dm%02ds\n' "$command" "$rc" $((took / 60)) $((took % 60)) | tee -a "$logs/summary.txt"
  return "$rc"
}

rc=0
timed run ./run.sh || rc=1
timed test ./test.sh || rc=1
if [ "$rc" -eq 0 ]; then
  echo "minbase check passed"
else
  echo "minbase check FAILED"
fi
exit "$rc"
