"""The installed app folder, its desktop files, and a signed update that the
real app finds, downloads and installs at a quiet moment, after which the
next start runs the new version."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "testing", "window-harness"))
from desktop_harness import DesktopSession  # noqa: E402

UPDATER_TESTS = os.path.join(ROOT, "shell", "updater", "tests")
BUILD = os.environ.get("PELKROW_BUILD_DIR", "")
E2E = os.environ.get("PELKROW_E2E_DIR", "")
OLD, NEW = os.environ.get("PELKROW_E2E_OLD", ""), os.environ.get("PELKROW_E2E_NEW", "")
OLD_VERSION, NEW_VERSION = os.environ.get("PELKROW_E2E_OLD_VERSION", ""), os.environ.get("PELKROW_E2E_NEW_VERSION", "")
APP_ID = "dev.pelkrow.desktop"


def install(prefix):
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(prefix, "lib", "pelkrow-desktop")


def tree(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder)
                  for d, dirs, files in os.walk(folder) for f in files + dirs)


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


@unittest.skipUnless(BUILD and OLD and NEW, "run through ctest")
class InstalledApp(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pelkrow-install-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def test_install_lays_out_a_relocatable_folder_with_valid_desktop_files(self):
        prefix = os.path.join(self.tmp, "prefix")
        app = install(prefix)
        self.assertEqual(tree(app), [".pelkrow-app-folder", "icons", "icons/128x128.png", "icons/128x128@2x.png",
                                     "icons/32x32.png", "pelkrow-desktop"])
        link = os.path.join(prefix, "bin", "pelkrow-desktop")
        self.assertEqual(os.readlink(link), "../lib/pelkrow-desktop/pelkrow-desktop")
        desktop = os.path.join(prefix, "share", "applications", APP_ID + ".desktop")
        metainfo = os.path.join(prefix, "share", "metainfo", APP_ID + ".metainfo.xml")
        subprocess.run(["desktop-file-validate", desktop], check=True)
        subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo], check=True,
                       stdout=subprocess.DEVNULL)
        for size in ("32x32", "128x128", "256x256"):
            self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "icons", "hicolor", size, "apps",
                                                        APP_ID + ".png")), size)

        # Moved elsewhere, the installed program still starts, and without
        # build-time update settings it says why updates are off.
        moved = os.path.join(self.tmp, "moved")
        shutil.move(prefix, moved)
        if os.environ.get("PELKROW_SHIPPED_HAS_UPDATES") == "1":
            self.skipTest("this build was configured with update settings")
        with DesktopSession(os.path.join(moved, "bin", "pelkrow-desktop"), driver=False) as s:
            s.wait_for_log("serving the UI on", timeout=30)
            off = [line for line in s.log() if "updates:" in line]
            self.assertEqual(off, ["[pelkrow-desktop] updates: off: this build has no updater key (build with "
                                   "PELKROW_UPDATER_PRIVATE_KEY and PELKROW_UPDATER_PUBKEY)"])

    def test_the_app_installs_a_signed_update_at_a_quiet_moment_and_next_starts_the_new_version(self):
        # The installed app, built with the test key and endpoint.
        prefix = os.path.join(self.tmp, "prefix")
        app = install(prefix)
        shutil.copy2(OLD, os.path.join(app, "pelkrow-desktop"))
        old_tree = tree(app)

        # The update: the same folder with the new program and a file of its own.
        staged = os.path.join(self.tmp, "staged")
        shutil.copytree(app, staged, symlinks=True)
        shutil.copy2(NEW, os.path.join(staged, "pelkrow-desktop"))
        with open(os.path.join(staged, "NEW-VERSION"), "w") as f:
            f.write(NEW_VERSION)
        served = os.path.join(self.tmp, "served")
        env = dict(os.environ, PELKROW_UPDATER_PRIVATE_KEY=os.path.join(E2E, "test.key"))
        subprocess.run([sys.executable, os.path.join(ROOT, "packaging", "package-update.py"),
                        "--app-folder", staged, "--version", NEW_VERSION,
                        "--base-url", "https://updates.pelkrow.test/packages/",
                        "--out", os.path.join(served, "packages")], check=True, env=env, stdout=subprocess.DEVNULL)
        for channel in ("stable", "beta"):
            os.makedirs(os.path.join(served, channel))
            shutil.copy(os.path.join(served, "packages", "manifest.json"), os.path.join(served, channel))

        # The update host: a throwaway authority, trusted only by the test builds.
        seam = os.path.join(E2E, "seam")
        ca = os.path.join(self.tmp, "ca")
        subprocess.run(["bash", os.path.join(UPDATER_TESTS, "make-test-ca.sh"), ca], check=True)
        shutil.copy(os.path.join(ca, "ca.pem"), os.path.join(seam, "ca.pem"))
        server = subprocess.Popen([sys.executable, os.path.join(UPDATER_TESTS, "https_server.py"), served,
                                   os.path.join(ca, "server.pem"), os.path.join(ca, "server.key")],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(server.wait)
        self.addCleanup(server.stdin.close)
        port = server.stdout.readline().strip()
        with open(os.path.join(seam, "connect-to"), "w") as f:
            f.write(f"updates.pelkrow.test:443:127.0.0.1:{port}\n")

        program = os.path.join(prefix, "bin", "pelkrow-desktop")
        with DesktopSession(program, env={"PELKROW_DESKTOP_DEBUG": "1"}, driver=False) as s:
            self.assertEqual(s.wait_exit(timeout=90), 0, "\n".join(s.log()))
            lines = [line for line in s.log() if "updates:" in line]
        self.assertEqual(lines, [
            "[pelkrow-desktop] updates: stable channel, signed updates from "
            "https://updates.pelkrow.test/stable/manifest.json",
            f"[pelkrow-desktop] updates: {NEW_VERSION} is available (this is {OLD_VERSION}); downloading",
            f"[pelkrow-desktop] updates: installing {NEW_VERSION} now (no task running)",
            f"[pelkrow-desktop] updates: Pelkrow {NEW_VERSION} is installed and starts next time the app opens",
        ])
        self.assertTrue(same_bytes(os.path.join(app, "pelkrow-desktop"), NEW))
        self.assertEqual(tree(app), sorted(old_tree + ["NEW-VERSION"]))
        previous = app + ".previous"
        self.assertEqual(tree(previous), old_tree)
        self.assertTrue(same_bytes(os.path.join(previous, "pelkrow-desktop"), OLD))
        self.assertEqual(sorted(os.listdir(os.path.dirname(app))), ["pelkrow-desktop", "pelkrow-desktop.previous"])

        # The next start runs the new version: on the beta channel it finds
        # nothing newer than itself.
        again = DesktopSession(program, env={"PELKROW_DESKTOP_DEBUG": "1"}, driver=False)
        with open(os.path.join(again.home, "config.toml"), "w") as f:
            f.write('[updates]\nchannel = "beta"\n')
        with again as s:
            s.wait_for_log("updates: up to date", timeout=30)
            lines = [line for line in s.log() if "updates:" in line]
        self.assertEqual(lines, [
            "[pelkrow-desktop] updates: beta channel, signed updates from "
            "https://updates.pelkrow.test/beta/manifest.json",
            "[pelkrow-desktop] updates: up to date",
        ])

        # Checking switched off by the user: one line and no task.
        off = DesktopSession(program, driver=False)
        with open(os.path.join(off.home, "config.toml"), "w") as f:
            f.write("[updates]\ncheck = false\n")
        with off as s:
            s.wait_for_log("serving the UI on", timeout=30)
            lines = [line for line in s.log() if "updates:" in line]
        self.assertEqual(lines, ["[pelkrow-desktop] updates: checking is off ([updates] check = false)"])


if __name__ == "__main__":
    unittest.main()
