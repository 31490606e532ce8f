#!/usr/bin/env bash
# Prints the updater's signature check and install times beside minisign and tar.
# usage: testing/bench/updater/run.sh [build-dir] [package MiB]
set -euo pipefail
build="${1:-build/default}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/testing/bench/updater/pelkrow-bench-updater" "$work/bench" "${2:-128}"
