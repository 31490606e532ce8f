"""Start-up bench: time from exec to the page's script request, and the
proportional memory (PSS) of the whole process tree with the page loaded, for
the desktop app and for Chromium in app mode on the same console files.
Prints figures only; asserts nothing.

    python3 testing/bench/startup/bench.py [path/to/pelkrow-desktop] [runs]
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import DIST, SETTLE  # noqa: E402

SCRIPT_REQUESTED = (
    "const e = performance.getEntriesByType('resource').find(e => /\\/assets\\/.*\\.js$/.test(e.name));"
    "return e ? performance.timeOrigin + e.startTime : null;"
)


def bench_app(app):
    return benchlib.bench_app(app, SCRIPT_REQUESTED, what="the script request")


def bench_chromium(extra_flags, label):
    seen = {}

    class Handler(benchlib.QuietDistHandler):
        def do_GET(self):
            if self.path.startswith("/assets/") and self.path.endswith(".js") and "js" not in seen:
                seen["js"] = time.time()
            # Paths without a file get the page, as the shell's own server does.
            if not os.path.exists(os.path.join(DIST, self.path.lstrip("/").split("?")[0])):
                self.path = "/index.html"
            super().do_GET()

    return benchlib.bench_chromium(Handler, extra_flags, seen, "js", what=f"{label}'s script request")


def main():
    app, runs = benchlib.app_and_runs(sys.argv)
    subjects = [
        ("pelkrow-desktop", lambda: bench_app(app)),
        ("chromium --app --headless", lambda: bench_chromium(["--headless"], "chromium headless")),
        ("chromium --app (windowed)", lambda: bench_chromium([], "chromium")),
    ]
    print(f"start-up bench, {runs} runs each, median (min..max); memory {SETTLE:.0f} s after the script request")
    print(f"{'subject':<28} {'exec → script request':>24} {'tree PSS':>22} {'processes':>10}")
    benchlib.print_runs(subjects, runs)


if __name__ == "__main__":
    main()
