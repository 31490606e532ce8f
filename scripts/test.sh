#!/usr/bin/env bash
# Builds everything and runs every test: the shell's suites through ctest and
# the console's through Vitest. Each suite starts what it needs and stops it.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh || { echo "setup failed"; exit 1; }

status=0
echo "== shell (ctest)"
# A private X server and session bus for the suites that need a desktop (the
# tray item); the real-window suites start their own.
dbus-run-session -- xvfb-run -a ctest --preset default -j4 || status=1

# The sanitizer build of the unit and socket suites and the short fuzz runs go
# on beside the console suites, at a lower priority so the browser tests keep
# their pace.
mkdir -p build
nice -n 10 bash scripts/sanitizer-tests.sh > build/sanitizer-tests.log 2>&1 &
sanitizers=$!

echo "== console (vitest)"
(cd console && npx vitest run) || status=1

echo "== contract and browser end-to-end (vitest)"
(cd console && npx vitest run --config vitest.e2e.config.ts) || status=1

wait $sanitizers
sanitizer_status=$?
cat build/sanitizer-tests.log
((sanitizer_status == 0)) || status=1

exit $status
