"""View windows, the navigation rules, the application menu and desktop
notifications, in the real app on a virtual display."""
import json
import os
import subprocess
import time
import unittest

from desktop_harness import DesktopSession, wait_until

APP = os.environ.get("PELKROW_APP", "")

NOTIFY = """
const done = arguments[arguments.length - 1];
fetch('/__pelkrow/shell/notify', {method: 'POST', headers: {'content-type': 'application/json'},
                                  body: JSON.stringify(arguments[0])})
  .then(r => r.text().then(t => done([r.status, t])), e => done(['error', String(e)]));
"""


class RealWindow(unittest.TestCase):
    def setUp(self):
        self.s = DesktopSession(APP).__enter__()
        self.addCleanup(self.s.close)
        self.d = self.s.driver
        self.main = self.d.current()
        self.base = self.s.wait_for_log(r"serving the UI on (\S+)$").group(1)
        wait_until(lambda: self.d.execute("return location.href") == self.base, what="the page")

    def other_handles(self, known):
        return [h for h in self.d.handles() if h not in known]

    def open_view(self, path="/#/view", via_link=False):
        before = self.d.handles()
        self.d.switch(self.main)
        if via_link:
            self.click_link(path, target="_blank")
        else:
            self.d.execute("window.open(arguments[0]); return null;", path)
        new = wait_until(lambda: self.other_handles(before), what="a view window")
        self.assertEqual(len(new), 1)
        return new[0]

    def click_link(self, href, target=""):
        self.d.execute("const a = document.createElement('a'); a.href = arguments[0];"
                       "if (arguments[1]) a.target = arguments[1];"
                       "a.textContent = 'link'; document.body.append(a); a.click(); return null;",
                       href, target)

    # -- windows and navigation ---------------------------------------------
    def test_same_origin_popups_open_numbered_view_windows(self):
        view = self.open_view("/#/first")
        self.d.switch(view)
        wait_until(lambda: self.d.execute("return location.hash") == "#/first", what="the view page")
        self.assertEqual(self.d.execute("return [innerWidth, innerHeight]"), [900, 700])
        self.assertGreater(self.d.rect()["height"], 700)  # and the window its menu bar
        self.assertEqual(self.d.execute(
            "return [Object.isFrozen(window.__PELKROW_SHELL__), window.__PELKROW_SHELL__.version]"),
            [True, "0.1.1"])
        self.d.close_window()
        # Closed windows leave their state under their label.
        wait_until(lambda: "view-1" in self.s.window_state(), what="view-1's state")

        view = self.open_view("/#/second", via_link=True)
        self.d.switch(view)
        self.d.close_window()
        wait_until(lambda: "view-2" in self.s.window_state(), what="view-2's state")
        self.d.switch(self.main)
        self.assertEqual(self.d.execute("return location.href"), self.base)
        self.assertEqual(self.d.handles(), [self.main])

    def test_outside_addresses_go_to_the_system_browser_and_the_window_stays(self):
        port = int(self.base.rsplit(":", 1)[1].strip("/"))
        other_port = f"http://127.0.0.1:{port + 1 if port < 65535 else port - 1}/x"
        self.click_link("https://example.com/a b?q=1&r=$(id)#f")
        self.click_link(other_port)
        self.d.execute("window.open('https://example.org/'); return null;")
        self.click_link("https://example.net/", target="_blank")
        want = ["1:https://example.com/a%20b?q=1&r=$(id)#f", "1:" + other_port, "1:https://example.org/",
                "1:https://example.net/"]
        wait_until(lambda: len(self.s.browser_calls()) >= 4, what="the system browser")
        self.assertEqual(sorted(self.s.browser_calls()), sorted(want))
        self.assertEqual(self.d.execute("return location.href"), self.base)
        self.assertEqual(self.d.handles(), [self.main])

    def test_other_schemes_are_blocked(self):
        self.click_link("mailto:someone@example.com")
        self.s.wait_for_log(r"\] blocked navigation to mailto$")
        time.sleep(0.5)
        self.assertEqual(self.s.browser_calls(), [])
        self.assertEqual(self.d.execute("return location.href"), self.base)
        self.assertEqual(self.d.handles(), [self.main])

    # -- application menu ---------------------------------------------------
    def count_commands(self):
        self.d.execute("window.__commands = [];"
                       "window.addEventListener('pelkrow:shell-command', e => window.__commands.push(e.detail));"
                       "window.__mark = 'kept'; return null;")

    def test_menu_commands_reach_the_main_window_from_a_view_window(self):
        self.count_commands()
        view = self.open_view()
        self.d.switch(view)
        wait_until(lambda: self.d.execute("return document.readyState") == "complete", what="the view")
        self.count_commands()
        view_x = wait_until(lambda: self.s.x_window_of_size(900, 700), what="the view's X window")

        self.s.press(view_x, "ctrl+m")
        self.d.switch(self.main)
        wait_until(lambda: self.d.execute("return window.__commands.length") > 0, what="the command")
        time.sleep(0.3)
        self.assertEqual(self.d.execute("return window.__commands"), ["toggle-mission-control"])
        self.d.switch(view)
        self.assertEqual(self.d.execute("return window.__commands"), [])

        # Reload from the view window reloads the main window only.
        self.s.press(view_x, "ctrl+r")
        self.d.switch(self.main)
        wait_until(lambda: self.d.execute("return window.__mark === undefined && document.readyState === 'complete'"),
                   what="the main window to reload")
        self.assertIsNotNone(self.d.execute("return window.__PELKROW_SHELL__"))
        self.d.switch(view)
        self.assertEqual(self.d.execute("return window.__mark"), "kept")

        # Without a main window the commands do nothing and say nothing.
        self.d.switch(self.main)
        self.d.close_window()
        self.d.switch(view)
        lines = len(self.s.log())
        self.s.press(view_x, "ctrl+m")
        self.s.press(view_x, "ctrl+r")
        time.sleep(0.5)
        self.assertEqual(self.d.execute("return [window.__commands, window.__mark]"), [[], "kept"])
        self.assertEqual(self.s.log()[lines:], [])
        self.d.close_window()
        self.assertEqual(self.s.wait_exit(), 0)

    # -- notifications ------------------------------------------------------
    def test_notifications_need_a_notification_service(self):
        status, body = self.d.execute_async(NOTIFY, {"title": "Nobody home"})
        self.assertEqual(status, 503)
        self.assertEqual(json.loads(body)["error"], "notifications_unavailable")
        line = self.s.wait_for_log(r"\] notification not shown: (.+)$")
        self.assertTrue(line.group(1))

        self.s.start_notification_daemon()
        status, body = self.d.execute_async(NOTIFY, {"title": "Build finished", "body": "all green"})
        self.assertEqual((status, json.loads(body)), (200, {"shown": True}))
        # The daemon shows it on its own loop, after it has answered.
        shown = lambda: subprocess.run(["dunstctl", "count", "displayed"], env=self.s.base_env(),
                                       capture_output=True, text=True).stdout.strip()
        wait_until(lambda: shown() == "1", what="the notification on screen")


if __name__ == "__main__":
    unittest.main()
