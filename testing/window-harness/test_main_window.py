"""The real app in a real window: start-up, the page through the session
link, the shell marker, and the exit when the last window closes."""
import json
import os
import re
import signal
import subprocess
import time
import unittest

from desktop_harness import DesktopSession, wait_until

APP = os.environ.get("PELKROW_APP", "")
ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bundle", "icons")


def png_argb(path):
    """(width, height, pixels as X11 cardinals 0xAARRGGBB) of a PNG, decoded by ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout
    width, height = (int(v) for v in size.split())
    rgba = subprocess.run(["convert", path, "-depth", "8", "RGBA:-"], capture_output=True, check=True).stdout
    return width, height, [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]
                           for i in range(0, len(rgba), 4)]


def window_icons(s, window):
    """The window's _NET_WM_ICON as [(width, height, pixels)]."""
    out = subprocess.run(["xprop", "-id", window, "-len", "1000000", "-notype", "32c", "_NET_WM_ICON"],
                         env=s.base_env(), capture_output=True, text=True, check=True).stdout
    values = [int(v) for v in out.split("=", 1)[1].replace("\n", " ").split(",")]
    icons = []
    while values:
        width, height = values[0], values[1]
        icons.append((width, height, values[2:2 + width * height]))
        values = values[2 + width * height:]
    return icons


def web_processes(root):
    """The pids of the WebKit web processes among `root`'s descendants."""
    children, found, todo = {}, [], [root]
    for name in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{name}/stat") as f:
                comm, rest = f.read().split(" (", 1)[1].rsplit(") ", 1)
        except (OSError, ValueError):
            continue
        children.setdefault(int(rest.split()[1]), []).append((int(name), comm))
    while todo:
        for pid, comm in children.get(todo.pop(), []):
            todo.append(pid)
            if comm.startswith("WebKitWebProces"):
                found.append(pid)
    return found


class MainWindow(unittest.TestCase):
    def test_loads_the_console_through_the_session_link_and_exits_cleanly(self):
        with DesktopSession(APP, env={"PELKROW_DESKTOP_DEBUG": ""}) as s:
            m = s.wait_for_log(r"serving the UI on (http://127\.0\.0\.1:(\d+)/)$")
            base = m.group(1)
            d = s.driver
            # The session link has been redeemed and answered with the page.
            wait_until(lambda: d.execute("return location.href") == base, what="the page")
            # Script and style sheet were served, so the cookie came with them.
            wait_until(lambda: d.execute(
                "return document.getElementById('root').childElementCount > 0"
                " && document.styleSheets.length > 0"
                " && document.styleSheets[0].cssRules.length > 0"), what="the console to render")
            self.assertEqual([l for l in s.log() if "refused" in l], [])
            # The web process launched during start-up is the page's: none is left beside it.
            self.assertEqual(len(web_processes(s.app_proc.pid)), 1)

            marker = d.execute(
                "const m = window.__PELKROW_SHELL__; m.version = 'changed';"
                "return [Object.isFrozen(m), m.version, typeof m.kind, Object.keys(m)];")
            self.assertEqual(marker, [True, "0.1.1", "string", ["kind", "version"]])
            self.assertEqual(d.execute("return document.title"), "Pelkrow")
            # The window carries the app's icons, every pixel as drawn.
            expected = [png_argb(os.path.join(ICONS, name)) for name in ("32x32.png", "128x128.png", "128x128@2x.png")]
            icons = window_icons(s, s.x_windows()[0])
            self.assertEqual([icon[:2] for icon in icons], [icon[:2] for icon in expected])
            for (width, height, got), (_, _, want) in zip(icons, expected):
                differ = sum(a != b for a, b in zip(got, want))
                self.assertTrue(got == want, f"{width}x{height}: {differ} pixels differ")
            # The page gets 1280 x 820; the window adds its menu bar.
            self.assertEqual(d.execute("return [innerWidth, innerHeight]"), [1280, 820])
            rect = d.rect()
            self.assertEqual(rect["width"], 1280)
            self.assertGreater(rect["height"], 820)

            d.close_window()
            self.assertEqual(s.wait_exit(), 0)
            state = os.path.join(s.tmp, "config", "dev.pelkrow.desktop", ".window-state.json")
            self.assertTrue(os.path.exists(state))

    def test_a_saved_window_state_wins_over_the_first_size_but_not_the_minimum(self):
        # The saved size is the window's; the minimum is the page's.
        for saved, expected in [((1000, 700), (1000, 700)), ((500, 300), None)]:
            s = DesktopSession(APP)
            folder = os.path.join(s.tmp, "config", "dev.pelkrow.desktop")
            os.makedirs(folder)
            with open(os.path.join(folder, ".window-state.json"), "w") as f:
                json.dump({"main": {"x": 5, "y": 5, "width": saved[0], "height": saved[1]}}, f)
            with s:
                d = s.driver
                wait_until(lambda: d.rect()["width"] == (expected or (880,))[0], what="the restored size")
                rect = d.rect()
                if expected:
                    self.assertEqual((rect["width"], rect["height"]), expected)
                else:
                    wait_until(lambda: d.execute("return document.readyState") == "complete", what="the page")
                    self.assertEqual(d.execute("return [innerWidth, innerHeight]"), [880, 560])
                    self.assertGreater(rect["height"], 560)

    def test_quit_from_the_application_menu_ends_the_app_with_0(self):
        with DesktopSession(APP, driver=False) as s:
            s.wait_for_log("serving the UI on")
            window = wait_until(lambda: s.x_windows(), what="the window")[0]
            # F10 opens the first submenu; its last item is "Quit Pelkrow".
            s.press(window, "F10")
            wait_until(lambda: s.popup_menus(), what="the open menu")
            s.xdotool("key", "Up", "Return")
            self.assertEqual(s.wait_exit(), 0)

    def test_a_listener_that_cannot_be_made_ends_start_up(self):
        # Too few file descriptors: the display still opens, the listener does not.
        failures = []
        for limit in range(6, 40):
            with DesktopSession(APP, driver=False, wrapper=["prlimit", f"--nofile={limit}"]) as s:
                code = s.wait_exit(timeout=60) if self._ends(s) else None
                lines = s.log()
            if any("serving the UI on" in l for l in lines):
                break
            failures += [(code, l) for l in lines if "Failed to setup app: " in l]
        self.assertTrue(failures, "no limit made the listener fail")
        code, line = failures[0]
        self.assertNotEqual(code, 0)
        self.assertRegex(line, r"^\[pelkrow-desktop\] Failed to setup app: .+")

    def test_starts_with_standard_error_a_pipe_nobody_reads_or_closed(self):
        for name, wrapper in [
            # The reader ends at once: every log line would raise SIGPIPE. With pipefail the
            # wrapper ends with the app's own status, which a failure then shows.
            ("unread pipe", ["bash", "-c", 'set -o pipefail; "$0" 2>&1 >/dev/null | true']),
            ("closed", ["sh", "-c", 'exec "$0" 2>&-']),
        ]:
            with self.subTest(name), DesktopSession(APP, driver=False, wrapper=wrapper) as s:
                # A loaded machine may take long to show the window; an app that ends says so.
                wait_until(lambda: s.x_windows() or s.app_proc.poll() is not None, timeout=90,
                           what="the window or the app's end")
                shown = bool(s.x_windows())
                time.sleep(0.5)
                ended = s.app_proc.poll()
                self.assertIsNone(ended, f"the app ended with status {ended} (a negative one: killed by that signal)"
                                         f" {'after' if shown else 'before'} showing its window")
                os.kill(s.app_proc.pid, signal.SIGTERM)
                s.wait_exit(timeout=10)

    @staticmethod
    def _ends(s):
        # Whether the app ends before it serves. A loaded machine can take many seconds
        # either way; deciding too early would miss the limit the test looks for.
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline:
            if s.app_proc.poll() is not None:
                return True
            if any("serving the UI on" in l for l in s.log()):
                return False
            time.sleep(0.05)
        return False


if __name__ == "__main__":
    unittest.main()
