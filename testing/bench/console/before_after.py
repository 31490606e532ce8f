"""Console first paint, before and after: the desktop app, a bare WebKitGTK window and
Chromium in app mode, each once with the console of another build (before) and once with
this tree's build (after), all in interleaved rounds, so that a change to the console is
compared within one run on a shared machine. Prints medians; asserts nothing.

The other build is a CMake build folder configured with PELKROW_CONSOLE_DIST pointing at
the console to compare against, for example main's:

    git archive main console | tar -x -C /tmp/before
    ln -s "$PWD/console/node_modules" /tmp/before/console/node_modules
    (cd /tmp/before/console && npx vite build --outDir /tmp/before/dist)
    cmake -S . -B build/before -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKROW_CONSOLE_DIST=/tmp/before/dist
    cmake --build build/before -j4 --target pelkrow-desktop pelkrow-test-host
    python3 testing/bench/console/before_after.py build/before [rounds]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import BUILD, med  # noqa: E402

PHASES = ("navigation", "script", "script_loaded", "dom_ready", "paint")


def contenders(label, build):
    host = os.path.join(build, "testing", "test-host", "pelkrow-test-host")

    def served_by_this_build(run):
        def go():
            benchlib.TEST_HOST = host
            return run()
        return go

    return [
        (f"app, {label}", lambda: benchlib.run_app(os.path.join(build, "shell", "app", "pelkrow-desktop"))),
        (f"bare window, {label}", served_by_this_build(benchlib.run_bare_webview)),
        (f"chromium, {label}", served_by_this_build(benchlib.run_chromium)),
    ]


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    before = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    results = benchlib.interleaved(contenders("before", before) + contenders("after", BUILD), runs)
    print(f"first render, {runs} interleaved rounds, medians (ms from exec); {benchlib.machine_note()}")
    print(f"{'subject':<22} {'nav':>5} {'script':>7} {'loaded':>7} {'DOM':>5} {'paint':>6} {'nav→paint':>10}   paint runs (ms)")
    for label, rows in results.items():
        at = {k: med([t[k] for t, _, _ in rows]) * 1000 for k in PHASES}
        own = med([t["paint"] - t["navigation"] for t, _, _ in rows]) * 1000
        runs_text = " ".join(f"{t['paint'] * 1000:.0f}" for t, _, _ in rows)
        print(f"{label:<22} {at['navigation']:5.0f} {at['script']:7.0f} {at['script_loaded']:7.0f} {at['dom_ready']:5.0f}"
              f" {at['paint']:6.0f} {own:10.0f}   {runs_text}")


if __name__ == "__main__":
    main()
