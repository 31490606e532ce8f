"""What the benches share: the process-tree memory reading, launching the desktop
app or Chromium in app mode under a private display, the static server for the
console files, and the median table the figures are printed in."""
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
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "testing", "window-harness"))
from desktop_harness import DesktopSession, wait_until  # noqa: E402

DIST = os.path.join(ROOT, "dist")
DEFAULT_APP = os.path.join(ROOT, "build", "default", "shell", "app", "pelkrow-desktop")
CHROMIUM_FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync"]
SETTLE = 3.0  # seconds after the measured moment before memory is read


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


def app_and_runs(argv):
    app = argv[1] if len(argv) > 1 else DEFAULT_APP
    runs = int(argv[2]) if len(argv) > 2 else 3
    return app, runs


def bench_app(app, page_time_js, what, timeout=20.0):
    """Starts the app and returns (seconds from exec to the page's own wall-clock
    time that page_time_js returns in ms, tree PSS in MiB, process count). The
    driver attaches only after the server is up; the page's timing is read after
    the fact."""
    s = DesktopSession(app)
    try:
        s._start_display()
        s._start_bus()
        t0 = time.time()
        s.start_app()
        s.wait_for_log("serving the UI on")
        s.start_driver()
        at = wait_until(lambda: s.driver.execute(page_time_js), timeout=timeout, what=what)
        time.sleep(SETTLE)
        mem, procs = tree_pss_mib(s.app_proc.pid)
        return at / 1000.0 - t0, mem, procs
    finally:
        s.close()


class QuietDistHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the console files from dist without logging each request."""

    def log_message(self, *args):
        pass

    def translate_path(self, path):
        return os.path.join(DIST, path.lstrip("/").split("?")[0])


def bench_chromium(handler, extra_flags, seen, key, what, extra_args=()):
    """Serves dist with handler, starts Chromium in app mode on it and returns
    (seconds from exec to seen[key], the wall-clock time the handler records,
    tree PSS in MiB, process count)."""
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    s = DesktopSession("/bin/true", driver=False)
    profile = tempfile.mkdtemp(prefix="pelkrow-bench-chromium-")
    try:
        s._start_display()
        s._start_bus()
        t0 = time.time()
        p = s._spawn(["chromium", *extra_flags, *CHROMIUM_FLAGS, f"--user-data-dir={profile}",
                      *extra_args, f"--app=http://127.0.0.1:{port}/"],
                     env=s.base_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: key in seen, timeout=60, what=what)
        time.sleep(SETTLE)
        mem, procs = tree_pss_mib(p.pid)
        return seen[key] - t0, mem, procs
    finally:
        s.close()
        server.shutdown()
        server.server_close()
        shutil.rmtree(profile, ignore_errors=True)


def print_runs(subjects, runs):
    """Runs each (label, fn) runs times; prints median (min..max) of time and memory."""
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
