"""Runs the real desktop app on a virtual display with a private session bus
and drives its windows through WebKit's WebDriver.

    with DesktopSession(app_path) as s:
        s.wait_for_log("serving the UI on")
        s.driver.execute("return 1")

Everything it starts (Xvfb, the bus, the app, the driver, a notification
daemon) is stopped when the session ends. Only the standard library is used.
"""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(check, timeout=60.0, step=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what}")
        time.sleep(step)


class WebDriver:
    """The few W3C WebDriver commands the tests use."""

    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def _call(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"content-type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            detail = e.read().decode(errors="replace")
            raise RuntimeError(f"WebDriver {method} {path}: {e.code} {detail}") from None

    def start(self):
        value = self._call("POST", "/session", {"capabilities": {}})
        self.session = value["sessionId"]

    def cmd(self, method, path, body=None, timeout=30):
        return self._call(method, f"/session/{self.session}{path}", body, timeout)

    def execute(self, script, *args):
        return self.cmd("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self.cmd("POST", "/execute/async", {"script": script, "args": list(args)})

    def handles(self):
        return self.cmd("GET", "/window/handles")

    def current(self):
        return self.cmd("GET", "/window")

    def switch(self, handle):
        self.cmd("POST", "/window", {"handle": handle})

    def rect(self):
        return self.cmd("GET", "/window/rect")

    def close_window(self):
        return self.cmd("DELETE", "/window")


class DesktopSession:
    def __init__(self, app, env=None, driver=True, wrapper=()):
        self.app = app
        self.wrapper = list(wrapper)
        self.extra_env = env or {}
        self.use_driver = driver
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="pelkrow-window-")
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home)
        self.stub_bin = os.path.join(self.tmp, "bin")
        os.makedirs(self.stub_bin)
        self.browser_record = os.path.join(self.tmp, "xdg-open.log")
        self._write_stub_browser()
        self.log_lines = []
        self._log_lock = threading.Lock()
        self.app_proc = None
        self.driver = None

    # -- set-up -------------------------------------------------------------
    def _write_stub_browser(self):
        path = os.path.join(self.stub_bin, "xdg-open")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n"
                    f"printf '%s\\n' \"$#:$1\" >> '{self.browser_record}'\n")
        os.chmod(path, 0o755)

    def _spawn(self, args, **kw):
        p = subprocess.Popen(args, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def start_display(self):
        r, w = os.pipe()
        # -noreset: by default the server resets whenever its last client leaves
        # and hangs up on a client that connects meanwhile, so an app starting
        # while a probe (xdotool) comes and goes could not open the display.
        self._spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                     "-noreset"],
                    pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def start_bus(self):
        p = self._spawn(["dbus-daemon", "--config-file", os.path.join(HERE, "session-bus.conf"),
                         "--nofork", "--print-address=1"],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.bus = p.stdout.readline().strip()
        if not self.bus:
            raise RuntimeError("dbus-daemon did not start")

    def base_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("PELKROW_", "WEBKIT_", "XDG_", "DBUS_"))}
        env.update({
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": self.bus,
            "NO_AT_BRIDGE": "1",
            "HOME": self.tmp,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_DATA_HOME": os.path.join(self.tmp, "data"),
            "XDG_CACHE_HOME": os.path.join(self.tmp, "cache"),
            "XDG_RUNTIME_DIR": self.tmp,
            "PATH": self.stub_bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
        })
        return env

    def start_notification_daemon(self):
        conf = os.path.join(self.tmp, "dunstrc")
        with open(conf, "w") as f:
            # Shown notifications stay until closed: a check on a loaded machine may come
            # after the default time-out.
            f.write("[global]\n[urgency_low]\ntimeout = 0\n[urgency_normal]\ntimeout = 0\n"
                    "[urgency_critical]\ntimeout = 0\n")
        p = self._spawn(["dunst", "-config", conf], env=self.base_env(),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self._bus_has_name("org.freedesktop.Notifications"),
                   what="the notification daemon")
        return p

    def _bus_has_name(self, name):
        out = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
            env=self.base_env(), capture_output=True, text=True)
        return f'"{name}"' in out.stdout

    def start_app(self):
        env = self.base_env()
        env["PELKROW_HOME"] = self.home
        if self.use_driver:
            self.inspector_port = free_port()
            env["WEBKIT_INSPECTOR_SERVER"] = f"127.0.0.1:{self.inspector_port}"
        env.update(self.extra_env)
        self.app_proc = self._spawn(self.wrapper + [self.app], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self._read_log, daemon=True).start()

    def _read_log(self):
        for line in self.app_proc.stderr:
            with self._log_lock:
                self.log_lines.append(line.rstrip("\n"))

    def start_driver(self):
        port = free_port()
        self._spawn(["WebKitWebDriver", f"--port={port}", f"--target=127.0.0.1:{self.inspector_port}"],
                    env=self.base_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.driver = WebDriver(port)

        def try_start():
            try:
                self.driver.start()
                return True
            except (OSError, RuntimeError):
                return False

        wait_until(try_start, timeout=60, step=0.2, what="a WebDriver session")

    def __enter__(self):
        try:
            self.start_display()
            self.start_bus()
            self.start_app()
            if self.use_driver:
                self.wait_for_log("serving the UI on")
                self.start_driver()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    # -- observations -------------------------------------------------------
    def log(self):
        with self._log_lock:
            return list(self.log_lines)

    def wait_for_log(self, pattern, timeout=60.0):
        rx = re.compile(pattern)

        def find():
            for line in self.log():
                m = rx.search(line)
                if m:
                    return m
            return None

        return wait_until(find, timeout=timeout, what=f"log line {pattern!r}")

    def browser_calls(self):
        try:
            with open(self.browser_record) as f:
                return [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []

    def wait_exit(self, timeout=60.0):
        return self.app_proc.wait(timeout=timeout)

    def x_windows(self, name="^Pelkrow$"):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                             env=self.base_env(), capture_output=True, text=True)
        return out.stdout.split()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.base_env(), capture_output=True,
                              text=True, check=True).stdout

    def x_window_of_size(self, width, min_height):
        """The visible app window (title "Pelkrow") of this width and at least this height:
        the page's size, which the window exceeds by its menu bar."""
        for wid in self.x_windows():
            m = re.search(r"Geometry: (\d+)x(\d+)", self.xdotool("getwindowgeometry", wid))
            if m and int(m.group(1)) == width and int(m.group(2)) >= min_height:
                return wid
        return None

    def popup_menus(self):
        """The visible X windows of type popup menu: an open menu of the app."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""],
                             env=self.base_env(), capture_output=True, text=True)
        menus = []
        for wid in out.stdout.split():
            kind = subprocess.run(["xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"], env=self.base_env(),
                                  capture_output=True, text=True).stdout
            if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in kind:
                menus.append(wid)
        return menus

    def press(self, window_id, keys):
        """Real key presses (XTEST) into the given X window after focusing it."""
        self.xdotool("windowfocus", "--sync", window_id)
        self.xdotool("key", "--clearmodifiers", keys)

    def window_state(self):
        path = os.path.join(self.tmp, "config", "dev.pelkrow.desktop", ".window-state.json")
        try:
            with open(path) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    # -- tear-down ----------------------------------------------------------
    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)
