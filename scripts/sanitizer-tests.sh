#!/usr/bin/env bash
# The shell's unit and socket suites again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the `debug` preset); the real-window suites stay
# out. Then each fuzz target for a few seconds, unless --no-fuzz is given
# (scripts/test.sh runs the fuzz targets as a phase of their own).
#   bash scripts/sanitizer-tests.sh [--no-fuzz]
set -uo pipefail
fuzz=1
[[ "${1:-}" == --no-fuzz ]] && fuzz=0
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="${PELKROW_SANITIZER_JOBS:-2}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/testing/sanitizers/lsan-suppressions.txt:print_suppressions=0"
export NO_AT_BRIDGE=1  # no accessibility bus in a test session

status=0
echo "== sanitizers: unit and socket suites (ASan + UBSan)"
if cmake --preset debug >/dev/null && cmake --build --preset debug -j"$jobs" --target pelkrow_test_suites >/dev/null; then
  # Every GoogleTest suite and the script suites beside them; the real-window ones need the app.
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --preset debug -j"$jobs" -LE window --timeout 300 || status=1
else
  echo "sanitizers: build failed"
  status=1
fi

if ((fuzz)); then
  echo "== fuzzing: each target briefly (scripts/fuzz.sh SECONDS for longer runs)"
  bash scripts/fuzz.sh "${PELKROW_FUZZ_SECONDS:-5}" || status=1
fi
exit $status
