"""Where the desktop app's start-up goes, from exec to the console's first paint: the app
runs under strace (system calls that mark a phase only, filtered in the kernel), in the
console bench's set-up. Prints, per round and as medians, the moments (ms from exec) the
shell connects to the display (GTK up), opens its loopback listener, launches the network
and web processes, the web process opens its GL driver (WebKit's display needs one even
when drawing in software: Mesa's software driver with LLVM), the session link and the page
reach the shell's server, and the page's own milestones. Tracing slows every traced call a
little: compare phases within one run, and use bench.py for the figures. Needs strace.

    python3 testing/bench/console/startup_phases.py [path/to/pelkrow-desktop] [rounds]
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib  # noqa: E402
from benchlib import med  # noqa: E402

TRACED = "execve,connect,bind,openat,recvfrom"
LINE = re.compile(r'^(\d+)\s+([\d.]+)\s+(.*)$')

WEB_PROCESS_EXEC = re.compile(r'execve\("[^"]*WebKitWebProcess"')
# (label, what the call looks like); the first match counts: in the shell's own process,
# in any process, in the web process.
SHELL_PHASES = [
    ("GTK up", re.compile(r'connect\(.*X11-unix')),
    ("listener open", re.compile(r'bind\(.*AF_INET')),
]
ANY_PHASES = [
    ("network process launched", re.compile(r'execve\("[^"]*WebKitNetworkProcess"')),
    ("web process launched", WEB_PROCESS_EXEC),
    ("session link at the server", re.compile(r'recvfrom.*"GET /__pelkrow/session')),
    ("page asked at the server", re.compile(r'recvfrom.*"GET / HTTP')),
]
WEB_PHASES = [
    ("web process: GL driver opened", re.compile(r'openat\(.*/dri/[^"]*_dri\.so"')),
]
PAGE_PHASES = [("navigation start", "navigation"), ("entry script asked", "script"),
               ("DOM ready", "dom_ready"), ("first contentful paint", "paint")]


def phases(trace_path, page):
    rows = []
    with open(trace_path, errors="replace") as f:
        for line in f:
            m = LINE.match(line)
            if m:
                rows.append((int(m.group(1)), float(m.group(2)), m.group(3)))
    exec_pid, exec_at = rows[0][0], rows[0][1]
    web_pids = {pid for pid, _, call in rows if WEB_PROCESS_EXEC.search(call)}
    found = {}
    for pid, at, call in rows:
        for label, rx in SHELL_PHASES:
            if pid == exec_pid and label not in found and rx.search(call):
                found[label] = at
        for label, rx in ANY_PHASES:
            if label not in found and rx.search(call):
                found[label] = at
        for label, rx in WEB_PHASES:
            if pid in web_pids and label not in found and rx.search(call):
                found[label] = at
    out = {label: (at - exec_at) * 1000 for label, at in found.items()}
    # The page's milestones count from the harness's start of the program; shift them to exec.
    for label, key in PAGE_PHASES:
        if page.get(key) is not None:
            out[label] = (page["started"] + page[key] - exec_at) * 1000
    return out


def one_round(app):
    folder = tempfile.mkdtemp(prefix="pelkrow-bench-trace-")
    trace = os.path.join(folder, "trace")
    try:
        wrapper = ["strace", "-f", "-ttt", "--seccomp-bpf", "-e", f"trace={TRACED}", "-s", "48", "-o", trace]
        page, _, _ = benchlib.run_app(app, wrapper=wrapper)
        return phases(trace, page)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if not shutil.which("strace"):
        raise SystemExit("this bench needs strace (apt-get install strace)")
    app, runs = benchlib.app_and_runs(sys.argv)
    rounds = [one_round(app) for _ in range(runs)]
    labels = [label for label, _ in SHELL_PHASES + ANY_PHASES + WEB_PHASES + PAGE_PHASES]
    def order(label):  # by median; phases never seen go last
        middle = med([r.get(label) for r in rounds])
        return middle if middle == middle else float("inf")

    labels.sort(key=order)
    print(f"desktop app start-up phases under strace, ms from exec, {runs} rounds; {benchlib.machine_note()}")
    for label in labels:
        values = [r.get(label) for r in rounds]
        cells = " ".join(f"{v:6.0f}" if v is not None else "     -" for v in values)
        middle = med(values)
        print(f"  {label:<32} {middle:6.0f}   ({cells})" if middle == middle else f"  {label:<32}      -   ({cells})")


if __name__ == "__main__":
    main()
