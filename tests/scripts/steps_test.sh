#!/usr/bin/env bash
# The set-up scripts at the edges of ownership: a log or build folder the user cannot
# write fails in one line with the fix and shows no old log; root in a checkout someone
# else owns leaves nothing there the owner cannot change; the missing-package count
# counts each package once. Run on copies of the scripts in a throwaway checkout, with
# apt and dpkg stood in for.
#   tests/scripts/steps_test.sh REPO           as the user
#   tests/scripts/steps_test.sh REPO root      root in someone else's checkout (exits 77,
#                                              skipped, when not run as root)
set -uo pipefail
repo="$(cd "${1:?usage: $0 REPO [root]}" && pwd)"
mode="${2:-user}"
if [ "$mode" = root ] && [ "$(id -u)" -ne 0 ]; then
  echo "skipped: needs root"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -m 1777 "$work/records"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A checkout holding only the scripts, and stand-ins for the package tools: every
# package is missing, and apt-get records what it was asked to install (beside the
# checkout, which must hold only what the scripts make).
make_checkout() {
  local co="$work/$1"
  mkdir -p "$co/scripts" "$co/bin"
  cp "$repo/scripts/steps.sh" "$repo/scripts/deps.sh" "$repo/scripts/assets-deps.txt" "$co/scripts/"
  printf '#!/bin/sh\nexit 1\n' >"$co/bin/dpkg-query"
  printf '#!/bin/sh\n[ "$1" = install ] && echo "$@" >"%s"\nexit 0\n' "$work/records/$1" >"$co/bin/apt-get"
  printf '#!/bin/sh\n[ "$1" = -v ] && exit 0\nexec "$@"\n' >"$co/bin/sudo"
  chmod 755 "$co/bin/"*
  echo "$co"
}

# The user runs as: root's uid works as "another user" through nobody.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
  else
    "$@"
  fi
}

# A step in a checkout whose folder at WHAT (relative) the user cannot write.
case_unwritable() {
  local what="$1" co
  co="$(make_checkout "unwritable-${what//\//-}")"
  mkdir -p "$co/build/logs" "$co/build/release"
  echo "an old run that reads as success" >"$co/build/logs/configure.log"
  if [ "$(id -u)" -eq 0 ]; then
    # As after root's build: the rest of the checkout is the user's, WHAT is root's.
    chown -R 65534:65534 "$co"
    chown -R 0:0 "$co/$what"
  else
    chmod 555 "$co/$what"
  fi
  local out rc=0
  out="$(as_user bash -c 'source "$1/scripts/steps.sh"; step configure "Configuring" touch "$1/ran"' _ "$co" 2>&1)" || rc=$?
  chmod -R u+w "$co" 2>/dev/null
  [ "$rc" -ne 0 ] || fail "$what: the step reported success"
  [ ! -e "$co/ran" ] || fail "$what: the step ran"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$what: more than one line: $out"
  case "$out" in
    *"Cannot write $co/$what"*"Permission denied"*"Fix: "*) ;;
    *) fail "$what: no path, reason and fix: $out" ;;
  esac
  case "$out" in *"old run"*) fail "$what: showed the old log: $out" ;; esac
}

# deps.sh counts each package once, in its line and in what it asks apt for.
case_count() {
  local co out
  co="$(make_checkout count)"
  [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$co"
  out="$(as_user env PATH="$co/bin:$PATH" "$co/scripts/deps.sh" 2>&1)" || fail "count: deps.sh failed: $out"
  local asked distinct
  asked="$(tr ' ' '\n' <"$work/records/count" | grep -v -e '^install$' -e '^-' -e '^$')"
  distinct="$(printf '%s\n' "$asked" | sort -u | wc -l)"
  [ "$(printf '%s\n' "$asked" | wc -l)" -eq "$distinct" ] || fail "count: apt was asked for a package twice"
  case "$out" in
    *"Installing $distinct Debian packages"*) ;;
    *) fail "count: the line does not say $distinct packages: $out" ;;
  esac
}

# Root runs deps.sh in nobody's checkout, where an earlier root build left a file:
# afterwards every file there is nobody's, the apt log included.
case_root_installs() {
  local co out
  co="$(make_checkout root-installs)"
  chown -R 65534:65534 "$co"
  mkdir -p "$co/build/release"
  touch "$co/build/release/left-by-root"
  out="$(env PATH="$co/bin:$PATH" "$co/scripts/deps.sh" 2>&1)" || fail "root installs: deps.sh failed: $out"
  [ -e "$co/build/logs/apt.log" ] || fail "root installs: no apt log"
  local foreign
  foreign="$(find "$co" ! -uid 65534 -print)"
  [ -z "$foreign" ] || fail "root installs: left files nobody cannot change: $foreign"
}

# After installing, run.sh and test.sh go on as the checkout's owner.
case_root_continues_as_owner() {
  local co out foreign
  co="$(make_checkout root-continues)"
  chown -R 65534:65534 "$co"
  out="$(bash -c 'source "$1/scripts/steps.sh"; steps_continue_as_owner id -u; echo "went on as root"' _ "$co" 2>&1)"
  [ "$(printf '%s\n' "$out" | tail -n 1)" = 65534 ] || fail "continues as owner: $out"
  case "$out" in *"going on as nobody"*) ;; *) fail "continues as owner: no line saying so: $out" ;; esac
  # Root's own checkout is built by root.
  co="$(make_checkout root-own)"
  out="$(bash -c 'source "$1/scripts/steps.sh"; steps_continue_as_owner id -u; echo "went on as root"' _ "$co" 2>&1)"
  [ "$out" = "went on as root" ] || fail "root's own checkout: $out"
  # An owner without an account (a mounted checkout): root goes on and, when the script
  # ends, what it made belongs to the owner's id.
  co="$(make_checkout root-no-account)"
  local id=54321
  while getent passwd "$id" >/dev/null; do id=$((id + 1)); done
  chown -R "$id:$id" "$co"
  out="$(bash -c 'source "$1/scripts/steps.sh"; steps_continue_as_owner id -u; mkdir -p "$1/build/release"; : >"$1/build/release/made"; echo "went on as root"' _ "$co" 2>&1)"
  [ "$(printf '%s\n' "$out" | tail -n 1)" = "went on as root" ] || fail "no account: $out"
  foreign="$(find "$co" ! -uid "$id" -print)"
  [ -z "$foreign" ] || fail "no account: left files the owner cannot change: $foreign"
}

if [ "$mode" = root ]; then
  case_root_installs
  case_root_continues_as_owner
else
  case_unwritable build/logs
  case_unwritable build/release
  case_unwritable build
  case_count
fi

[ "$failures" -eq 0 ] && echo "all cases passed"
[ "$failures" -eq 0 ]
