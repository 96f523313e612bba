#!/usr/bin/env python3
"""duravix-installer.exe end to end under Wine: the real program in a throw-away Wine prefix, each
case with its own registry record and RIP folder, the progress lines captured byte for byte."""

import contextlib
import os
import pathlib
import sys
import unittest
import xml.etree.ElementTree as ET

SOURCE_DIR = pathlib.Path(os.environ.get("DURAVIX_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BIN_DIR = pathlib.Path(os.environ.get("DURAVIX_BIN_DIR", SOURCE_DIR / "build" / "windows" / "bin"))
sys.path.insert(0, str(SOURCE_DIR / "scripts"))

import winerip  # noqa: E402
from winerip import Value, rip_record, sz  # noqa: E402

PACKAGE = winerip.read_package(SOURCE_DIR)
WRITES = [row for row in PACKAGE if row["kind"] != "folder"]
DEVICE_DESCRIPTIONS = [row for row in PACKAGE if row["kind"] == "device_description"]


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

    @contextlib.contextmanager
    def held_open(self, target):
        """Another Wine program holds `target` open without sharing while the block runs."""
        holder = self.wine.start(winerip.windows_path(BIN_DIR / "holdfile.exe"), target)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"held")
            yield
        finally:
            holder.stdin.close()
            holder.wait(timeout=120)
            holder.stdout.close()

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
        with self.held_open(target):
            lines = self.run_installer().split(b"\r\n")
        self.assertEqual(lines[0] + b"\r\n", cannot_open(1, target))
        self.assertEqual(path.read_bytes(), b"held by another program")
        self.assertEqual(list(path.parent.glob("*.partial")), [])

    def test_installed_description_below_1024_bytes_is_overwritten(self):
        # Below the probe size even a readable document is overwritten; from it on, a document that
        # loads but does not read as a device description is left alone.
        unreadable = b'<?xml version="1.0"?><DeviceSeries strVersion="3.2.0.0"></DeviceSeries>'
        for size, replaced in ((1023, True), (1024, False)):
            with self.subTest(size=size):
                folder, install = self.rip()
                row = DEVICE_DESCRIPTIONS[0]
                path = self.wine.linux_path(winerip.target_of(row, install))
                installed = unreadable.replace(b"></DeviceSeries>", b">" + b" " * (size - len(unreadable)) + b"</DeviceSeries>")
                self.assertEqual(len(installed), size)
                path.write_bytes(installed)
                out = self.run_installer()
                self.assertEqual(path.read_bytes(), row["bytes"] if replaced else installed)
                self.assertEqual(out.count(b"\r\n"), 66 if replaced else 65)

    # The update of an installed device description.

    def install_user_description(self, install, row):
        path = self.wine.linux_path(winerip.target_of(row, install))
        package = SOURCE_DIR / "resources" / row["file"]
        installed = winerip.user_installed_description(package)
        path.write_bytes(installed)
        return path, installed

    def test_update_keeps_the_users_media_and_their_visibility(self):
        folder, install = self.rip()
        row = DEVICE_DESCRIPTIONS[1]  # "Duravix v3.dsr", CMYK
        path, installed = self.install_user_description(install, row)
        saved = folder / "installed.dsr"
        saved.write_bytes(installed)

        out = self.run_installer()
        lines = out.split(b"\r\n")[:-1]
        self.assertEqual(len(lines), 66)
        number = [i for i, r in enumerate(WRITES) if r is row][0] + 1
        target = winerip.target_of(row, install)
        self.assertEqual(lines[number - 1] + b"\r\n", success(number, target + ".tmp", len(row["bytes"])))
        self.assertEqual(sorted(p.name for p in path.parent.glob("*.dsr.*")), [])

        merged = ET.fromstring(path.read_bytes())
        package = ET.fromstring(row["bytes"])
        self.assertEqual(merged.get("strVersion"), package.get("strVersion"))
        media = merged.find("aMediaInfoList")
        package_media = package.find("aMediaInfoList")
        names = [m.find("strMediaName/English").text for m in media]
        self.assertEqual(names, [m.find("strMediaName/English").text for m in package_media] + [n for n, _ in winerip.USER_MEDIA])
        visible = [m.find("bVisibleMedia").text for m in media[:len(package_media)]]
        self.assertEqual(visible, ["false" if i == 1 else "true" for i in range(len(package_media))])
        for medium, (name, fields) in zip(media[len(package_media):], winerip.USER_MEDIA):
            self.assertEqual([language.text for language in medium.find("strMediaName")], [name] * 13)
            self.assertEqual(medium.find("nDryTime").text, str(fields["dry_time"]))
            for permission in medium.find("aPermissionSetList"):
                self.assertEqual(len(permission.find("aCalibrationInfoList")), 4)

        # dsrtool merge previews exactly what the installer does.
        status, _, err = self.wine.run(winerip.windows_path(BIN_DIR / "dsrtool.exe"), "merge",
                                       winerip.windows_path(saved), winerip.windows_path(SOURCE_DIR / "resources" / row["file"]),
                                       winerip.windows_path(folder / "preview.dsr"))
        self.assertEqual(status, 0, err)
        self.assertEqual((folder / "preview.dsr").read_bytes(), path.read_bytes())

    def test_update_of_a_file_that_is_not_xml_writes_the_package(self):
        folder, install = self.rip()
        row = DEVICE_DESCRIPTIONS[1]
        path = self.wine.linux_path(winerip.target_of(row, install))
        path.write_bytes(b"\x00not a document" * 200)
        self.assertEqual(self.run_installer(), self.expected_full_run(install))
        self.assertEqual(path.read_bytes(), row["bytes"])

    def test_update_of_a_document_lacking_a_required_element_leaves_it(self):
        folder, install = self.rip()
        row = DEVICE_DESCRIPTIONS[1]
        path, installed = self.install_user_description(install, row)
        root = ET.fromstring(installed)
        root.remove(root.find("aMediaInfoList"))
        broken = ET.tostring(root, encoding="utf-8")
        path.write_bytes(broken)
        lines = self.run_installer().split(b"\r\n")[:-1]
        self.assertEqual(len(lines), 65)
        self.assertEqual(path.read_bytes(), broken)
        self.assertFalse(any(winerip.target_of(row, install).encode() in line for line in lines))
        self.assertEqual(sorted(p.name for p in path.parent.glob("*.dsr.*")), [])

    def test_update_of_a_description_held_open_fails_and_keeps_it(self):
        folder, install = self.rip()
        row = DEVICE_DESCRIPTIONS[1]
        path, installed = self.install_user_description(install, row)
        target = winerip.target_of(row, install)
        with self.held_open(target):
            lines = self.run_installer().split(b"\r\n")
        number = [i for i, r in enumerate(WRITES) if r is row][0] + 1
        self.assertEqual(lines[number - 1] + b"\r\n", cannot_open(number, target))
        self.assertEqual(path.read_bytes(), installed)

if __name__ == "__main__":
    unittest.main()
