#!/usr/bin/env python3
"""Makes a signed update: the app folder as a compressed tar archive, its
minisign signature and the manifest the update endpoint serves.

    PELKROW_UPDATER_PRIVATE_KEY=~/keys/pelkrow.key \\
      packaging/package-update.py --build build/default \\
        --base-url https://updates.example.org/stable/ --out out/

The update's version is the one built into the program it packs (what
`pelkrow-desktop --version` prints, the project's version); it must be a
semantic version. --version, when given, must name that same version: an
update labelled with any other version would be found and installed again at
every start.

PELKROW_UPDATER_PRIVATE_KEY holds the minisign secret key: the path of its
file, or the key file's text. Make the pair once with `minisign -G -W -p
pelkrow.pub -s pelkrow.key` and configure the app with the public key's text
in PELKROW_UPDATER_PUBKEY. The key is read only here, never by the build.

--build installs that CMake build into a temporary prefix and packs its app
folder; --app-folder packs a folder laid out by `cmake --install` (it holds
the marker .pelkrow-app-folder, without which no later update could install).
No file in the package is writable by group or others. Before it signs, the
script asks the packed program (`pelkrow-desktop --check-update-package`)
whether its installer would refuse the archive, and stops with the reason if
so. A key that cannot sign without a password prompt is refused. Nothing is
written to --out unless the whole package is made.
Writes <out>/pelkrow-desktop-<version>-<platform>.tar.gz, the same name with
.minisig, and <out>/manifest.json. The signature's trusted comment,
"pelkrow-desktop <version> <platform>", is what the app checks the manifest's
version against.
"""
import argparse
import base64
import binascii
import datetime
import json
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile

KEY_VARIABLE = "PELKROW_UPDATER_PRIVATE_KEY"
APP_FOLDER = os.path.join("lib", "pelkrow-desktop")
MARKER = ".pelkrow-app-folder"
# Semantic Versioning 2.0.0, as the app compares versions.
_ID = r"(?:0|[1-9][0-9]*|[0-9]*[A-Za-z-][0-9A-Za-z-]*)"
SEMVER = re.compile(r"(?:0|[1-9][0-9]*)\.(?:0|[1-9][0-9]*)\.(?:0|[1-9][0-9]*)"
                    rf"(?:-{_ID}(?:\.{_ID})*)?(?:\+[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?")


def fail(message):
    print(f"package-update: {message}", file=sys.stderr)
    sys.exit(1)


def secret_key_file(value, scratch):
    """A file holding the minisign secret key, after checking that it can
    sign without a prompt: this script runs unattended."""
    if os.path.isfile(value):
        try:
            with open(value) as f:
                text = f.read()
        except (OSError, UnicodeDecodeError) as error:
            fail(f"cannot read the key file {value} named by {KEY_VARIABLE}: {error}")
        path = value
    elif "\n" in value.strip():
        text = value.strip() + "\n"
        path = os.path.join(scratch, "secret.key")
        with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as f:
            f.write(text)
    else:
        fail(f"{KEY_VARIABLE} is neither a key file nor a key's text")
    # A minisign secret key: a comment line, then base64 of the signature
    # algorithm, the key derivation algorithm ("Sc": a password) and the rest.
    lines = [line for line in text.splitlines() if line.strip()]
    try:
        key = base64.b64decode(lines[1], validate=True) if len(lines) >= 2 else b""
    except binascii.Error:
        key = b""
    if len(key) < 6 or key[:2] != b"Ed":
        fail(f"the key in {KEY_VARIABLE} is not a minisign secret key")
    if key[2:4] != b"\0\0":
        fail(f"the key in {KEY_VARIABLE} is protected by a password; this script signs without asking for one: "
             "make the key with `minisign -G -W`")
    return path


def run_or_fail(what, command, **kwargs):
    """Runs a tool; on failure ends with one line naming it and its last words."""
    try:
        ran = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, **kwargs)
    except OSError as error:
        fail(f"{what}: {error}")
    if ran.returncode != 0:
        said = (ran.stderr.strip() or ran.stdout.strip()).splitlines()
        fail(f"{what} (exit {ran.returncode}){': ' + said[-1].strip() if said else ''}")
    return ran


def installer_refusal(program, archive, scratch):
    """Asks the packed program whether its installer would refuse `archive`:
    the app's own rules, so nothing is signed that every client would
    download and then refuse. Nothing when it would install it."""
    home = os.path.join(scratch, "check-home")
    os.makedirs(home, exist_ok=True)
    # No display: a program too old to know the question cannot open a window.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(PELKROW_HOME=home, TMPDIR=scratch)
    try:
        ran = subprocess.run([program, "--check-update-package", archive], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=600, env=env)
    except (OSError, subprocess.TimeoutExpired) as error:
        return f"{program} did not check the package: {error}"
    if ran.returncode == 0 and ran.stdout == "pelkrow-desktop: the package can be installed\n":
        return None
    said = ran.stderr.strip().splitlines()
    if ran.returncode == 1 and len(said) == 1 and said[0].startswith("pelkrow-desktop: "):
        return said[0][len("pelkrow-desktop: "):]
    return f"{program} did not check the package (exit {ran.returncode}): {ran.stderr.strip()[-300:]!r}"


def program_version(program):
    """The version the program reports with --version."""
    try:
        ran = subprocess.run([program, "--version"], stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        fail(f"{program} --version did not run: {error}")
    words = ran.stdout.split()
    if ran.returncode != 0 or len(words) != 2 or words[0] != "pelkrow-desktop":
        fail(f"{program} --version did not name its version (exit {ran.returncode}): {ran.stdout.strip()!r}")
    return words[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--build", help="a configured and built CMake build folder")
    source.add_argument("--app-folder", help="an installed app folder (lib/pelkrow-desktop)")
    parser.add_argument("--version", help="the version the program must report (optional check)")
    parser.add_argument("--base-url", required=True, help="https address the archive will be served under")
    parser.add_argument("--out", required=True, help="output folder")
    parser.add_argument("--notes", default="", help="release notes for the manifest")
    parser.add_argument("--platform", default=f"linux-{platform.machine()}")
    parser.add_argument("--legacy-signature", action="store_true",
                        help="sign the bytes themselves instead of their BLAKE2b-512 hash")
    args = parser.parse_args()

    key = os.environ.get(KEY_VARIABLE, "")
    if not key:
        fail(f"set {KEY_VARIABLE} to the minisign secret key (its file or its text)")
    if not args.base_url.startswith("https://"):
        fail("--base-url must be an https address")
    if shutil.which("minisign") is None:
        fail("minisign is not installed")

    # Everything is made in a scratch folder and moved to --out only once
    # signed and checked: a failure leaves nothing there.
    with tempfile.TemporaryDirectory(prefix="pelkrow-package-") as scratch:
        key_file = secret_key_file(key, scratch)
        app = args.app_folder
        if args.build:
            prefix = os.path.join(scratch, "prefix")
            run_or_fail(f"cmake --install {args.build} failed", ["cmake", "--install", args.build, "--prefix", prefix])
            app = os.path.join(prefix, APP_FOLDER)
        program = os.path.join(app, "pelkrow-desktop")
        if not os.path.isfile(program) or not os.access(program, os.X_OK):
            fail(f"{app} holds no pelkrow-desktop program")
        if not os.path.isfile(os.path.join(app, MARKER)):
            fail(f"{app} holds no {MARKER} marker: lay the folder out with `cmake --install`")
        version = program_version(program)
        if not SEMVER.fullmatch(version):
            fail(f"the program's version {version!r} is not a semantic version")
        if args.version is not None and args.version != version:
            fail(f"--version {args.version} does not match the program's version {version}")

        name = f"pelkrow-desktop-{version}-{args.platform}.tar.gz"
        archive = os.path.join(scratch, name)
        run_or_fail("tar could not pack the app folder",
                    ["tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner", "--mode=go-w",
                     "-czf", archive, "-C", app, "."])
        refused = installer_refusal(program, archive, scratch)
        if refused:
            fail(f"the app would refuse to install this package: {refused}")
        sign = ["minisign", "-S", "-s", key_file, "-m", archive,
                "-x", archive + ".minisig", "-t", f"pelkrow-desktop {version} {args.platform}"]
        if args.legacy_signature:
            sign.append("-l")
        run_or_fail(f"minisign could not sign with the key in {KEY_VARIABLE}", sign)
        with open(archive + ".minisig") as f:
            signature = f.read()
        os.makedirs(args.out, exist_ok=True)
        for made in (archive, archive + ".minisig"):
            shutil.move(made, os.path.join(args.out, os.path.basename(made)))
        archive = os.path.join(args.out, name)

    manifest = {
        "version": version,
        "notes": args.notes,
        "pub_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
        "platforms": {
            args.platform: {"url": args.base_url.rstrip("/") + "/" + name, "signature": signature},
        },
    }
    with open(os.path.join(args.out, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")
    print(archive)


if __name__ == "__main__":
    main()
