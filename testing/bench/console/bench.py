"""Console bench: the size of the console's script (raw and brotli at quality 11,
as the bundle stores it), the time from exec to the first contentful paint of the
console, and the proportional memory (PSS) of the whole process tree once it has
painted, for the desktop app and for Chromium in app mode on the same files.
Prints figures beside the reference; asserts nothing.

    python3 testing/bench/console/bench.py [path/to/pelkrow-desktop] [runs]

The app's paint time comes from the page's own paint timing, read through WebKit's
WebDriver after the fact; Chromium's from the same entry, sent back by a two-line
observer the static server adds to index.html. Both are wall-clock times
(performance.timeOrigin + startTime) against the moment the process was started.
"""
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import DIST, SETTLE  # noqa: E402

REFERENCE_SCRIPT = {"stored": 225_998, "real": 847_344}

PAINT_OBSERVER = (
    "<script>new PerformanceObserver(l => { for (const e of l.getEntries()) if (e.name === 'first-contentful-paint')"
    " navigator.sendBeacon('/__bench/paint', String(performance.timeOrigin + e.startTime)); })"
    ".observe({type: 'paint', buffered: true});</script>"
)

FIRST_PAINT = (
    "const e = performance.getEntriesByName('first-contentful-paint')[0];"
    "const root = document.getElementById('root');"
    "return e && root && root.childElementCount > 0 ? performance.timeOrigin + e.startTime : null;"
)


def script_sizes():
    scripts = glob.glob(os.path.join(DIST, "assets", "index-*.js"))
    if len(scripts) != 1:
        raise SystemExit(f"expected one dist/assets/index-*.js, found {scripts}: run npm run build in console/")
    with open(scripts[0], "rb") as f:
        raw = f.read()
    stored = subprocess.run(["brotli", "--quality=11", "--stdout"], input=raw, capture_output=True, check=True).stdout
    return os.path.basename(scripts[0]), len(raw), len(stored)


def bench_app(app):
    return benchlib.bench_app(app, FIRST_PAINT, what="the console's first paint", timeout=60)


def bench_chromium(extra_flags):
    seen = {}
    with open(os.path.join(DIST, "index.html"), encoding="utf-8") as f:
        page = f.read().replace("<head>", "<head>" + PAINT_OBSERVER, 1).encode()

    class Handler(benchlib.QuietDistHandler):
        def do_POST(self):
            length = int(self.headers.get("content-length") or 0)
            body = self.rfile.read(length).decode()
            if self.path == "/__bench/paint" and "paint" not in seen:
                seen["paint"] = float(body) / 1000.0
            self.send_response(204)
            self.end_headers()

        def do_GET(self):
            path = self.path.split("?")[0]
            # Paths without a file get the page, as the shell's own server does.
            if path == "/" or not os.path.isfile(os.path.join(DIST, path.lstrip("/"))):
                self.send_response(200)
                self.send_header("content-type", "text/html; charset=utf-8")
                self.send_header("content-length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)
                return
            super().do_GET()

    return benchlib.bench_chromium(Handler, extra_flags, seen, "paint", what="Chromium's first paint",
                                   extra_args=["--window-size=1280,820"])


def main():
    app, runs = benchlib.app_and_runs(sys.argv)

    name, raw, stored = script_sizes()
    ref = REFERENCE_SCRIPT
    print(f"console script {name}")
    print(f"{'':<14} {'ours':>12} {'reference':>12} {'ours/ref':>9}")
    print(f"{'real':<14} {raw:>12,} {ref['real']:>12,} {raw / ref['real']:>8.2f}x")
    print(f"{'brotli q11':<14} {stored:>12,} {ref['stored']:>12,} {stored / ref['stored']:>8.2f}x")
    print()

    subjects = [
        ("pelkrow-desktop", lambda: bench_app(app)),
        ("chromium --app (windowed)", lambda: bench_chromium([])),
        ("chromium --app --headless", lambda: bench_chromium(["--headless"])),
    ]
    print(f"first render, {runs} runs each, median (min..max); memory {SETTLE:.0f} s after the first paint")
    print(f"{'subject':<28} {'exec → first paint':>22} {'tree PSS':>22} {'processes':>10}")
    benchlib.print_runs(subjects, runs)


if __name__ == "__main__":
    main()
