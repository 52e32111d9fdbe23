#!/usr/bin/env bash
# Checks that the README's two commands work on a clean minimal Debian 12: makes a
# debootstrap --variant=minbase system, and for each case copies it afresh, copies this
# checkout in (committed and uncommitted files, no build/) and runs the commands there with
# nothing installed by hand. The cases:
#   root             root runs ./run.sh and then ./test.sh in its own checkout;
#   root-then-user   root runs ./run.sh in the checkout of alice, who has no sudo (the
#                    README's advice), then alice runs ./run.sh and ./test.sh; no file in
#                    her checkout may be anyone else's afterwards;
#   sudo-user        bob, who may use sudo, runs ./run.sh and then ./test.sh.
# Prints how long each command took, and from the first install the packages, downloads
# and disk it took; the commands' output is in the work folder's logs/. Needs root and a
# few minutes of package downloads (fetched once: the cases share apt's archive folder);
# not run by CI.
#
#   sudo scripts/minbase-check.sh                    every case, each in a fresh system
#   sudo scripts/minbase-check.sh --case sudo-user   only that case (may be repeated)
#   sudo scripts/minbase-check.sh --keep             leave the systems (and logs) in place
#   sudo scripts/minbase-check.sh --base DIR         start from a copy of an earlier
#                                                    debootstrap in DIR (left untouched)
#
# MINBASE_MIRROR picks the Debian mirror (default: the first one this machine's apt uses); MINBASE_WORK the work
# folder (default a new one under /var/tmp). CMAKE_BUILD_PARALLEL_LEVEL is passed in.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

keep=0
base=""
cases=()
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    --base) base="${2:?--base needs a folder}"; shift ;;
    --case)
      case "${2:-}" in
        root | root-then-user | sudo-user) cases+=("$2") ;;
        *) echo "$0: --case is one of root, root-then-user, sudo-user" >&2; exit 2 ;;
      esac
      shift ;;
    *) echo "usage: $0 [--keep] [--base DIR] [--case root|root-then-user|sudo-user]..." >&2; exit 2 ;;
  esac
  shift
done
[ ${#cases[@]} -gt 0 ] || cases=(root root-then-user sudo-user)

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
logs="$work/logs"
archives="$work/apt-archives"
mkdir -p "$logs" "$archives/partial"

mounted=()
systems=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  mounted=()
}
cleanup() {
  unmount_all
  local s
  for s in "${systems[@]}"; do
    if [ "$keep" -eq 0 ]; then
      rm -rf --one-file-system "$s"
    else
      echo "kept: $s"
    fi
  done
  echo "logs: $logs"
}
trap cleanup EXIT

# The minimal system every case starts from.
if [ -z "$base" ]; then
  base="$work/base"
  systems+=("$base")
  if ! command -v debootstrap >/dev/null 2>&1; then
    echo "installing debootstrap on this machine"
    apt-get install -y -qq --no-install-recommends debootstrap >"$logs/host-apt.log" 2>&1
  fi
  echo "debootstrap --variant=minbase bookworm (log: $logs/debootstrap.log)"
  start=$SECONDS
  debootstrap --variant=minbase bookworm "$base" "$mirror" >"$logs/debootstrap.log" 2>&1
  took=$((SECONDS - start))
  printf 'debootstrap: %dm%02ds\n' $((took / 60)) $((took % 60)) | tee -a "$logs/summary.txt"
fi

# A fresh copy of the minimal system at $root, mounted and with the release's sources.
make_system() {
  root="$work/system-$1"
  systems+=("$root")
  rm -rf --one-file-system "$root"
  cp -a "$base" "$root"
  # The sources of a fresh install: the release, its updates and its security updates.
  local security="${mirror%/debian}/debian-security"
  cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # sudo looks its host up.
  grep -qs "$(hostname)" "$root/etc/hosts" || echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
  local fs
  for fs in proc sys dev dev/pts; do
    mkdir -p "$root/$fs"
    mount --bind "/$fs" "$root/$fs"
    mounted+=("$root/$fs")
  done
  mount --bind "$archives" "$root/var/cache/apt/archives"
  mounted+=("$root/var/cache/apt/archives")
}

# The checkout as git sees it (tracked and new files, nothing ignored), else all but
# build/, copied to DIR in the system and given to USER.
copy_checkout() {
  local dir="$root$1" user="$2"
  mkdir -p "$dir"
  if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$repo" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -C "$dir" -xf -
  else
    tar -C "$repo" --exclude=./build -cf - . | tar -C "$dir" -xf -
  fi
  chroot "$root" chown -R "$user:" "$1"
}

# add_user NAME UID [sudo]: an account as a new user would have it.
add_user() {
  chroot "$root" useradd -m -u "$2" -U -s /bin/bash "$1"
  if [ "${3:-}" = sudo ]; then
    # No one types a password here. Not in the group sudo as well: its rule asks for one,
    # and sudo -v asks when any rule does.
    echo "$1 ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$1"
    chmod 440 "$root/etc/sudoers.d/$1"
  fi
}

# as USER DIR COMMAND: COMMAND in DIR as USER would run it from a login shell: that
# environment, no display, nothing else.
as() {
  local user="$1" dir="$2" command="$3" uid gid groups home path=/usr/local/bin:/usr/bin:/bin
  uid="$(chroot "$root" id -u "$user")"
  gid="$(chroot "$root" id -g "$user")"
  groups="$(chroot "$root" id -G "$user" | tr ' ' ,)"
  home="$(chroot "$root" getent passwd "$user" | cut -d: -f6)"
  [ "$uid" -ne 0 ] || path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  chroot --userspec="$uid:$gid" --groups="$groups" "$root" /usr/bin/env -i \
    HOME="$home" USER="$user" LOGNAME="$user" TERM=dumb LANG=C.UTF-8 PATH="$path" \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
    /bin/bash -c "cd $dir && $command"
}

rc=0
# timed NAME USER DIR COMMAND: runs it with its output in logs/NAME.log, and its time and
# exit status in the summary.
timed() {
  local name="$1" user="$2" dir="$3" command="$4" start=$SECONDS status=0
  echo "== $user: $command (output: $logs/$name.log)"
  as "$user" "$dir" "$command" >"$logs/$name.log" 2>&1 || status=$?
  local took=$((SECONDS - start))
  printf '%s, %s: %s: exit %d after %dm%02ds\n' "$case_name" "$user" "$command" "$status" \
    $((took / 60)) $((took % 60)) | tee -a "$logs/summary.txt"
  [ "$status" -eq 0 ] || rc=1
  return "$status"
}

# What the first install took: packages, downloads, disk.
install_figures() {
  local log="$root$1/build/logs/apt.log"
  [ -f "$log" ] || return 0
  grep -hE 'newly installed|^Need to get|^After this operation' "$log" | sed "s/^/$case_name, apt: /" |
    tee -a "$logs/summary.txt"
}

# No file in USER's checkout DIR that USER does not own.
owned_by() {
  local user="$1" dir="$2" foreign
  foreign="$(chroot "$root" find "$dir" ! -user "$user" -print | head -n 5)"
  if [ -n "$foreign" ]; then
    echo "$case_name: files in $user's checkout that are not $user's:" | tee -a "$logs/summary.txt"
    printf '  %s\n' "$foreign" | tee -a "$logs/summary.txt"
    rc=1
  else
    echo "$case_name: every file in $dir is $user's" | tee -a "$logs/summary.txt"
  fi
}

build_size() {
  echo "$case_name: build folder $(du -sh "$root$1/build" | cut -f1)" | tee -a "$logs/summary.txt"
}

for case_name in "${cases[@]}"; do
  echo "==== case $case_name"
  make_system "$case_name"
  case "$case_name" in
    root)
      copy_checkout /root/project root
      timed root-run root /root/project ./run.sh && timed root-test root /root/project ./test.sh || true
      install_figures /root/project
      build_size /root/project
      ;;
    root-then-user)
      add_user alice 2001
      copy_checkout /home/alice/project alice
      if timed root-then-user-root-run root /home/alice/project ./run.sh; then
        install_figures /home/alice/project
        owned_by alice /home/alice/project
        timed root-then-user-run alice /home/alice/project ./run.sh &&
          timed root-then-user-test alice /home/alice/project ./test.sh || true
        owned_by alice /home/alice/project
        build_size /home/alice/project
      fi
      ;;
    sudo-user)
      echo "installing sudo (log: $logs/sudo-user-sudo.log)"
      as root / "apt-get update && apt-get install -y --no-install-recommends sudo" \
        >"$logs/sudo-user-sudo.log" 2>&1
      add_user bob 2002 sudo
      copy_checkout /home/bob/project bob
      timed sudo-user-run bob /home/bob/project ./run.sh && timed sudo-user-test bob /home/bob/project ./test.sh || true
      install_figures /home/bob/project
      owned_by bob /home/bob/project
      build_size /home/bob/project
      ;;
  esac
  unmount_all
  if [ "$keep" -eq 0 ]; then rm -rf --one-file-system "$root"; fi
done

if [ "$rc" -eq 0 ]; then
  echo "minbase check passed"
else
  echo "minbase check FAILED"
fi
exit "$rc"
