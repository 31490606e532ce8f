"""Hostile connections against the real loopback server (pelkrow-test-host):
what 2,000 slow request heads and 1,100 idle connections cost it in
descriptors and memory, and how long the window's own requests take meanwhile.

    python3 testing/bench/connections/bench.py [build/default]

The server starts with a soft descriptor limit of 1,024 (a common desktop
default) under a higher hard limit, as a desktop session gives it. Prints
figures only. Reference before the bounds: 1,100 idle connections at that
limit stopped the window's requests; 2,000 heads of 391 KB held 842 MB.
Takes about a minute: it waits for the server's 30 s head bound.
"""
import http.client
import os
import re
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "default")
HOST_BIN = os.path.join(BUILD, "testing", "test-host", "pelkrow-test-host")
SLOW_HEADS = 2000
IDLE = 1100
HEAD_BYTES = 60 * 1024  # just under the server's head bound, never finished


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1)) / 1024.0


def fds(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def window_request_ms(port, cookie, count=40):
    """Fresh connection per request, as a page opening a new one would."""
    times = []
    for _ in range(count):
        began = time.perf_counter()
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        try:
            c.request("GET", "/", headers={"Host": f"127.0.0.1:{port}", "Cookie": cookie})
            r = c.getresponse()
            r.read()
            ok = r.status == 200
        except OSError:
            ok = False
        finally:
            c.close()
        times.append((time.perf_counter() - began) * 1000 if ok else None)
    done = sorted(t for t in times if t is not None)
    failed = len(times) - len(done)
    if not done:
        return "all failed"
    p95 = done[min(len(done) - 1, int(len(done) * 0.95))]
    return f"median {statistics.median(done):.2f} ms, p95 {p95:.2f} ms, failed {failed}/{count}"


def open_many(port, count, payload):
    socks = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", port))
        if payload:
            s.setblocking(False)
            try:
                s.send(payload)
            except BlockingIOError:
                pass
        socks.append(s)
    return socks


def main():
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    server_hard = min(hard, 65536)

    def limit_server():
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(1024, server_hard), server_hard))

    home = tempfile.mkdtemp(prefix="pelkrow-bench-conn-")
    host = subprocess.Popen([HOST_BIN], env=dict(os.environ, PELKROW_HOME=home), stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            preexec_fn=limit_server)
    try:
        link = ""
        while not link.startswith("session-link: "):
            link = host.stdout.readline()
        url = link.split(" ", 1)[1].strip()
        port = int(re.search(r":(\d+)/", url).group(1))
        c = http.client.HTTPConnection("127.0.0.1", port)
        c.request("GET", url[url.index("/__pelkrow"):], headers={"Host": f"127.0.0.1:{port}"})
        r = c.getresponse()
        r.read()
        cookie = r.getheader("set-cookie").split(";")[0]
        c.close()
        with open(f"/proc/{host.pid}/limits") as f:
            nofile = re.search(r"Max open files\s+(\d+)\s+(\d+)", f.read())

        print(f"server descriptor limit: soft {nofile.group(1)}, hard {nofile.group(2)} (started at soft 1024)")
        print(f"{'moment':<44} {'fds':>6} {'RSS MiB':>8}  window's request")

        def row(moment):
            print(f"{moment:<44} {fds(host.pid):>6} {rss_mib(host.pid):>8.1f}  {window_request_ms(port, cookie)}",
                  flush=True)

        row("idle")
        idle = open_many(port, IDLE, b"")
        time.sleep(0.5)
        row(f"{IDLE} idle connections")
        for s in idle:
            s.close()
        time.sleep(0.5)

        head = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nx-pad: " + b"p" * (HEAD_BYTES - 40)
        began = time.monotonic()
        slow = open_many(port, SLOW_HEADS, head)
        time.sleep(1.0)
        row(f"{SLOW_HEADS} unfinished heads of {HEAD_BYTES // 1024} KiB")
        over = open_many(port, SLOW_HEADS, b"GET / HTTP/1.1\r\nx-pad: " + b"p" * (400 * 1024))
        time.sleep(1.0)
        row(f"+ {SLOW_HEADS} heads of 400 KiB (over the bound)")
        for s in over:
            s.close()
        # Connections beyond the accept backlog (128) are completed late by
        # the kernel's retries, so some heads start their 30 s late too.
        while fds(host.pid) > 20 and time.monotonic() - began < 120:
            time.sleep(0.5)
        row(f"server closed the slow heads ({time.monotonic() - began:.0f} s)")
        for s in slow:
            s.close()
    finally:
        host.stdin.close()
        host.wait(timeout=20)


if __name__ == "__main__":
    main()
