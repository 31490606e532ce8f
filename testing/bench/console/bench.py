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
import http.server
import importlib.util
import os
import shutil
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "testing", "window-harness"))
from desktop_harness import DesktopSession, wait_until  # noqa: E402

# The start-up bench's process-tree memory and Chromium flags; loaded by path, as it is
# also called bench.py.
_startup = importlib.util.spec_from_file_location("startup_bench", os.path.join(ROOT, "testing", "bench", "startup", "bench.py"))
startup_bench = importlib.util.module_from_spec(_startup)
_startup.loader.exec_module(startup_bench)
CHROMIUM_FLAGS, tree_pss_mib = startup_bench.CHROMIUM_FLAGS, startup_bench.tree_pss_mib

DIST = os.path.join(ROOT, "dist")
REFERENCE_SCRIPT = {"stored": 225_998, "real": 847_344}
SETTLE = 3.0  # seconds after the first paint before memory is read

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
    s = DesktopSession(app)
    try:
        s._start_display()
        s._start_bus()
        t0 = time.time()
        s.start_app()
        s.wait_for_log("serving the UI on")
        s.start_driver()
        painted = wait_until(lambda: s.driver.execute(FIRST_PAINT), timeout=60, what="the console's first paint")
        time.sleep(SETTLE)
        mem, procs = tree_pss_mib(s.app_proc.pid)
        return painted / 1000.0 - t0, mem, procs
    finally:
        s.close()


def bench_chromium(extra_flags):
    seen = {}
    with open(os.path.join(DIST, "index.html"), encoding="utf-8") as f:
        page = f.read().replace("<head>", "<head>" + PAINT_OBSERVER, 1).encode()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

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

        def translate_path(self, path):
            return os.path.join(DIST, path.lstrip("/").split("?")[0])

    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    s = DesktopSession("/bin/true", driver=False)
    profile = tempfile.mkdtemp(prefix="pelkrow-bench-chromium-")
    try:
        s._start_display()
        s._start_bus()
        t0 = time.time()
        p = s._spawn(["chromium", *extra_flags, *CHROMIUM_FLAGS, f"--user-data-dir={profile}",
                      "--window-size=1280,820", f"--app=http://127.0.0.1:{port}/"],
                     env=s.base_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "paint" in seen, timeout=60, what="Chromium's first paint")
        time.sleep(SETTLE)
        mem, procs = tree_pss_mib(p.pid)
        return seen["paint"] - t0, mem, procs
    finally:
        s.close()
        server.shutdown()
        server.server_close()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    app = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "default", "shell", "app", "pelkrow-desktop")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3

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
    for label, fn in subjects:
        times, mems, counts = [], [], []
        for _ in range(runs):
            t, m, n = fn()
            times.append(t * 1000)
            mems.append(m)
            counts.append(n)
        print(f"{label:<28} {statistics.median(times):>9.0f} ms ({min(times):.0f}..{max(times):.0f})"
              f" {statistics.median(mems):>8.1f} MiB ({min(mems):.0f}..{max(mems):.0f})"
              f" {statistics.median(counts):>6.0f}", flush=True)


if __name__ == "__main__":
    main()
