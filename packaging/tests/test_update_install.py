"""The installed app folder, its desktop files, and a signed update that the
real app finds, downloads and installs at a quiet moment, after which the
next start runs the new version."""
import json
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
# Runs "$@" after it mounts a filesystem of "$1" bytes on "$2" and lays it
# over the folder "$3" with a copy of that folder's files (run in a private
# mount namespace: nothing of it is seen outside).
FULL_DISK = ('set -e; mount -t tmpfs -o size="$1" pelkrow-full-disk "$2"; cp -a "$3"/. "$2"/; '
             'mount --bind "$2" "$3"; shift 3; exec "$@"')
# Runs argv[2:] with no file allowed to grow past argv[1] bytes; a write past
# it fails with EFBIG instead of ending the process.
FILE_SIZE_LIMIT = ("import os, resource, signal, sys\n"
                   "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
                   "resource.setrlimit(resource.RLIMIT_FSIZE, (int(sys.argv[1]),) * 2)\n"
                   "os.execv(sys.argv[2], sys.argv[2:])\n")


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

    def serve_update(self, app):
        """Packs `app` with the new program as the signed update and serves it
        on the test update host, which the test builds trust."""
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
        # The menu starts the installed program by its absolute path.
        with open(desktop) as f:
            self.assertIn(f'\nExec="{prefix}/bin/pelkrow-desktop"\n', f.read())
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
            s.wait_for_log("serving the UI on", timeout=60)
            off = [line for line in s.log() if "updates:" in line]
            self.assertEqual(off, ["[pelkrow-desktop] updates: off: this build has no updater key (build with "
                                   "PELKROW_UPDATER_PRIVATE_KEY and PELKROW_UPDATER_PUBKEY)"])

    def test_a_relative_prefix_is_taken_from_the_working_folder(self):
        # cmake copies the files relative to the folder it runs in (under
        # DESTDIR when set); the link and the menu's Exec name that place.
        stage = os.path.join(self.tmp, "stage")
        for destdir in ("", stage):
            env = dict(os.environ, DESTDIR=destdir) if destdir else {k: v for k, v in os.environ.items()
                                                                      if k != "DESTDIR"}
            subprocess.run(["cmake", "--install", BUILD, "--prefix", "rel"], check=True, cwd=self.tmp, env=env,
                           stdout=subprocess.DEVNULL)
            prefix = os.path.join(self.tmp, "rel")
            root = destdir + prefix
            self.assertTrue(os.path.isfile(os.path.join(root, "lib", "pelkrow-desktop", "pelkrow-desktop")), destdir)
            self.assertEqual(os.readlink(os.path.join(root, "bin", "pelkrow-desktop")),
                             "../lib/pelkrow-desktop/pelkrow-desktop", destdir)
            desktop = os.path.join(root, "share", "applications", APP_ID + ".desktop")
            subprocess.run(["desktop-file-validate", desktop], check=True)
            with open(desktop) as f:
                self.assertIn(f'\nExec="{prefix}/bin/pelkrow-desktop"\n', f.read(), destdir)

    def test_a_write_that_fails_while_unpacking_installs_nothing_and_the_app_still_starts(self):
        prefix = os.path.join(self.tmp, "prefix")
        app = install(prefix)
        shutil.copy2(OLD, os.path.join(app, "pelkrow-desktop"))
        old_tree = tree(app)
        self.serve_update(app)

        # The disk fills up while the new program unpacks: the app folder's
        # parent is a small filesystem with room for half of it, in a mount
        # namespace of the app's own. Where no filesystem can be mounted, no
        # file may grow past half the new program instead.
        room = os.path.getsize(NEW) // 2
        self.assertGreater(room, 1 << 20)
        lib = os.path.dirname(app)
        disk = os.path.join(self.tmp, "disk")
        os.makedirs(disk)
        size = sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(app) for f in files) + room
        full_disk = ["unshare", "--mount", "--propagation", "private", "sh", "-c", FULL_DISK, "sh",
                     str(size), disk, lib]
        if subprocess.run(full_disk + ["true"], capture_output=True).returncode == 0:
            wrapper, reason = full_disk, "No space left on device"
        else:
            wrapper, reason = [sys.executable, "-c", FILE_SIZE_LIMIT, str(room)], "File too large"
        program = os.path.join(prefix, "bin", "pelkrow-desktop")
        left = os.path.join(self.tmp, "left")
        with DesktopSession(program, env={"PELKROW_DESKTOP_DEBUG": "1"}, driver=False, wrapper=wrapper) as s:
            s.wait_for_log("updates: install failed", timeout=90)
            lines = [line for line in s.log() if "updates:" in line]
            # What the app sees, its own filesystem included, while it runs.
            seen = f"/proc/{s.app_proc.pid}/root"
            self.assertEqual(os.listdir(seen + lib), ["pelkrow-desktop"])
            shutil.copytree(seen + app, left, symlinks=True)
        self.assertEqual(lines, [
            "[pelkrow-desktop] updates: stable channel, signed updates from "
            "https://updates.pelkrow.test/stable/manifest.json",
            f"[pelkrow-desktop] updates: {NEW_VERSION} is available (this is {OLD_VERSION}); downloading",
            f"[pelkrow-desktop] updates: installing {NEW_VERSION} now (no task running)",
            '[pelkrow-desktop] updates: install failed: the package does not unpack at "./pelkrow-desktop": '
            f"Write failed ({reason})",
        ])
        self.assertEqual(tree(left), old_tree)
        self.assertTrue(same_bytes(os.path.join(left, "pelkrow-desktop"), OLD))

        # The folder the failed install left still starts (with checking off,
        # so that it stays as it is).
        again = DesktopSession(os.path.join(left, "pelkrow-desktop"), driver=False)
        with open(os.path.join(again.home, "config.toml"), "w") as f:
            f.write("[updates]\ncheck = false\n")
        with again as s:
            s.wait_for_log("serving the UI on", timeout=60)

    def test_the_app_installs_a_signed_update_at_a_quiet_moment_and_next_starts_the_new_version(self):
        # The installed app, built with the test key and endpoint.
        prefix = os.path.join(self.tmp, "prefix")
        app = install(prefix)
        shutil.copy2(OLD, os.path.join(app, "pelkrow-desktop"))
        old_tree = tree(app)

        self.serve_update(app)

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
            s.wait_for_log("updates: up to date", timeout=60)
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
            s.wait_for_log("serving the UI on", timeout=60)
            lines = [line for line in s.log() if "updates:" in line]
        self.assertEqual(lines, ["[pelkrow-desktop] updates: checking is off ([updates] check = false)"])


@unittest.skipUnless(BUILD and OLD and NEW, "run through ctest")
class PackagingScript(unittest.TestCase):
    """The package's version is the packed program's own version."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pelkrow-package-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.app = install(os.path.join(self.tmp, "prefix"))
        shutil.copy2(OLD, os.path.join(self.app, "pelkrow-desktop"))

    def pack(self, *extra, key=os.path.join(E2E, "test.key")):
        out = os.path.join(self.tmp, "out")
        shutil.rmtree(out, True)
        env = dict(os.environ, PELKROW_UPDATER_PRIVATE_KEY=key)
        ran = subprocess.run([sys.executable, os.path.join(ROOT, "packaging", "package-update.py"),
                              "--app-folder", self.app, "--base-url", "https://updates.pelkrow.test/packages/",
                              "--out", out, *extra], env=env, capture_output=True, text=True)
        return ran, out

    def test_packs_the_programs_own_version_and_refuses_any_other(self):
        self.assertEqual(subprocess.run([OLD, "--version"], capture_output=True, text=True, check=True).stdout,
                         f"pelkrow-desktop {OLD_VERSION}\n")
        for extra in ((), ("--version", OLD_VERSION)):
            ran, out = self.pack(*extra)
            self.assertEqual(ran.returncode, 0, ran.stderr)
            with open(os.path.join(out, "manifest.json")) as f:
                manifest = json.load(f)
            self.assertEqual(manifest["version"], OLD_VERSION)
            (entry,) = manifest["platforms"].values()
            self.assertTrue(entry["url"].endswith(f"/pelkrow-desktop-{OLD_VERSION}-{next(iter(manifest['platforms']))}.tar.gz"))
            self.assertIn(f"trusted comment: pelkrow-desktop {OLD_VERSION} ", entry["signature"])

        # The README's old mistake: a build of one version labelled as another.
        ran, out = self.pack("--version", "0.2.0")
        self.assertEqual(ran.returncode, 1)
        self.assertIn(f"--version 0.2.0 does not match the program's version {OLD_VERSION}", ran.stderr)
        self.assertFalse(os.path.exists(out))

    def test_refuses_a_program_without_a_semantic_version_or_a_folder_without_the_marker(self):
        program = os.path.join(self.app, "pelkrow-desktop")
        for reported in ("1.0", "v1.0.0", "01.0.0", "1.0.0-"):
            with open(program, "w") as f:
                f.write(f"#!/bin/sh\necho pelkrow-desktop {reported}\n")
            ran, _ = self.pack()
            self.assertEqual(ran.returncode, 1, reported)
            self.assertIn(f"the program's version '{reported}' is not a semantic version", ran.stderr)
        with open(program, "w") as f:
            f.write("#!/bin/sh\necho something else\n")
        ran, _ = self.pack()
        self.assertIn("--version did not name its version", ran.stderr)

        shutil.copy2(OLD, program)
        os.remove(os.path.join(self.app, ".pelkrow-app-folder"))
        ran, out = self.pack()
        self.assertEqual(ran.returncode, 1)
        self.assertIn("holds no .pelkrow-app-folder marker", ran.stderr)
        self.assertFalse(os.path.exists(out))

    def test_refuses_what_the_installer_would_refuse(self):
        # The packed program's own installer rules decide, before anything is signed.
        cases = [
            ("escape", lambda path: os.symlink("/etc", path), "a link that leaves its folder: \"./escape\""),
            ("escape", lambda path: os.symlink("../../outside", path), "a link that leaves its folder: \"./escape\""),
            ("pipe", os.mkfifo, "a device or special file: \"./pipe\""),
        ]
        for name, make, reason in cases:
            path = os.path.join(self.app, name)
            make(path)
            ran, out = self.pack()
            os.remove(path)
            self.assertEqual((ran.returncode, ran.stderr),
                             (1, f"package-update: the app would refuse to install this package: the package holds "
                                 f"{reason}\n"), reason)
            self.assertFalse(os.path.exists(out), reason)
        ran, out = self.pack()
        self.assertEqual(ran.returncode, 0, ran.stderr)

    def test_a_key_it_cannot_use_ends_with_one_line_and_leaves_nothing(self):
        keys = os.path.join(self.tmp, "keys")
        os.makedirs(keys)
        protected = os.path.join(keys, "protected.key")
        subprocess.run(["minisign", "-G", "-p", os.path.join(keys, "protected.pub"), "-s", protected],
                       input="a password\na password\n", text=True, check=True, capture_output=True)
        # A key that starts well but that minisign cannot read: cut short.
        with open(os.path.join(E2E, "test.key")) as f:
            comment, line = f.read().splitlines()[:2]
        damaged = f"{comment}\n{line[:100]}\n"
        cases = [
            (protected, "package-update: the key in PELKROW_UPDATER_PRIVATE_KEY is protected by a password"),
            ("untrusted comment: not a key\nnot base64 at all\n",
             "package-update: the key in PELKROW_UPDATER_PRIVATE_KEY is not a minisign secret key"),
            (damaged, "package-update: minisign could not sign with the key in PELKROW_UPDATER_PRIVATE_KEY (exit"),
            (keys, "package-update: PELKROW_UPDATER_PRIVATE_KEY is neither a key file nor a key's text"),
        ]
        for key, start in cases:
            ran, out = self.pack(key=key)
            self.assertEqual(ran.returncode, 1, start)
            self.assertTrue(ran.stderr.startswith(start), ran.stderr)
            self.assertEqual(ran.stderr.count("\n"), 1, ran.stderr)
            self.assertFalse(os.path.exists(out), start)


if __name__ == "__main__":
    unittest.main()
