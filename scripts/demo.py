#!/usr/bin/env python3
"""Runs duravix-installer.exe against a demo RIP installation in a new Wine prefix and shows the
progress lines and what was written where. Called by scripts/demo after the build."""

import pathlib
import shutil
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "scripts"))
import winerip  # noqa: E402

BIN = ROOT / "build" / "windows" / "bin"
PREFIX = ROOT / "build" / "demo-wineprefix"
INSTALL_DIR = r"Program Files (x86)\Tarvik\Kelvora Dual"


def subprocess_kill_old_server():
    """Ends a wineserver left from an earlier demo in the same prefix."""
    import os
    import subprocess
    if PREFIX.exists():
        env = dict(os.environ, WINEPREFIX=str(PREFIX))
        subprocess.run(["wineserver", "-k"], env=env, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def show_media(path):
    import subprocess
    result = subprocess.run([str(ROOT / "build" / "native" / "bin" / "dsrtool"), "media", str(path)],
                            capture_output=True, text=True, check=False)
    sys.stdout.write("".join("  " + line + "\n" for line in result.stdout.splitlines()) or result.stderr)


def write_datasheet(description, profiles):
    """Writes dsrtool show's page of `description` (with the gamut of the profiles in `profiles`, when
    that folder exists) next to the demo prefix; returns its path, or None when dsrtool failed."""
    import subprocess
    page = PREFIX.parent / "demo-datasheet.html"
    command = [str(ROOT / "build" / "native" / "bin" / "dsrtool"), "show", str(description), "-o", str(page)]
    if profiles.is_dir():
        command += ["--profiles", str(profiles)]
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.stdout.write("  dsrtool show failed: " + result.stderr)
        return None
    return page


def main():
    started = time.time()
    print("=== creating a Wine prefix with a demo RIP installation")
    subprocess_kill_old_server()
    shutil.rmtree(PREFIX, ignore_errors=True)
    wine = winerip.WinePrefix(PREFIX, keep=True)
    folder, install = wine.make_rip_folder(INSTALL_DIR)
    wine.set_rip_registry(local_machine=winerip.rip_record(install))
    print("RIP installed at %s (registry: HKLM\\Software\\Wow6432Node\\%s)" % (install, winerip.RIP_KEY))

    # The RIP already holds an older "Duravix v3.dsr" in which the user hid a medium and added
    # media of their own; the update must keep them.
    description = folder / "Kelvora" / "Device" / "Duravix v3.dsr"
    description.write_bytes(winerip.user_installed_description(ROOT / "resources" / "payload" / "Device" / "Duravix v3.dsr"))
    print("=== the RIP's own Duravix v3.dsr before the run (dsrtool media):")
    show_media(description)

    print("=== running duravix-installer.exe; its progress lines on the debugger output:")
    status, out = wine.run_installer(BIN)
    sys.stdout.write(out.decode("utf-8", "replace").replace("\r\n", "\n"))
    print("installer exit status: %d" % status)

    print("=== Duravix v3.dsr after the run: the package's media, the user's visibility and the user's own media")
    show_media(description)

    print("=== the datasheet of the merged Duravix v3.dsr (dsrtool show), to open in a browser:")
    datasheet = write_datasheet(description, folder / "Profiles")
    if datasheet:
        print("  %s" % datasheet)

    print("=== what was written where")
    for sub in sorted({p.parent for p in folder.rglob("*") if p.is_file()}):
        files = sorted(p for p in sub.iterdir() if p.is_file())
        size = sum(p.stat().st_size for p in files)
        print("  %-60s %3d files %10d bytes" % ("C:\\" + str(sub.relative_to(wine.drive_c)).replace("/", "\\"), len(files), size))

    wine.flush()
    print("=== done in %.0f s; the demo prefix stays at:" % (time.time() - started))
    print("  %s   (the RIP folder: %s)" % (wine.path, folder))
    if datasheet:
        print("the datasheet of the merged description: %s" % datasheet)
    return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
