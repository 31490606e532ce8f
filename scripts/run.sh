#!/usr/bin/env bash
# Builds and runs the Pelkrow desktop shell. Without a display it runs the app
# under Xvfb, saves a screenshot of the window and says where.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh

export PELKROW_HOME="${PELKROW_HOME:-$here/build/demo-home}"
mkdir -p "$PELKROW_HOME"
app="$here/build/default/shell/app/pelkrow-desktop"

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$app"
fi
exec bash testing/window-harness/run-headless.sh "$app" "$here/artifacts/pelkrow-window.png"
