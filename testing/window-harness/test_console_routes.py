"""The console's routes driven from outside the page in the real app: Ctrl+M
through the application menu's command, and the tray's "Open the inbox" item
clicked through the tray menu the indicator exports on the session bus."""
import os
import re
import subprocess
import time
import unittest

from desktop_harness import DesktopSession, wait_until

APP = os.environ.get("PELKROW_APP", "")
TRAY_MENU = "/org/ayatana/NotificationItem/pelkrow/Menu"


class ConsoleRoutes(unittest.TestCase):
    def setUp(self):
        self.s = DesktopSession(APP).__enter__()
        self.addCleanup(self.s.close)
        self.d = self.s.driver
        self.main = self.d.current()
        wait_until(lambda: self.d.execute("const root = document.getElementById('root');"
                                          "return !!root && !!root.querySelector('.app');"),
                   what="the console to render")
        # Every shell command the page receives, in order.
        self.d.execute("window.__commands = [];"
                       "window.addEventListener('pelkrow:shell-command', e => window.__commands.push(e.detail));"
                       "return null;")

    def hash(self):
        return self.d.execute("return window.location.hash")

    def current_link(self):
        """The sidebar link marked as the current page (the main area shows the offline
        panel whatever the route, as no Supervisor runs here)."""
        return self.d.execute("const a = document.querySelector('.sidebar [aria-current=page]');"
                              "return a ? a.textContent : null;")

    def wait_hash(self, want):
        wait_until(lambda: self.hash() == want, what=f"the hash {want!r} (now {self.hash()!r})")

    # -- Ctrl+M -------------------------------------------------------------
    def test_ctrl_m_toggles_agents_through_the_menu_command(self):
        window = wait_until(lambda: self.s.x_window_of_size(1280, 820), what="the main X window")
        start = self.hash()
        self.assertIn(start, ("", "#/"))

        self.s.press(window, "ctrl+m")
        self.wait_hash("#/agents")
        wait_until(lambda: self.current_link() == "Agents", what="the agents link to be current")
        # One press is one command, and the page's own Ctrl+M handling does not undo it.
        time.sleep(0.4)
        self.assertEqual(self.d.execute("return window.__commands"), ["toggle-mission-control"])
        self.assertEqual(self.hash(), "#/agents")

        self.s.press(window, "ctrl+m")
        self.wait_hash("#/")
        time.sleep(0.4)
        self.assertEqual(self.d.execute("return window.__commands"),
                         ["toggle-mission-control", "toggle-mission-control"])
        self.assertEqual(self.hash(), "#/")
        self.assertIsNone(self.current_link())

    # -- tray ---------------------------------------------------------------
    def bus(self, dest, path, method, *args, check=True):
        return subprocess.run(["dbus-send", "--session", "--print-reply", f"--dest={dest}", path, method, *args],
                              env=self.s.base_env(), capture_output=True, text=True, check=check, timeout=10)

    def tray_owner(self):
        """The bus name that exports the tray menu (the app's own connection)."""
        names = self.bus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames").stdout
        for name in re.findall(r'string "(:[\d.]+)"', names):
            probe = self.bus(name, TRAY_MENU, "org.freedesktop.DBus.Properties.Get",
                             "string:com.canonical.dbusmenu", "string:Version", check=False)
            if probe.returncode == 0:
                return name
        return None

    def tray_items(self, owner):
        """{label: id} of the tray menu's items, from the layout it exports."""
        layout = self.bus(owner, TRAY_MENU, "com.canonical.dbusmenu.GetLayout",
                          "int32:0", "int32:-1", "array:string:label").stdout
        found = re.findall(r'int32 (\d+)\s+array \[\s+dict entry\(\s+string "label"\s+variant\s+string "([^"]*)"',
                           layout)
        return {label.replace("_", ""): int(item) for item, label in found}

    def click_tray_item(self, owner, item):
        self.bus(owner, TRAY_MENU, "com.canonical.dbusmenu.Event",
                 f"int32:{item}", "string:clicked", "variant:int32:0", "uint32:0")

    def test_the_tray_inbox_item_opens_the_inbox_in_the_main_window(self):
        self.d.execute("window.location.hash = '#/agents'; return null;")
        self.wait_hash("#/agents")

        owner = wait_until(self.tray_owner, what="the tray menu on the session bus")
        items = wait_until(lambda: self.tray_items(owner), what="the tray menu's items")
        self.assertIn("Open the inbox", items, items)
        self.click_tray_item(owner, items["Open the inbox"])

        self.wait_hash("#/inbox")
        wait_until(lambda: self.current_link() == "Inbox", what="the inbox link to be current")
        # The tray sets the hash; no shell command goes with it.
        self.assertEqual(self.d.execute("return window.__commands"), [])
        self.assertEqual(self.d.handles(), [self.main])


if __name__ == "__main__":
    unittest.main()
