#!/usr/bin/env python3
"""duravix-installer.exe end to end under Wine: the real program in a throw-away Wine prefix, each
case with its own registry record and RIP folder, the progress lines captured byte for byte."""

import os
import pathlib
import sys
import unittest

SOURCE_DIR = pathlib.Path(os.environ.get("DURAVIX_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BIN_DIR = pathlib.Path(os.environ.get("DURAVIX_BIN_DIR", SOURCE_DIR / "build" / "windows" / "bin"))
sys.path.insert(0, str(SOURCE_DIR / "scripts"))

import winerip  # noqa: E402
from winerip import Value, rip_record, sz  # noqa: E402

PACKAGE = winerip.read_package(SOURCE_DIR)
WRITES = [row for row in PACKAGE if row["kind"] != "folder"]


def success(number, target, size):
    return ("[%02d] %s ( %d Bytes ) successfly updated!\r\n" % (number, target, size)).encode()


def cannot_open(number, target):
    return ("[%02d] %s error: file cannot opened.\r\n" % (number, target)).encode()


class Installer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.wine = winerip.WinePrefix()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()

    def rip(self, device=True, profiles=True, install_suffix="\\"):
        """A fresh RIP folder for this case, registered under the local machine root."""
        folder, install = self.wine.make_rip_folder(self._testMethodName, device, profiles)
        self.wine.set_rip_registry(local_machine=rip_record(install[:-1] + install_suffix))
        return folder, install

    def run_installer(self):
        status, out = self.wine.run_installer(BIN_DIR)
        self.assertEqual(status, 0)
        return out

    def expected_full_run(self, install):
        return b"".join(success(i + 1, winerip.target_of(row, install), len(row["bytes"])) for i, row in enumerate(WRITES))

    def assert_package_installed(self, install):
        for row in PACKAGE:
            path = self.wine.linux_path(winerip.target_of(row, install))
            if row["kind"] == "folder":
                self.assertTrue(path.is_dir(), path)
            else:
                self.assertEqual(path.read_bytes(), row["bytes"], path)

    def test_full_run_into_a_fresh_rip(self):
        folder, install = self.rip()
        out = self.run_installer()
        self.assertEqual(out, self.expected_full_run(install))
        self.assertEqual(out.count(b"\r\n"), 66)
        self.assert_package_installed(install)
        folders = sorted(p.relative_to(folder) for p in (folder / "Profiles").rglob("*") if p.is_dir())
        self.assertEqual(len(folders), 4)

    def test_no_rip_key_writes_nothing(self):
        folder, _ = self.wine.make_rip_folder(self._testMethodName)
        self.wine.set_rip_registry()
        self.assertEqual(self.run_installer(), b"")
        self.assertEqual([p for p in folder.rglob("*") if p.is_file()], [])

    def test_key_only_under_the_current_user(self):
        _, install = self.wine.make_rip_folder(self._testMethodName)
        self.wine.set_rip_registry(current_user=rip_record(install))
        self.assertEqual(self.run_installer(), self.expected_full_run(install))

    def test_local_machine_wins_over_current_user(self):
        _, machine = self.wine.make_rip_folder(self._testMethodName + "_machine")
        user_folder, user = self.wine.make_rip_folder(self._testMethodName + "_user")
        self.wine.set_rip_registry(local_machine=rip_record(machine), current_user=rip_record(user))
        self.assertEqual(self.run_installer(), self.expected_full_run(machine))
        self.assertEqual([p for p in user_folder.rglob("*") if p.is_file()], [])

    def test_incomplete_records_write_nothing(self):
        folder, install = self.wine.make_rip_folder(self._testMethodName)
        records = {
            "InstallPath as REG_EXPAND_SZ": rip_record(install, installer_value=Value("expand_sz", install)),
            "User without Model": rip_record(install, user={"InkConfig": sz("CMYK"), "Language": sz("Japanese")}),
        }
        for name, record in records.items():
            with self.subTest(name):
                self.wine.set_rip_registry(local_machine=record)
                self.assertEqual(self.run_installer(), b"")
                self.assertEqual([p for p in folder.rglob("*") if p.is_file()], [])

    def test_language_stored_as_a_number_is_accepted(self):
        _, install = self.wine.make_rip_folder(self._testMethodName)
        record = rip_record(install, user={"InkConfig": sz("CMYK"), "Language": Value("dword", 1041), "Model": sz("Duravix v3")})
        self.wine.set_rip_registry(local_machine=record)
        self.assertEqual(self.run_installer(), self.expected_full_run(install))

    def test_missing_profiles_folder_fails_every_profile(self):
        folder, install = self.rip(profiles=False)
        lines = self.run_installer().split(b"\r\n")[:-1]
        self.assertEqual(len(lines), 66)
        for number, (row, line) in enumerate(zip(WRITES, lines), start=1):
            target = winerip.target_of(row, install)
            if row["text"].startswith("Profiles\\"):
                self.assertEqual(line + b"\r\n", cannot_open(number, target))
            else:
                self.assertEqual(line + b"\r\n", success(number, target, len(row["bytes"])))
        self.assertFalse((folder / "Profiles").exists())

    def test_missing_device_folder_fails_every_device_file(self):
        _, install = self.rip(device=False)
        lines = self.run_installer().split(b"\r\n")[:-1]
        self.assertEqual(len(lines), 66)
        failed = [line for line in lines if line.endswith(b"error: file cannot opened.")]
        self.assertEqual(len(failed), 16)

    def test_install_path_without_trailing_backslash(self):
        folder, install = self.rip(install_suffix="")
        out = self.run_installer()
        self.assertEqual(out, self.expected_full_run(install))
        self.assertTrue((folder / "Kelvora" / "Device" / "Duravix v3.bmp").is_file())

    def test_target_held_open_by_another_program_is_left_unchanged(self):
        folder, install = self.rip()
        row = WRITES[0]
        target = winerip.target_of(row, install)
        path = self.wine.linux_path(target)
        path.write_bytes(b"held by another program")
        holder = self.wine.start(winerip.windows_path(BIN_DIR / "holdfile.exe"), target)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"held")
            lines = self.run_installer().split(b"\r\n")
        finally:
            holder.stdin.close()
            holder.wait(timeout=120)
            holder.stdout.close()
        self.assertEqual(lines[0] + b"\r\n", cannot_open(1, target))
        self.assertEqual(path.read_bytes(), b"held by another program")
        self.assertEqual(list(path.parent.glob("*.partial")), [])

    def test_installed_description_is_overwritten_below_1024_bytes_and_kept_from_1024(self):
        for size in (1023, 1024):
            with self.subTest(size=size):
                folder, install = self.rip()
                row = [r for r in WRITES if r["kind"] == "device_description"][0]
                path = self.wine.linux_path(winerip.target_of(row, install))
                installed = b"<" + b"x" * (size - 1)
                path.write_bytes(installed)
                out = self.run_installer()
                if size < 1024:
                    self.assertEqual(out, self.expected_full_run(install))
                    self.assertEqual(path.read_bytes(), row["bytes"])
                else:
                    self.assertEqual(path.read_bytes(), installed)


if __name__ == "__main__":
    unittest.main()
