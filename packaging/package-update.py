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
No file in the package is writable by group or others.
Writes <out>/pelkrow-desktop-<version>-<platform>.tar.gz, the same name with
.minisig, and <out>/manifest.json. The signature's trusted comment,
"pelkrow-desktop <version> <platform>", is what the app checks the manifest's
version against.
"""
import argparse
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
    if os.path.isfile(value):
        return value
    if "\n" not in value.strip():
        fail(f"{KEY_VARIABLE} is neither a key file nor a key's text")
    path = os.path.join(scratch, "secret.key")
    with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as f:
        f.write(value.strip() + "\n")
    return path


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

    with tempfile.TemporaryDirectory(prefix="pelkrow-package-") as scratch:
        app = args.app_folder
        if args.build:
            prefix = os.path.join(scratch, "prefix")
            subprocess.run(["cmake", "--install", args.build, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)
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

        os.makedirs(args.out, exist_ok=True)
        name = f"pelkrow-desktop-{version}-{args.platform}.tar.gz"
        archive = os.path.join(args.out, name)
        subprocess.run(["tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner", "--mode=go-w",
                        "-czf", archive, "-C", app, "."], check=True)
        sign = ["minisign", "-S", "-s", secret_key_file(key, scratch), "-m", archive,
                "-x", archive + ".minisig", "-t", f"pelkrow-desktop {version} {args.platform}"]
        if args.legacy_signature:
            sign.append("-l")
        subprocess.run(sign, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)

    with open(archive + ".minisig") as f:
        signature = f.read()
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
