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
  python3 util-linux xvfb xauth dbus dbus-x11 x11-apps x11-utils xdotool imagemagick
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
  # may hold the package locks: wait for them rather than fail at once.
  # DPkg::Lock::Timeout covers dpkg's locks only; apt-get still fails at once
  # on the package lists' lock (update) and the download folder's lock
  # (install), so a failure on one of those is tried again until the deadline.
  waiting_said=0
  # On standard error: the install's own output is thrown away.
  say_waiting() {
    ((waiting_said)) || echo "setup: waiting for another package manager to finish (up to 10 min)" >&2
    waiting_said=1
  }
  # Whether another process holds one of the locks now (by the lock file's
  # inode in the kernel's lock table: no extra tools on a fresh machine).
  lock_held() {
    local f ino
    for f in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock; do
      ino="$(stat -c %i "$f" 2>/dev/null)" || continue
      grep -q ":$ino " /proc/locks 2>/dev/null && return 0
    done
    return 1
  }
  apt_get() {
    local deadline=$((SECONDS + 600)) log rc
    log="$(mktemp)"
    while :; do
      if lock_held; then say_waiting; fi
      rc=0
      apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$log" || rc=$?
      # The lock's path is in apt's message whatever the language.
      if ((rc == 0)) || ((SECONDS >= deadline)) ||
        ! grep -Eq '^E: .*/var/(lib/apt/lists|cache/apt/archives)/lock' "$log"; then
        cat "$log" >&2
        rm -f "$log"
        return "$rc"
      fi
      say_waiting
      sleep 5
    done
  }
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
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
