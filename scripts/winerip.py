"""A RIP installation in a throw-away Wine prefix, and the installer run against it.

Used by the installer's end-to-end tests and by the demo. Everything happens in one Wine prefix
(created once, removed by close()); each RIP gets its own folder below C:\\ and registry record.
"""

import os
import pathlib
import shutil
import subprocess
import tempfile
import time

# Below the two roots' Software keys; a 32-bit RIP on 64-bit Windows records itself in the 32-bit
# view of the local machine root.
RIP_KEY = r"Tarvik\Tarvik Kelvora Dual"
LOCAL_MACHINE_32 = r"HKEY_LOCAL_MACHINE\Software\Wow6432Node"
CURRENT_USER = r"HKEY_CURRENT_USER\Software"


def windows_path(path):
    """The Wine (Z: drive) name of a Linux path."""
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


class Value:
    """A registry value of a given type: sz, expand_sz or dword."""

    def __init__(self, kind, data):
        self.kind = kind
        self.data = data

    def reg_text(self):
        if self.kind == "sz":
            return '"' + self.data.replace("\\", "\\\\").replace('"', '\\"') + '"'
        if self.kind == "expand_sz":
            raw = (self.data + "\0").encode("utf-16-le")
            return "hex(2):" + ",".join("%02x" % b for b in raw)
        if self.kind == "dword":
            return "dword:%08x" % self.data
        raise ValueError(self.kind)


def sz(text):
    return Value("sz", text)


def rip_record(install_path, user=None, installer_value=None):
    """The registry record of a RIP: {subkey: {name: Value}}. `user` overrides the User values."""
    users = {"InkConfig": sz("CMYK"), "Language": sz("Japanese"), "Model": sz("Duravix v3")}
    if user is not None:
        users = user
    return {
        "Installer": {"InstallPath": installer_value or sz(install_path)},
        "User": users,
    }


class WinePrefix:
    def __init__(self, path=None, keep=False):
        self.keep = keep
        self.path = pathlib.Path(path or tempfile.mkdtemp(prefix="duravix-wine-"))
        self.path.mkdir(parents=True, exist_ok=True)
        self.env = dict(os.environ)
        self.env.update(
            WINEPREFIX=str(self.path),
            WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree,mshtml=",
            WINEARCH="win64",
        )
        self.env.pop("DISPLAY", None)
        # One persistent wineserver for the prefix's whole life: every program start then costs
        # a fraction of a second instead of a new server and desktop.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=60,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineboot", "-i"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)

    @property
    def drive_c(self):
        return self.path / "drive_c"

    def flush(self):
        """Ends the wineserver so that the registry is written to the prefix's files (for people
        looking inside); the next program start brings a new one."""
        subprocess.run(["wineserver", "-k"], env=self.env, check=False, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False, timeout=120)

    def run(self, *args, timeout=300):
        """Runs a Windows program; returns (exit status, stdout bytes, stderr bytes).

        On a heavily loaded machine a Wine program start can fail without a word: a failure with
        nothing on either output is tried again, twice, before it counts. Every program run here
        says why when it fails, so a real failure is never hidden by the retry."""
        for attempt in range(3):
            result = subprocess.run(["wine", *args], env=self.env, capture_output=True, timeout=timeout)
            if result.returncode == 0 or result.stdout or result.stderr:
                break
            time.sleep(1 + attempt)
        return result.returncode, result.stdout, result.stderr

    def start(self, *args):
        """Starts a Windows program with pipes for standard input and output."""
        return subprocess.Popen(["wine", *args], env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)

    def set_rip_registry(self, local_machine=None, current_user=None):
        """Replaces the RIP's registry record under both roots (None: no record there)."""
        lines = ["Windows Registry Editor Version 5.00", ""]
        for root, record in ((LOCAL_MACHINE_32, local_machine), (CURRENT_USER, current_user)):
            lines += ["[-%s\\Tarvik]" % root, ""]
            if record is None:
                continue
            lines += ["[%s\\%s]" % (root, RIP_KEY), ""]
            for subkey, values in record.items():
                lines.append("[%s\\%s\\%s]" % (root, RIP_KEY, subkey))
                for name, value in values.items():
                    lines.append('"%s"=%s' % (name, value.reg_text()))
                lines.append("")
        reg = self.path / "rip.reg"
        reg.write_bytes("\r\n".join(lines).encode("utf-16"))
        # The import is idempotent (each key is deleted, then written), so run() may try it again.
        status, _, err = self.run("regedit", "/S", windows_path(reg))
        if status != 0:
            raise RuntimeError("regedit failed with status %d: %r" % (status, err))

    def make_rip_folder(self, name, device=True, profiles=True):
        """Creates C:\\<name>\\ with the RIP's device and Profiles folders; returns (Linux path, Windows path)."""
        folder = self.drive_c / name.replace("\\", "/")
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        if device:
            (folder / "Kelvora" / "Device").mkdir(parents=True)
        if profiles:
            (folder / "Profiles").mkdir()
        return folder, "C:\\%s\\" % name

    def linux_path(self, windows):
        """The Linux path of a C:\\ path inside this prefix."""
        assert windows[:3].upper() == "C:\\"
        return self.drive_c / windows[3:].replace("\\", "/")

    def run_installer(self, bin_dir):
        """Runs the installer under the debug-output capture; returns (exit status, progress bytes)."""
        status, out, err = self.run(windows_path(pathlib.Path(bin_dir) / "debugcapture.exe"),
                                    windows_path(pathlib.Path(bin_dir) / "duravix-installer.exe"))
        return status, out

    def start_installer(self, bin_dir):
        """Starts the installer under the debug-output capture; its progress lines arrive on the
        returned process's standard output as they are sent."""
        return subprocess.Popen(["wine", windows_path(pathlib.Path(bin_dir) / "debugcapture.exe"),
                                 windows_path(pathlib.Path(bin_dir) / "duravix-installer.exe")],
                                env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)

    def process_ids(self, program):
        """Linux ids of the running Wine processes of this prefix whose program file is `program`."""
        mark = ("WINEPREFIX=%s" % self.path).encode()
        ids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    command = f.read().split(b"\0")[0]
                with open("/proc/%s/environ" % entry, "rb") as f:
                    environment = f.read().split(b"\0")
            except OSError:
                continue
            if command.lower().endswith(b"\\" + program.lower().encode()) and mark in environment:
                ids.append(int(entry))
        return ids

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not self.keep:
            shutil.rmtree(self.path, ignore_errors=True)


def read_package(source_dir):
    """The rows of resources/payload.csv as dicts, with the payload bytes under 'bytes'."""
    import csv
    resources = pathlib.Path(source_dir) / "resources"
    rows = []
    with open(resources / "payload.csv", newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            row["bytes"] = (resources / row["file"]).read_bytes() if row["file"] else None
            rows.append(row)
    return rows


def target_of(row, install):
    """The Windows path a package row writes to, for a RIP installed at `install` (ends with \\)."""
    if row["kind"] == "folder" or row["text"].startswith("Profiles\\"):
        return install + row["text"]
    return install + "Kelvora\\Device\\" + row["text"]


# Names of the user's own media in an installed device description: one per script the update
# must carry unchanged.
USER_MEDIA = [
    ("ユーザー光沢フォトペーパー", {"dry_time": 45}),
    ("用户定制帆布", {"dry_time": 60}),
    ("ورق فوتوغرافي مخصص", {"dry_time": 30}),
    ("Пользовательская плёнка", {"dry_time": 90}),
]


def user_installed_description(package_path, hidden_medium=1, version="3.2.0.0", copies=1, keep_package_media=None):
    """An older device description as a user's RIP would hold it, made from the package's one:
    another version, one of the package's media hidden by the user, and the user's own media (names
    in Japanese, Chinese, Arabic and Russian) whose permission sets carry two calibration entries
    more than their separation has input channels. `copies` > 1 adds each user medium that many
    times (numbered names after the first), for a larger document; `keep_package_media` keeps only
    that many of the package's media, for a smaller one. Returns the document's bytes."""
    import copy
    import xml.etree.ElementTree as ET

    tree = ET.parse(package_path)
    root = tree.getroot()
    root.set("strVersion", version)
    media = root.find("aMediaInfoList")
    media[hidden_medium].find("bVisibleMedia").text = "false"
    template = copy.deepcopy(media[0])
    if keep_package_media is not None:
        for medium in list(media)[keep_package_media:]:
            media.remove(medium)
    for copy_number in range(1, copies + 1):
        for name, fields in USER_MEDIA:
            medium = copy.deepcopy(template)
            for language in medium.find("strMediaName"):
                language.text = name if copy_number == 1 else "%s %d" % (name, copy_number)
            medium.find("nDryTime").text = str(fields["dry_time"])
            for permission in medium.find("aPermissionSetList"):
                calibration = permission.find("aCalibrationInfoList")
                for entry in list(calibration)[:2]:
                    calibration.append(copy.deepcopy(entry))
            media.append(medium)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(root, encoding="unicode")).encode("utf-8")
