"""What an installer run may leave in a RIP folder, whatever stopped it: a fault, a failed
operation or a kill. Used by the installer's end-to-end tests and by scripts/killsweep.

The rules: every target holds its old bytes or the complete new ones; an installed device
description holds its old bytes or this package's merge; a ".bak" holds exactly the bytes a run
replaced, never the package's own document; every success line names a file that is in place with
the package's bytes (the ".tmp" copy excepted: the update deletes it); the line that names a
description replaced unmerged names one that now holds the package's bytes and whose ".bak" holds
its old ones; after a clean run no temporary file is left.
"""

import os
import pathlib
import re
import shutil
import signal
import time
import xml.etree.ElementTree as ET

import winerip

# Scratch files of the installer and the document writer, as a killed run may leave them.
TEMPORARY_SUFFIXES = (".partial", ".saving", ".tmp", ".out")

SUCCESS = re.compile(rb"^\[(\d+)\] (.*) \( (\d+) Bytes \) successfly updated!\r\n$")
REPLACED_UNMERGED = re.compile(rb"^\[(\d+)\] (.*) error: installed device description is (not well-formed XML|shorter than 1024 "
                               rb"bytes); replaced by the package's, the old file kept as ([^\\]*)\.\r\n$")
NUMBERED = re.compile(rb"^\[(\d+)\] ")


def snapshot(folder):
    """Every file below `folder`: {path relative to it, with "/": bytes}."""
    folder = pathlib.Path(folder)
    return {p.relative_to(folder).as_posix(): p.read_bytes() for p in folder.rglob("*") if p.is_file()}


def temporaries(state):
    return sorted(name for name in state if name.endswith(TEMPORARY_SUFFIXES))


def relative(install, target):
    """The snapshot key of a Windows target path below the installation folder `install`."""
    assert target.startswith(install), (target, install)
    return target[len(install):].replace("\\", "/")


_LOADS_AS_XML = {}


def takes_update(data):
    """Whether the installer updates (rather than plainly writes) an installed description with
    these bytes: it is at least 1024 bytes long and loads as XML. (Every document the tests install
    that loads also reads as a device description.)"""
    if data is None or len(data) < 1024:
        return False
    key = (len(data), hash(data))
    if key not in _LOADS_AS_XML:
        try:
            ET.fromstring(data)
            _LOADS_AS_XML[key] = True
        except ET.ParseError:
            _LOADS_AS_XML[key] = False
    return _LOADS_AS_XML[key]


class Package:
    """The package's targets below one installation folder, and the merges its device descriptions
    make of installed ones (computed with dsrtool merge, which the installer's update matches byte
    for byte, and remembered)."""

    def __init__(self, wine, bin_dir, source_dir, rows):
        self.wine = wine
        self.bin_dir = pathlib.Path(bin_dir)
        self.source_dir = pathlib.Path(source_dir)
        self.rows = [row for row in rows if row["kind"] != "folder"]
        self._merges = {}
        self.scratch = pathlib.Path(wine.path) / "merges"
        self.scratch.mkdir(exist_ok=True)

    def targets(self, install):
        """[(snapshot key, row)] in the installer's order."""
        return [(relative(install, winerip.target_of(row, install)), row) for row in self.rows]

    def merge(self, row, installed):
        key = (row["file"], hash(installed), len(installed))
        if key not in self._merges:
            old = self.scratch / "installed.dsr"
            out = self.scratch / "merged.dsr"
            old.write_bytes(installed)
            status, _, err = self.wine.run(winerip.windows_path(self.bin_dir / "dsrtool.exe"), "merge",
                                           winerip.windows_path(old),
                                           winerip.windows_path(self.source_dir / "resources" / row["file"]),
                                           winerip.windows_path(out))
            if status != 0:
                raise RuntimeError("dsrtool merge failed with status %d: %r" % (status, err))
            merged = out.read_bytes()
            # The merge must load as the installer reads it.
            status, _, err = self.wine.run(winerip.windows_path(self.bin_dir / "dsrtool.exe"), "check",
                                           winerip.windows_path(out))
            if status != 0:
                raise RuntimeError("the merge does not load (status %d): %r" % (status, err))
            self._merges[key] = merged
        return self._merges[key]

    def new_bytes(self, row, installed):
        """What a complete run puts at a target that held `installed` (None: no file). A description
        that is the package's own document stays as it is."""
        if row["kind"] == "device_description" and takes_update(installed) and installed != row["bytes"]:
            return self.merge(row, installed)
        return row["bytes"]

    @staticmethod
    def replaced_unmerged_line(number, row, target, installed):
        """The line that follows the plain write of a description over `installed` when that is the
        user's (not the package's own) and short or not XML; None when there is none."""
        if row["kind"] != "device_description" or installed is None or installed == row["bytes"] or takes_update(installed):
            return None
        why = "shorter than 1024 bytes" if len(installed) < 1024 else "not well-formed XML"
        name = target.rsplit("\\", 1)[-1]
        return ("[%02d] %s error: installed device description is %s; replaced by the package's, the old file kept as %s.bak.\r\n"
                % (number, target, why, name)).encode()

    def expected_lines(self, install, before):
        """The exact progress lines of a run that succeeds everywhere, from the state `before`."""
        lines = []
        for key, row in self.targets(install):
            target = winerip.target_of(row, install)
            written = target
            if row["kind"] == "device_description" and takes_update(before.get(key)):
                written += ".tmp"
            lines.append(("[%02d] %s ( %d Bytes ) successfly updated!\r\n" % (len(lines) + 1, written, len(row["bytes"]))).encode())
            replaced = self.replaced_unmerged_line(len(lines) + 1, row, target, before.get(key))
            if replaced:
                lines.append(replaced)
        return lines

    def violations(self, install, before, after, lines, clean=False):
        """Every rule the state `after` a run (from `before`) with progress lines `lines` breaks;
        `clean`: the run was not disturbed, so nothing may be left over."""
        found = []
        target_keys = set()
        for key, row in self.targets(install):
            target_keys.add(key)
            old, now = before.get(key), after.get(key)
            new = self.new_bytes(row, old)
            if now != old and now != new:
                found.append("%s: neither its old bytes nor the complete new ones (%s bytes)" % (key, None if now is None else len(now)))
            if row["kind"] != "device_description":
                continue
            backup_key = key + ".bak"
            target_keys.add(backup_key)
            backup, backup_before = after.get(backup_key), before.get(backup_key)
            if old is None:
                if backup != backup_before:
                    found.append("%s: a backup was made though there was no installed file" % backup_key)
            elif now != old:
                if backup != old:
                    found.append("%s: the description was replaced but the backup is not the replaced bytes" % backup_key)
            elif backup not in (backup_before, old):
                found.append("%s: holds bytes that were never replaced" % backup_key)
            if backup != backup_before and backup == row["bytes"]:
                found.append("%s: the package's own document took the place of the backup" % backup_key)
        for name in sorted(set(after) - set(before) - target_keys):
            if not name.endswith(TEMPORARY_SUFFIXES):
                found.append("%s: a file the run has no business writing" % name)
        for name in sorted(set(before) - set(after) - target_keys):
            if not name.endswith(TEMPORARY_SUFFIXES):
                found.append("%s: an unrelated file disappeared" % name)
        for number, line in enumerate(lines, start=1):
            numbered = NUMBERED.match(line)
            if not numbered or int(numbered.group(1)) != number:
                found.append("line %d is out of order: %r" % (number, line))
            replaced = REPLACED_UNMERGED.match(line)
            if replaced:
                key = relative(install, replaced.group(2).decode())
                rows = [row for k, row in self.targets(install) if k == key]
                if not rows or after.get(key) != rows[0]["bytes"] or after.get(key + ".bak") != before.get(key):
                    found.append("line %d says %s was replaced and its bytes kept, but it was not" % (number, key))
                continue
            match = SUCCESS.match(line)
            if not match:
                if not line.endswith(b"\r\n"):
                    continue  # cut short by the kill
                found.append("line %d reports a failure: %r" % (number, line))
                continue
            path = match.group(2).decode()
            if path.endswith(".tmp"):
                continue
            key = relative(install, path)
            rows = [row for k, row in self.targets(install) if k == key]
            if not rows or after.get(key) != rows[0]["bytes"] or int(match.group(3)) != len(rows[0]["bytes"]):
                found.append("line %d says %s is in place, but it is not the package's bytes" % (number, key))
        if clean:
            found += ["%s: left over after a clean run" % name for name in temporaries(after)]
        return found


def silent_start_failure(lines, status):
    """True when a run printed no line and failed: on a loaded machine a Wine program start can fail
    so, and the run is tried again (the installer itself exits 0 in every case)."""
    return not lines and status != 0


def kill_installer(wine, bin_dir, after_lines=0, delay=0.0):
    """Runs the installer and kills it (SIGKILL to its Wine process) `delay` seconds after its
    `after_lines`-th progress line arrived. Returns (lines captured, whether it was still running)."""
    for attempt in range(3):
        lines, killed, status = _kill_installer_once(wine, bin_dir, after_lines, delay)
        if killed or not silent_start_failure(lines, status):
            break
        time.sleep(1 + attempt)
    return lines, killed


def _kill_installer_once(wine, bin_dir, after_lines, delay):
    capture = wine.start_installer(bin_dir)
    lines = []
    killed = False
    try:
        # Found before the first line, so that the kill follows the chosen line closely.
        started = time.monotonic()
        ids = []
        while not ids and capture.poll() is None and time.monotonic() - started < 60:
            ids = wine.process_ids("duravix-installer.exe")
        while len(lines) < after_lines:
            line = capture.stdout.readline()
            if not line:
                break
            lines.append(line)
        if len(lines) == after_lines:
            if delay > 0:
                time.sleep(delay)
            for pid in ids:
                try:
                    os.kill(pid, signal.SIGKILL)
                    killed = True
                except ProcessLookupError:
                    pass
        lines += capture.stdout.read().splitlines(keepends=True)
        capture.wait(timeout=120)
    finally:
        if capture.poll() is None:
            capture.kill()
            capture.wait()
        capture.stdout.close()
    return lines, killed, capture.returncode


def timed_installer(wine, bin_dir):
    """Runs the installer undisturbed; returns (lines, [seconds from start to each line], seconds to
    the end)."""
    for attempt in range(3):
        capture = wine.start_installer(bin_dir)
        started = time.monotonic()
        lines, times = [], []
        for line in capture.stdout:
            lines.append(line)
            times.append(time.monotonic() - started)
        capture.wait(timeout=300)
        capture.stdout.close()
        if not silent_start_failure(lines, capture.returncode):
            break
        time.sleep(1 + attempt)
    return lines, times, time.monotonic() - started


def prepare_mixed_rip(wine, name, rows, source_dir, copies=6):
    """A RIP folder holding a bit of everything a run meets: older payload files and profiles,
    missing ones, and device descriptions of every kind: none ("7k E4"), a user's ("Duravix v3"),
    one below 1024 bytes ("E4"), one that is not XML ("E3") and a large user's one ("7k", the
    largest and the last, about 10 MB, whose update takes measurable time). Returns (folder, install)."""
    folder, install = wine.make_rip_folder(name)
    by_text = {row["text"]: row for row in rows}
    for row in rows:
        if row["kind"] == "folder":
            continue
        path = wine.linux_path(winerip.target_of(row, install))
        number = int(row["step"])
        if row["kind"] == "payload" and number % 3 == 0:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(b"older payload %d\n" % number * 100)
    device = folder / "Kelvora" / "Device"
    package = pathlib.Path(source_dir) / "resources"
    (device / "Duravix v3.dsr").write_bytes(winerip.user_installed_description(package / by_text["Duravix v3.dsr"]["file"]))
    (device / "Duravix v3 E4.dsr").write_bytes(b'<?xml version="1.0"?><DeviceSeries strVersion="1.0.0.0"/>')
    (device / "Duravix v3 E3.dsr").write_bytes(b"\x00not a document" * 100)
    (device / "Duravix v3 7k.dsr").write_bytes(
        winerip.user_installed_description(package / by_text["Duravix v3 7k.dsr"]["file"], copies=copies))
    (folder / "Kelvora" / "user notes.txt").write_bytes(b"not the installer's\n")
    return folder, install


def reset_folder(template, work):
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(template, work, symlinks=True)


class KillPoint:
    """One kill and the normal run after it, from a copy of a template RIP folder."""

    def __init__(self, after_lines, delay):
        self.after_lines = after_lines
        self.delay = delay
        self.lines = []
        self.killed = False
        self.left = []
        self.problems = []
        self.last_description = self.last_backup = "?"

    def run(self, wine, bin_dir, package, template, work, install):
        reset_folder(template, work)
        before = snapshot(work)
        self.lines, self.killed = kill_installer(wine, bin_dir, self.after_lines, self.delay)
        after_kill = snapshot(work)
        self.problems = package.violations(install, before, after_kill, self.lines)
        self.left = temporaries(after_kill)
        # How far the update of the last (largest) device description got.
        last = package.targets(install)[-1][0]
        self.last_description = "old" if after_kill.get(last) == before.get(last) else "merged"
        self.last_backup = "bak" if after_kill.get(last + ".bak") is not None else "no bak"

        recovery, _, _ = timed_installer(wine, bin_dir)
        after_recovery = snapshot(work)
        self.problems += ["recovery: " + p for p in package.violations(install, after_kill, after_recovery, recovery, clean=True)]
        expected = package.expected_lines(install, after_kill)
        if recovery != expected:
            self.problems.append("recovery: %d lines, not the %d lines of a full success" % (len(recovery), len(expected)))
        for key, row in package.targets(install):
            if after_recovery.get(key) != package.new_bytes(row, after_kill.get(key)):
                self.problems.append("recovery: %s is not what a complete run puts there" % key)
        return self

    def describe(self):
        return "kill %.2f s after line %2d: %s, %2d lines, largest description %s (%s), left %s" % (
            self.delay, self.after_lines, "killed" if self.killed else "ended ", len(self.lines),
            self.last_description, self.last_backup,
            ",".join(sorted(pathlib.PurePosixPath(name).suffix for name in self.left)) or "-")
