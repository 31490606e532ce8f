"""Console bench: the console's first-paint files (raw and brotli at quality 11, as the
bundle stores them), then the desktop app, a bare WebKitGTK window (the engine's floor)
and Chromium in app mode, each showing the same console from the shell's own server in a
1280 x 820 view, in interleaved rounds: exec to the entry script's request (its arrival at
the server), exec to the first contentful paint, the app's phases in between, and the
proportional memory (PSS) of each whole process tree once it has painted. Prints figures
beside the references; asserts nothing.

    python3 testing/bench/console/bench.py [path/to/pelkrow-desktop] [rounds]
"""
import glob
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import DIST, SETTLE, med  # noqa: E402

REFERENCE = {"script": (225_998, 847_344), "sheet": (53_519, 144_568)}
REFERENCE_RUN = {"paint vs chromium": "0.99x (1,061 vs 1,073 ms)", "pss vs chromium": "0.69x (244.8 vs 351 MiB)"}


def brotli_size(path):
    with open(path, "rb") as f:
        raw = f.read()
    stored = subprocess.run(["brotli", "--quality=11", "--stdout"], input=raw, capture_output=True, check=True).stdout
    return len(stored), len(raw)


def first_paint_files():
    """What the page asks for before its first paint: its entry script, the modules and
    fonts it preloads and its one style sheet."""
    with open(os.path.join(DIST, "index.html"), encoding="utf-8") as f:
        page = f.read()
    named = re.findall(r'(?:src|href)="/(assets/[^"]+)"', page)
    if not named:
        raise SystemExit("dist/index.html names no assets: run npm run build in console/")
    return named


def print_sizes():
    print("console files for the first paint (stored = brotli q11)")
    total_s = total_r = 0
    for path in first_paint_files():
        s, r = brotli_size(os.path.join(DIST, path))
        total_s += s
        total_r += r
        print(f"  {path:<58} {s:>9,} / {r:>9,}")
    print(f"  {'together':<58} {total_s:>9,} / {total_r:>9,}")
    scripts = glob.glob(os.path.join(DIST, "assets", "*.js"))
    sheets = glob.glob(os.path.join(DIST, "assets", "*.css"))
    js = [brotli_size(p) for p in scripts]
    css = [brotli_size(p) for p in sheets]
    print(f"  all {len(scripts)} scripts {sum(s for s, _ in js):,} / {sum(r for _, r in js):,}"
          f" (reference one script {REFERENCE['script'][0]:,} / {REFERENCE['script'][1]:,});"
          f" {len(sheets)} style sheets {sum(s for s, _ in css):,} / {sum(r for _, r in css):,}"
          f" (reference one sheet {REFERENCE['sheet'][0]:,} / {REFERENCE['sheet'][1]:,})")
    print()


def main():
    app, runs = benchlib.app_and_runs(sys.argv)
    print_sizes()
    subjects = [
        ("pelkrow-desktop", lambda: benchlib.run_app(app)),
        ("bare WebKitGTK window", benchlib.run_bare_webview),
        ("chromium --app", benchlib.run_chromium),
    ]
    results = benchlib.interleaved(subjects, runs)
    print(f"first render, {runs} interleaved rounds, medians; memory {SETTLE:.0f} s after the first paint;"
          f" {benchlib.machine_note()}")
    print(f"{'subject':<24} {'exec→script':>12} {'exec→paint':>11} {'tree PSS':>10} {'procs':>6}   paint runs (ms)")
    summary = {}
    for label, rows in results.items():
        script = med([t["script"] for t, _, _ in rows]) * 1000
        paint = med([t["paint"] for t, _, _ in rows]) * 1000
        mem = med([m for _, m, _ in rows])
        summary[label] = (paint, mem)
        runs_text = " ".join(f"{t['paint'] * 1000:.0f}" for t, _, _ in rows)
        print(f"{label:<24} {script:>9.0f} ms {paint:>8.0f} ms {mem:>6.1f} MiB {med([n for _, _, n in rows]):>6.0f}"
              f"   {runs_text}")
    print()
    print("phases (medians, ms from exec): navigation start / script requested / script loaded / DOM ready / paint")
    for label, rows in results.items():
        cols = [med([t[k] for t, _, _ in rows]) * 1000 for k in ("navigation", "script", "script_loaded", "dom_ready", "paint")]
        print(f"  {label:<24} " + " / ".join(f"{c:.0f}" for c in cols))
    print()
    app_paint, app_mem = summary["pelkrow-desktop"]
    chromium_paint, chromium_mem = summary["chromium --app"]
    floor_paint, floor_mem = summary["bare WebKitGTK window"]
    print(f"app / chromium: first paint {app_paint / chromium_paint:.2f}x (goal <= 0.8; reference {REFERENCE_RUN['paint vs chromium']}),"
          f" tree PSS {app_mem / chromium_mem:.2f}x (reference {REFERENCE_RUN['pss vs chromium']})")
    print(f"app vs the bare WebKitGTK window: first paint {app_paint:.0f} vs {floor_paint:.0f} ms,"
          f" tree PSS {app_mem:.1f} vs {floor_mem:.1f} MiB (goal: PSS at most the floor's)")


if __name__ == "__main__":
    main()
