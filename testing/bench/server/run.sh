#!/usr/bin/env bash
# Loopback server benches; prints figures, asserts nothing. 127.0.0.1 only,
# every run bounded (<= 10 s). Usage: run.sh [build-dir]   (default build/default)
#  1. the script module (~850 KB, brotli-decompressed per request) with wrk, keep-alive;
#  2. GET /api/v1/health: direct to the upstream, through the shell, and through
#     nginx as a reverse proxy opening a new upstream connection per request;
#  3. WebSocket round trips direct vs through the shell's tunnel;
#  4. resident memory of the shell with 200 open tunnels.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${1:-$root/build/default}"
bin="$build/testing/bench/server"
secs="${BENCH_SECONDS:-8}"
threads="${BENCH_THREADS:-4}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_line() {  # file, prefix
  for _ in $(seq 100); do
    if grep -q "^$2" "$1" 2>/dev/null; then sed -n "s/^$2 //p" "$1" | head -1; return; fi
    sleep 0.05
  done
  echo "no '$2' in $1" >&2; exit 1
}

"$bin/pelkrow-bench-upstream" "$threads" > "$work/upstream.out" & pids+=($!)
up_port="$(wait_line "$work/upstream.out" port:)"
"$bin/pelkrow-bench-shell" "$up_port" "$threads" > "$work/shell.out" & shell_pid=$!; pids+=($shell_pid)
shell_port="$(wait_line "$work/shell.out" port:)"
cookie="$(wait_line "$work/shell.out" cookie:)"

ng_port="$(free_port)"
mkdir -p "$work/nginx/logs"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes $threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$ng_port;
    # No upstream keepalive: one new connection per request, as the shell does.
    location / { proxy_pass http://127.0.0.1:$up_port; }
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' & pids+=($!)
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$ng_port/api/v1/health" && break; sleep 0.05; done

# wrk: "rps p50 p99" (latencies as wrk prints them).
run_wrk() {  # url connections
  local out
  out="$(wrk -t2 -c"$2" -d"${secs}s" --latency -H "Cookie: $cookie" "$1")"
  local rps p50 p99
  rps="$(awk '/Requests\/sec/ {print $2}' <<<"$out")"
  p50="$(awk '$1=="50%" {print $2}' <<<"$out")"
  p99="$(awk '$1=="99%" {print $2}' <<<"$out")"
  echo "$rps $p50 $p99"
}
to_us() { awk -v v="$1" 'BEGIN { n=v+0; if (v ~ /us$/) print n; else if (v ~ /ms$/) print n*1000; else print n*1000000 }'; }

rss() { awk '/VmRSS/ {print $2}' "/proc/$shell_pid/status"; }
before="$(rss)"  # fresh, before any other run
mkfifo "$work/hold.in"
"$bin/pelkrow-bench-ws" hold "$shell_port" "$cookie" 200 < "$work/hold.in" > "$work/hold.out" & hold_pid=$!; pids+=($hold_pid)
exec 9>"$work/hold.in"
wait_line "$work/hold.out" open: > /dev/null
sleep 0.5
during="$(rss)"
exec 9>&-
wait "$hold_pid" 2>/dev/null || true
echo "shell RSS: ${before} kB idle at start, ${during} kB with 200 open tunnels ($(( (during - before) )) kB more, $(( (during - before) * 1024 / 200 )) B per tunnel)"
echo "== loopback server bench ($threads worker threads each; ${secs}s per run; $(nproc) cores shared)"
read -r a_rps a_p50 a_p99 <<<"$(run_wrk "http://127.0.0.1:$shell_port/assets/app.js" 16)"
echo "script module (850 KB, decompressed per request), keep-alive, 16 conns: $a_rps req/s  p50 $a_p50  p99 $a_p99"

read -r d_rps d_p50 d_p99 <<<"$(run_wrk "http://127.0.0.1:$up_port/api/v1/health" 50)"
read -r s_rps s_p50 s_p99 <<<"$(run_wrk "http://127.0.0.1:$shell_port/api/v1/health" 50)"
read -r n_rps n_p50 n_p99 <<<"$(run_wrk "http://127.0.0.1:$ng_port/api/v1/health" 50)"
printf '%-34s %12s %10s %10s\n' "GET /api/v1/health, 50 conns" "req/s" "p50" "p99"
printf '%-34s %12s %10s %10s\n' "direct to upstream" "$d_rps" "$d_p50" "$d_p99"
printf '%-34s %12s %10s %10s\n' "through the shell" "$s_rps" "$s_p50" "$s_p99"
printf '%-34s %12s %10s %10s\n' "through nginx (new conn/request)" "$n_rps" "$n_p50" "$n_p99"
awk -v s="$s_rps" -v n="$n_rps" -v d="$d_rps" -v sp="$(to_us "$s_p99")" -v np="$(to_us "$n_p99")" 'BEGIN {
  printf "shell / nginx: %.2fx req/s (target >= 1.0), p99 %.0f us vs %.0f us (%s)\n", s/n, sp, np, (sp <= np ? "no worse" : "worse")
  printf "shell / direct: %.2fx req/s\n", s/d }'

ws_secs=$(( secs < 5 ? secs : 5 ))
lat_direct="$("$bin/pelkrow-bench-ws" run "$up_port" "$cookie" "$ws_secs" 1 1)"
lat_shell="$("$bin/pelkrow-bench-ws" run "$shell_port" "$cookie" "$ws_secs" 1 1)"
thr_direct="$("$bin/pelkrow-bench-ws" run "$up_port" "$cookie" "$ws_secs" 4 64)"
thr_shell="$("$bin/pelkrow-bench-ws" run "$shell_port" "$cookie" "$ws_secs" 4 64)"
echo "WebSocket latency, 1 conn, one 64 B message at a time: direct  $lat_direct"
echo "WebSocket latency, 1 conn, one 64 B message at a time: shell   $lat_shell"
echo "WebSocket throughput, 4 conns, 64 messages in flight:  direct  $thr_direct"
echo "WebSocket throughput, 4 conns, 64 messages in flight:  shell   $thr_shell"
awk -v a="$(awk '{print $2}' <<<"$thr_shell")" -v b="$(awk '{print $2}' <<<"$thr_direct")" \
  -v c="$(awk '{print $2}' <<<"$lat_shell")" -v d="$(awk '{print $2}' <<<"$lat_direct")" \
  'BEGIN { printf "tunnel / direct: %.2fx msgs/s in flight (target >= 0.9), %.2fx one at a time\n", a/b, c/d }'

