#!/usr/bin/env bash
# Installs what the project needs on a fresh Debian 12 machine (as root), then
# builds the console and the shell. Safe to run again: it skips what is there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libboost1.81-dev libtomlplusplus-dev libbrotli-dev brotli libpng-dev libsodium-dev
  libcurl4-openssl-dev libgtest-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libnotify-dev
  python3 util-linux xvfb xauth dbus dbus-x11 x11-apps xdotool imagemagick
  webkit2gtk-driver dunst chromium wrk nginx-light
  libarchive-dev minisign openssl desktop-file-utils appstream
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt (a second set-up, the machine's own unattended upgrade at boot)
  # may hold the package lock: wait for it rather than fail at once.
  lock_wait=(-o DPkg::Lock::Timeout=600)
  if fuser /var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock >/dev/null 2>&1; then
    echo "setup: waiting for another package manager to finish (up to 10 min)"
  fi
  apt-get "${lock_wait[@]}" update -qq
  apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm projects: the console, and the test tools (stand-in Supervisor, its Node.js).
for dir in console testing/supervisor-standin testing/e2e; do
  if [[ -f "$dir/package-lock.json" ]]; then
    stamp="$dir/node_modules/.pelkrow-stamp"
    if [[ ! -f "$stamp" || "$dir/package-lock.json" -nt "$stamp" ]]; then
      echo "setup: npm ci in $dir"
      (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
      touch "$stamp"
    fi
  fi
done

echo "setup: building the console"
(cd console && npm run --silent build)

echo "setup: building the shell"
cmake --preset default >/dev/null
cmake --build --preset default
