#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a bounded
# time from its seed corpus, printing executions per second and what it found.
#
#   scripts/fuzz.sh               # 10 s each
#   scripts/fuzz.sh 600           # 10 minutes each
#   scripts/fuzz.sh 60 cookie     # only the named targets
#
# New inputs go to build/fuzz-corpus/<target> (kept between runs, so a longer
# run goes on from there); crashing inputs to artifacts/fuzz/. Exit 1 on any finding.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
seconds="${1:-10}"
shift || true

cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz >/dev/null || { echo "fuzz: build failed"; exit 1; }

bin=build/fuzz/testing/fuzz
targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in "$bin"/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi

mkdir -p artifacts/fuzz
status=0
printf '%-16s %10s %10s %6s  %s\n' target runs exec/s new result
for t in "${targets[@]}"; do
  work="build/fuzz-corpus/$t"
  mkdir -p "$work"
  log="build/fuzz-corpus/$t.log"
  "$bin/fuzz_$t" "$work" "testing/fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="artifacts/fuzz/$t-" >"$log" 2>&1
  rc=$?
  stat() { sed -n "s/^stat::$1: *//p" "$log"; }
  result=ok
  if ((rc != 0)); then
    result="FOUND: $(grep -m1 -E 'ERROR|runtime error|SUMMARY' "$log") (see $log)"
    status=1
  fi
  printf '%-16s %10s %10s %6s  %s\n' "$t" "$(stat number_of_executed_units)" "$(stat average_exec_per_sec)" \
    "$(stat new_units_added)" "$result"
done
exit $status
