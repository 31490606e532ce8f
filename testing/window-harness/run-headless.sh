#!/usr/bin/env bash
# Runs the desktop app on a virtual display with its own session bus, saves a
# screenshot once the window shows the page, prints its path, and keeps the
# app running until it exits or Ctrl+C. PELKROW_RUN_SECONDS=N stops it after N
# seconds.
#   run-headless.sh <app> <screenshot.png>
set -euo pipefail
app="${1:?usage: run-headless.sh <app> <screenshot.png>}"
shot="${2:?usage: run-headless.sh <app> <screenshot.png>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ -z "${PELKROW_HEADLESS_INNER:-}" ]]; then
  mkdir -p "$(dirname "$shot")"
  # Xvfb picks a free display number and writes it to the pipe. Without
  # -noreset it would reset when the last client leaves (a window probe below)
  # and hang up on the app if it connected just then.
  tmp="$(mktemp -d)"
  mkfifo "$tmp/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
  read -r -t 20 number <"$tmp/display" || { echo "Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
  # No accessibility bus on a display nobody looks at.
  export DISPLAY=":$number" PELKROW_HEADLESS_INNER=1 NO_AT_BRIDGE=1
  status=0
  dbus-run-session -- bash "$here/run-headless.sh" "$app" "$shot" || status=$?
  exit "$status"
fi

# Inside the session bus: the app, then the screenshot.
log="$(mktemp)"
"$app" 2> >(tee "$log" >&2) &
pid=$!
stop() { kill -TERM "$pid" 2>/dev/null || true; }
trap stop INT TERM

shown=""
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  if grep -q 'serving the UI on' "$log" && xdotool search --onlyvisible --name '^Pelkrow$' >/dev/null 2>&1; then
    shown=1
    break
  fi
  sleep 0.1
done
if [[ -n "$shown" ]]; then
  # Give the page time to render its first screen.
  sleep "${PELKROW_SHOT_DELAY:-4}"
  import -window root "$shot"
  echo "screenshot: $shot"
else
  echo "the window did not show up" >&2
fi

if [[ -n "${PELKROW_RUN_SECONDS:-}" ]]; then
  ( sleep "$PELKROW_RUN_SECONDS"; kill -TERM "$pid" 2>/dev/null ) &
  timer=$!
fi
status=0
wait "$pid" || status=$?
# A signal from the trap interrupts wait; wait again for the real end.
if kill -0 "$pid" 2>/dev/null; then wait "$pid" || status=$?; fi
if [[ -n "${timer:-}" ]]; then kill "$timer" 2>/dev/null || true; fi
rm -f "$log"
exit "$status"
