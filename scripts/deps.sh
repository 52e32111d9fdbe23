#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, if any is missing.
# Prints one line; apt's own output goes to build/logs/apt.log.
set -euo pipefail
source "$(dirname "$0")/steps.sh"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libasound2-dev
  libpixman-1-dev libpng-dev libsqlite3-dev libpugixml-dev rapidjson-dev libcurl4-openssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  # libcurl only recommends the certificate store; without it every https transfer fails.
  ca-certificates
  # Opens the game's links in the desktop's browser.
  xdg-utils
  # The fuzzer, and llvm-symbolizer for the function names in sanitizer reports.
  clang libclang-rt-14-dev llvm
  # The web pages inside the window, and the X server their test runs in.
  libwebkit2gtk-4.1-dev xvfb libxtst-dev
)

# The placeholder asset pack's tools.
while read -r p; do
  [ -n "$p" ] && PACKAGES+=("$p")
done < "$(dirname "$0")/assets-deps.txt"

# Each package once, though both lists may name it.
missing=()
declare -A listed=()
for p in "${PACKAGES[@]}"; do
  [ -z "${listed[$p]:-}" ] || continue
  listed[$p]=1
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
count="${#missing[@]} Debian package"
[ ${#missing[@]} -eq 1 ] || count+="s"

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing: $count (${missing[*]})."
    echo "Installing them needs root, and sudo is not installed. Either run this once as root"
    echo "(su -, then cd here and run it again), or install sudo first (as root:"
    echo "apt-get install sudo && adduser $(id -un) sudo, then log in again)."
    exit 1
  fi
  SUDO=(sudo)
fi

install_missing() {
  "${SUDO[@]}" apt-get update
  # sudo resets the environment: the front end goes through env, or apt would stop at a prompt.
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
if [ ${#SUDO[@]} -gt 0 ]; then
  # sudo may ask for the password: ask before the output goes to the log.
  echo "Installing $count needs root; sudo may ask for your password."
  sudo -v
fi
step apt "Installing $count" install_missing
