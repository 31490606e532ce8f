"""The virtual displays the tests and the run command start keep their state
when their last client leaves.

By default an X server resets whenever its last client disconnects, and hangs
up on a client that connects during the reset. A probe (xdotool) that comes and
goes while the app starts then makes the app fail with "cannot open the
display" -- rarely on an idle machine, often on a loaded one."""
import os
import re
import subprocess
import time
import unittest

from desktop_harness import DesktopSession

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PROBE = "PELKROW_DISPLAY_PROBE"
# A start of an X server: the program named as a word in a command or argument list.
SERVER_START = re.compile(r"""(?:["']Xvfb["']|^\s*Xvfb\s|\bxvfb-run\s)""", re.MULTILINE)


def x(env, *args):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=30)


class Displays(unittest.TestCase):
    def test_the_harness_display_keeps_its_state_when_its_last_client_leaves(self):
        s = DesktopSession(app=None, driver=False)
        try:
            s.start_display()
            s.start_bus()
            env = s.base_env()
            self.assertEqual(x(env, "xprop", "-root", "-f", PROBE, "8s", "-set", PROBE, "kept").returncode, 0)
            # Each read is a client of its own that leaves as the last one; a
            # reset after any of them clears the root window's properties.
            for _ in range(10):
                read = x(env, "xprop", "-root", PROBE)
                self.assertIn('"kept"', read.stdout, f"the display lost its state: {read.stdout}{read.stderr}")
                time.sleep(0.1)
        finally:
            s.close()

    def test_every_x_server_the_tree_starts_does_not_reset(self):
        tracked = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True,
                                 check=True).stdout.split()
        starts, resetting = [], []
        for path in tracked:
            if path.endswith(".md") or os.path.basename(path) == os.path.basename(__file__):
                continue
            try:
                with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                    text = f.read()
            except (UnicodeDecodeError, FileNotFoundError, IsADirectoryError):
                continue
            for m in SERVER_START.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                # The command, with the line after it for an argument list that wraps.
                command = "\n".join(text[text.rfind("\n", 0, m.start()) + 1:].split("\n")[:2])
                starts.append(f"{path}:{line}")
                if "-noreset" not in command:
                    resetting.append(f"{path}:{line}")
        self.assertIn("testing/window-harness/desktop_harness.py", " ".join(starts), "the sweep found no start")
        self.assertEqual(resetting, [], "X servers started without -noreset")


if __name__ == "__main__":
    unittest.main()
