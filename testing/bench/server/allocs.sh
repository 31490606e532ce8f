#!/usr/bin/env bash
# Heap allocations per proxied GET /api/v1/health through the bench shell of
# each build dir given (default build/default): each shell runs once idle and
# once under wrk (50 connections, 4 threads), and the difference is divided by
# the requests served. Prints figures only. The counter library and the
# upstream come from the first build dir.
# Usage: allocs.sh [build-dir ...]   BENCH_SECONDS (3) per loaded run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
(($#)) || set -- "$root/build/default"
first="$1/testing/bench/server"
secs="${BENCH_SECONDS:-3}"
source "$here/processes.sh"

"$first/pelkrow-bench-upstream" 4 > "$work/upstream.out" & pids+=($!)
up_port="$(wait_line "$work/upstream.out" port:)"

# Counts of one shell run ("malloc large aligned large"), then the requests it served.
counted_run() {  # shell-binary seconds
  ALLOC_COUNT_OUT="$work/counts" LD_PRELOAD="$first/alloc_count.so" "$1" "$up_port" 4 > "$work/shell.out" &
  local pid=$!
  local port cookie served=0
  port="$(wait_line "$work/shell.out" port:)"
  cookie="$(wait_line "$work/shell.out" cookie:)"
  if (($2 > 0)); then
    served="$(wrk -t2 -c50 -d"$2s" -H "Cookie: $cookie" "http://127.0.0.1:$port/api/v1/health" |
      awk '/requests in/ {print $1}')"
  fi
  kill -TERM "$pid"; wait "$pid" || true
  echo "$(cat "$work/counts") $served"
}

printf '%-50s %12s %12s %14s %12s\n' "allocations per proxied request" "malloc" "> 1 KiB" "aligned" "> 1 KiB"
for build in "$@"; do
  shell="$build/testing/bench/server/pelkrow-bench-shell"
  read -r m0 ml0 a0 al0 _ <<<"$(counted_run "$shell" 0)"
  read -r m1 ml1 a1 al1 n <<<"$(counted_run "$shell" "$secs")"
  awk -v b="$build" -v n="$n" -v m=$((m1 - m0)) -v ml=$((ml1 - ml0)) -v a=$((a1 - a0)) -v al=$((al1 - al0)) \
    'BEGIN { printf "%-50s %12.2f %12.2f %14.2f %12.2f\n", b, m/n, ml/n, a/n, al/n }'
done
