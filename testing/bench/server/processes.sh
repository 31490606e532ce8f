# Sourced by the bench scripts: a scratch folder `$work`, the started
# processes in `pids` (ended, and the folder removed, on exit), and waiting for
# a process's line.
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The rest of the first line of `file` that starts with `prefix`, waited for up to 10 s.
wait_line() {  # file, prefix
  for _ in $(seq 200); do
    if grep -q "^$2" "$1" 2>/dev/null; then sed -n "s/^$2 //p" "$1" | head -1; return; fi
    sleep 0.05
  done
  echo "no '$2' in $1" >&2; exit 1
}
