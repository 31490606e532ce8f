"""Hostile connections against the real loopback server (pelkrow-test-host):
what 2,000 slow request heads and 1,100 idle connections cost it in
descriptors and memory, and how long the window's own requests take meanwhile;
then how many of the window's requests are served during a crowd that keeps
every descriptor of the server busy with one-byte heads.

    python3 testing/bench/connections/bench.py [build/default] [--crowd]

For the first part the server starts with a soft descriptor limit of 1,024 (a
common desktop default) under a higher hard limit, as a desktop session gives
it. Reference before the bounds: 1,100 idle connections at that limit stopped
the window's requests; 2,000 heads of 391 KB held 842 MB. Takes about a minute:
it waits for the server's 30 s head bound.

The crowd (alone with --crowd) runs the server at a hard limit of 1,024, so
that raising its soft limit gives it nothing, and keeps 1,500 connections open
for 60 s, each of which sends one byte of a head and nothing more; one the
server closes is opened again at once. Meanwhile the window asks for its page
on a new connection every 3 s. Prints the fraction of those requests answered
in under 5 s. Reference before the crowd handling: 1 of 20.
"""
import http.client
import multiprocessing
import os
import re
import resource
import selectors
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
BUILD = ARGS[0] if ARGS else os.path.join(ROOT, "build", "default")
HOST_BIN = os.path.join(BUILD, "testing", "test-host", "pelkrow-test-host")
SLOW_HEADS = 2000
IDLE = 1100
HEAD_BYTES = 60 * 1024  # just under the server's head bound, never finished
CROWD = 1500  # more than the server's 1,024 descriptors and its accept backlog of 128 together
CROWD_SECONDS = 60
WINDOW_EVERY = 3.0  # s between the window's requests during the crowd
SERVED_WITHIN = 5.0  # s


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


class Host:
    """pelkrow-test-host under the given descriptor limits, with the window's session cookie."""

    def __init__(self, soft, hard, stderr=subprocess.DEVNULL):
        def limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))

        self.home = tempfile.mkdtemp(prefix="pelkrow-bench-conn-")
        self.proc = subprocess.Popen([HOST_BIN], env=dict(os.environ, PELKROW_HOME=self.home),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr,
                                     text=True, preexec_fn=limit)
        try:
            link = ""
            while not link.startswith("session-link: "):
                link = self.proc.stdout.readline()
                if not link:
                    raise RuntimeError("pelkrow-test-host ended before its session link")
            url = link.split(" ", 1)[1].strip()
            self.port = int(re.search(r":(\d+)/", url).group(1))
            c = http.client.HTTPConnection("127.0.0.1", self.port)
            c.request("GET", url[url.index("/__pelkrow"):], headers={"Host": f"127.0.0.1:{self.port}"})
            r = c.getresponse()
            r.read()
            self.cookie = r.getheader("set-cookie").split(";")[0]
            c.close()
            with open(f"/proc/{self.proc.pid}/limits") as f:
                self.nofile = re.search(r"Max open files\s+(\d+)\s+(\d+)", f.read()).groups()
        except BaseException:
            self.close()
            raise

    def close(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def heads_and_idle(server_hard):
    host = Host(min(1024, server_hard), server_hard)
    port, cookie = host.port, host.cookie
    try:
        print(f"server descriptor limit: soft {host.nofile[0]}, hard {host.nofile[1]} (started at soft 1024)")
        print(f"{'moment':<44} {'fds':>6} {'RSS MiB':>8}  window's request")

        def row(moment):
            print(f"{moment:<44} {fds(host.proc.pid):>6} {rss_mib(host.proc.pid):>8.1f}  "
                  f"{window_request_ms(port, cookie)}", flush=True)

        row("idle")
        at_rest = fds(host.proc.pid)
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
        while fds(host.proc.pid) > at_rest + 4 and time.monotonic() - began < 120:
            time.sleep(0.5)
        row(f"server closed the slow heads ({time.monotonic() - began:.0f} s)")
        for s in slow:
            s.close()
    finally:
        host.close()


def crowd_process(port, size, stop, counts):
    """Keeps `size` connections open that have each sent one byte; one that the
    server closes (or that fails) is opened again at once."""
    sel = selectors.DefaultSelector()

    def open_one():
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        sel.register(s, selectors.EVENT_WRITE, "connecting")

    def renew(s):
        sel.unregister(s)
        s.close()
        counts[0] += 1
        open_one()

    for _ in range(size):
        open_one()
    while not stop.is_set():
        for key, _ in sel.select(0.2):
            s = key.fileobj
            if key.data == "connecting":
                if s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR):
                    renew(s)
                    continue
                try:
                    s.send(b"G")
                except OSError:
                    renew(s)
                    continue
                sel.modify(s, selectors.EVENT_READ, "sent")
            else:
                try:
                    gone = not s.recv(4096)
                except BlockingIOError:
                    gone = False
                except OSError:
                    gone = True
                if gone:
                    renew(s)
    for key in list(sel.get_map().values()):
        key.fileobj.close()


def one_byte_crowd():
    log = os.environ.get("PELKROW_BENCH_SERVER_LOG")
    host = Host(1024, 1024, open(log, "w") if log else subprocess.DEVNULL)
    stop = multiprocessing.Event()
    renewed = multiprocessing.Array("l", 1)
    crowd = multiprocessing.Process(target=crowd_process, args=(host.port, CROWD, stop, renewed), daemon=True)
    try:
        print(f"server descriptor limit: soft {host.nofile[0]}, hard {host.nofile[1]}")
        crowd.start()
        began = time.monotonic()
        while fds(host.proc.pid) < 1000 and time.monotonic() - began < 20:
            time.sleep(0.1)
        print(f"crowd of {CROWD} one-byte heads: server holds {fds(host.proc.pid)} descriptors "
              f"after {time.monotonic() - began:.1f} s", flush=True)

        results = []  # seconds to the answer, or None when not served
        failures = []  # what the requests not served ended with

        def window_request():
            t0 = time.monotonic()
            try:
                c = http.client.HTTPConnection("127.0.0.1", host.port, timeout=30)
                c.request("GET", "/", headers={"Host": f"127.0.0.1:{host.port}", "Cookie": host.cookie})
                r = c.getresponse()
                r.read()
                ok = r.status == 200
                if not ok:
                    failures.append(f"HTTP {r.status}")
                c.close()
            except OSError as error:
                ok = False
                failures.append(type(error).__name__)
            results.append(time.monotonic() - t0 if ok else None)

        threads = []
        start = time.monotonic()
        while time.monotonic() - start < CROWD_SECONDS:
            t = threading.Thread(target=window_request)
            t.start()
            threads.append(t)
            time.sleep(WINDOW_EVERY)
        for t in threads:
            t.join()
        stop.set()
        crowd.join(timeout=20)
        served = sorted(r for r in results if r is not None)
        fast = sum(1 for r in served if r < SERVED_WITHIN)
        times = (f"; answer times median {statistics.median(served) * 1000:.0f} ms, "
                 f"slowest {served[-1] * 1000:.0f} ms" if served else "")
        print(f"crowd connections renewed (closed by the server or failed): {renewed[0]}")
        print(f"window requests served in under {SERVED_WITHIN:.0f} s during a {CROWD_SECONDS} s one-byte crowd "
              f"at a hard limit of 1,024: {fast}/{len(results)} ({100.0 * fast / len(results):.0f} %); "
              f"served at all {len(served)}/{len(results)}{times}", flush=True)
        if host.proc.poll() is not None:
            print(f"the server ended during the crowd, status {host.proc.returncode}")
        if failures:
            print("not served: " + ", ".join(f"{failures.count(f)} {f}" for f in sorted(set(failures))))
    finally:
        stop.set()
        if crowd.is_alive():
            crowd.join(timeout=20)
        if crowd.is_alive():
            crowd.kill()
        host.close()


def main():
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if "--crowd" not in sys.argv[1:]:
        heads_and_idle(min(hard, 65536))
    one_byte_crowd()


if __name__ == "__main__":
    main()
