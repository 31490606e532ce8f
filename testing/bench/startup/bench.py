"""Start-up bench: time from exec to the page's script request, and the
proportional memory (PSS) of the whole process tree with the page loaded, for
the desktop app and for Chromium in app mode on the same console files.
Prints figures only; asserts nothing.

    python3 testing/bench/startup/bench.py [path/to/pelkrow-desktop] [runs]
"""
import http.server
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
from desktop_harness import DesktopSession, free_port, wait_until  # noqa: E402

DIST = os.path.join(ROOT, "dist")
CHROMIUM_FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync"]
SETTLE = 3.0  # seconds after the script request before memory is read


def process_tree(root_pid):
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat.rsplit(")", 1)[1].split()[1])
        children.setdefault(ppid, []).append(int(name))
    tree, todo = [], [root_pid]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_pss_mib(root_pid):
    pids = process_tree(root_pid)
    return sum(pss_kib(p) for p in pids) / 1024.0, len(pids)


def bench_app(app):
    # The driver attaches only after the server is up; the page's own timing
    # tells when the script was requested.
    s = DesktopSession(app)
    try:
        s._start_display()
        s._start_bus()
        t0 = time.time()
        s.start_app()
        s.wait_for_log("serving the UI on")
        s.start_driver()
        d = s.driver
        script_at = wait_until(lambda: d.execute(
            "const e = performance.getEntriesByType('resource').find(e => /\\/assets\\/.*\\.js$/.test(e.name));"
            "return e ? performance.timeOrigin + e.startTime : null;"), what="the script request")
        time.sleep(SETTLE)
        mem, procs = tree_pss_mib(s.app_proc.pid)
        return script_at / 1000.0 - t0, mem, procs
    finally:
        s.close()


class _Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def bench_chromium(extra_flags, label):
    seen = {}

    class Handler(_Quiet):
        def do_GET(self):
            if self.path.startswith("/assets/") and self.path.endswith(".js") and "js" not in seen:
                seen["js"] = time.time()
            # Paths without a file get the page, as the shell's own server does.
            if not os.path.exists(os.path.join(DIST, self.path.lstrip("/").split("?")[0])):
                self.path = "/index.html"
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
                      f"--app=http://127.0.0.1:{port}/"],
                     env=s.base_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "js" in seen, timeout=60, what=f"{label}'s script request")
        time.sleep(SETTLE)
        mem, procs = tree_pss_mib(p.pid)
        return seen["js"] - t0, mem, procs
    finally:
        s.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    app = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "default", "shell", "app", "pelkrow-desktop")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    subjects = [
        ("pelkrow-desktop", lambda: bench_app(app)),
        ("chromium --app --headless", lambda: bench_chromium(["--headless"], "chromium headless")),
        ("chromium --app (windowed)", lambda: bench_chromium([], "chromium")),
    ]
    print(f"start-up bench, {runs} runs each, median (min..max); memory {SETTLE:.0f} s after the script request")
    print(f"{'subject':<28} {'exec → script request':>24} {'tree PSS':>22} {'processes':>10}")
    for name, fn in subjects:
        times, mems, counts = [], [], []
        for _ in range(runs):
            t, m, n = fn()
            times.append(t * 1000)
            mems.append(m)
            counts.append(n)
        print(f"{name:<28} {statistics.median(times):>9.0f} ms ({min(times):.0f}..{max(times):.0f})"
              f" {statistics.median(mems):>8.1f} MiB ({min(mems):.0f}..{max(mems):.0f})"
              f" {statistics.median(counts):>6.0f}")


if __name__ == "__main__":
    main()
