#!/usr/bin/env python3
"""duravix-installer.exe end to end under Wine: the real program in a throw-away Wine prefix, each
case with its own registry record and RIP folder, the progress lines captured byte for byte."""

import contextlib
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

SOURCE_DIR = pathlib.Path(os.environ.get("DURAVIX_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BIN_DIR = pathlib.Path(os.environ.get("DURAVIX_BIN_DIR", SOURCE_DIR / "build" / "windows" / "bin"))
sys.path.insert(0, str(SOURCE_DIR / "scripts"))

import installstate  # noqa: E402
import winerip  # noqa: E402
from winerip import Value, rip_record, sz  # noqa: E402

PACKAGE = winerip.read_package(SOURCE_DIR)
WRITES = [row for row in PACKAGE if row["kind"] != "folder"]
DEVICE_DESCRIPTIONS = [row for row in PACKAGE if row["kind"] == "device_description"]


def success(number, target, size):
    return ("[%02d] %s ( %d Bytes ) successfly updated!\r\n" % (number, target, size)).encode()


def cannot_open(number, target):
    return ("[%02d] %s error: file cannot opened.\r\n" % (number, target)).encode()


def update_error(number, target, what):
    """A failed update's line: `what` is "installed device description cannot be read", "merged
    device description cannot be saved", ..."""
    return ("[%02d] %s error: %s, left unchanged.\r\n" % (number, target, what)).encode()


def replaced_unmerged(number, target, why):
    """The line after the plain write over an installed description of the user's: `why` is "not
    well-formed XML" or "shorter than 1024 bytes"."""
    return ("[%02d] %s error: installed device description is %s; replaced by the package's, the old file kept as %s.bak.\r\n"
            % (number, target, why, target.rsplit("\\", 1)[-1])).encode()


def in_the_way(number, target, kind, name):
    return ("[%02d] %s error: a %s named %s is in the way.\r\n" % (number, target, kind, name)).encode()


def line_number(row):
    """The progress line a package row gets in a run where every step prints one line."""
    return WRITES.index(row) + 1


def row_named(text):
    return [row for row in PACKAGE if row["text"] == text][0]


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
    def held_open(self, target, share="none"):
        """Another Wine program holds `target` open while the block runs: without sharing, or with
        `share` "read" letting others read it."""
        # A Wine start that fails without a word is tried again, twice, as Wine.run does.
        for attempt in range(3):
            holder = self.wine.start(winerip.windows_path(BIN_DIR / "holdfile.exe"), target, share)
            said = holder.stdout.readline().strip()
            if said == b"held" or attempt == 2:
                break
            holder.stdin.close()
            holder.wait(timeout=120)
            holder.stdout.close()
            time.sleep(1 + attempt)
        try:
            self.assertEqual(said, b"held")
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
                lines = out.split(b"\r\n")[:-1]
                self.assertEqual(len(lines), 67 if replaced else 66)
                target = winerip.target_of(row, install)
                number = line_number(row)
                if replaced:
                    self.assertEqual(lines[number - 1] + b"\r\n", success(number, target, len(row["bytes"])))
                    self.assertEqual(lines[number] + b"\r\n", replaced_unmerged(number + 1, target, "shorter than 1024 bytes"))
                    self.assertEqual((path.parent / (path.name + ".bak")).read_bytes(), installed)
                else:
                    self.assertEqual(lines[number - 1] + b"\r\n",
                                     update_error(number, target, "installed device description cannot be read"))
                    self.assertEqual(sorted(p.name for p in path.parent.glob("*.dsr.*")), [])

    @contextlib.contextmanager
    def locale(self, name):
        """Wine programs started in the block run under the Unix locale `name`, which sets the
        prefix's ANSI code page: the one the debugger receives the progress lines in."""
        saved = {key: self.wine.env.get(key) for key in ("LANG", "LC_ALL")}
        self.wine.env.update(LANG=name, LC_ALL=name)
        try:
            yield
        finally:
            for key, value in saved.items():
                if value is None:
                    self.wine.env.pop(key, None)
                else:
                    self.wine.env[key] = value

    def test_non_latin_install_folder_is_printed_exactly_where_the_code_page_fits(self):
        # Under Wine the debugger gets the lines in the ANSI code page, so outside it a Japanese or
        # Cyrillic folder name arrives as "?". With a locale whose code page holds the name, every
        # line names the real path (in that code page's bytes).
        generated = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
        for folder_name, locale, codepage in (("デュラビクス RIP", "ja_JP.UTF-8", "cp932"), ("Кельвора РИП", "ru_RU.UTF-8", "cp1251")):
            with self.subTest(locale):
                if locale.lower().replace("utf-8", "utf8") not in generated:
                    self.skipTest("the locale %s is not generated (scripts/setup generates it)" % locale)
                _, install = self.wine.make_rip_folder(folder_name)
                self.wine.set_rip_registry(local_machine=rip_record(install))
                with self.locale(locale):
                    out = self.run_installer()
                self.assertEqual(out.decode(codepage), self.expected_full_run(install).decode())
                self.assert_package_installed(install)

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
        self.assertEqual(sorted(p.name for p in path.parent.glob("*.dsr.*")), [path.name + ".bak"])
        self.assertEqual((path.parent / (path.name + ".bak")).read_bytes(), installed)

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
        before = installstate.snapshot(folder)
        lines = self.run_installer().splitlines(keepends=True)
        self.assertEqual(lines, installstate.Package(self.wine, BIN_DIR, SOURCE_DIR, PACKAGE).expected_lines(install, before))
        # A full run's lines, and after the description's one more that names it and the backup.
        number = line_number(row)
        self.assertEqual(len(lines), 67)
        self.assertEqual(lines[number], replaced_unmerged(number + 1, winerip.target_of(row, install), "not well-formed XML"))
        self.assertEqual(path.read_bytes(), row["bytes"])
        self.assertEqual((path.parent / (path.name + ".bak")).read_bytes(), b"\x00not a document" * 200)

    def test_update_of_a_document_lacking_a_required_element_leaves_it(self):
        folder, install = self.rip()
        row = DEVICE_DESCRIPTIONS[1]
        path, installed = self.install_user_description(install, row)
        root = ET.fromstring(installed)
        root.remove(root.find("aMediaInfoList"))
        broken = ET.tostring(root, encoding="utf-8")
        path.write_bytes(broken)
        lines = self.run_installer().split(b"\r\n")[:-1]
        self.assertEqual(len(lines), 66)
        self.assertEqual(path.read_bytes(), broken)
        target = winerip.target_of(row, install)
        number = line_number(row)
        self.assertEqual(lines[number - 1] + b"\r\n", update_error(number, target, "installed device description cannot be read"))
        self.assertEqual([line for line in lines if target.encode() in line], [lines[number - 1]])
        self.assertEqual(sorted(p.name for p in path.parent.glob("*.dsr.*")), [])

    def test_update_of_descriptions_in_windows_code_pages_keeps_the_users_media(self):
        # Users' descriptions saved in their own code page (characters it lacks as references), each
        # with a medium named in that script and hidden: merged like any other, written in UTF-8.
        import copy
        cases = (("Duravix v3.dsr", "cp932", "Shift_JIS", "マイ光沢フィルム①"),
                 ("Duravix v3 E4.dsr", "cp1251", "windows-1251", "Моя плёнка"),
                 ("Duravix v3 E3.dsr", "iso8859_2", "ISO-8859-2", "Lesklá fólie Žlutá"))
        folder, install = self.rip()
        written = {}
        for text, codec, declared, name in cases:
            row = row_named(text)
            root = ET.fromstring(winerip.user_installed_description(SOURCE_DIR / "resources" / row["file"]))
            medium = copy.deepcopy(root.find("aMediaInfoList")[0])
            for language in medium.find("strMediaName"):
                language.text = name
            medium.find("bVisibleMedia").text = "false"
            root.find("aMediaInfoList").append(medium)
            body = ET.tostring(root, encoding=codec).split(b"?>", 1)[1]
            written[text] = ('<?xml version="1.0" encoding="%s"?>' % declared).encode() + body
            self.assertIn(name.encode(codec), written[text])
            self.wine.linux_path(winerip.target_of(row, install)).write_bytes(written[text])
        out = self.run_installer()
        self.assertEqual(out.count(b"successfly updated!"), 66, out)
        for text, codec, declared, name in cases:
            with self.subTest(declared):
                row = row_named(text)
                path = self.wine.linux_path(winerip.target_of(row, install))
                self.assertEqual((path.parent / (path.name + ".bak")).read_bytes(), written[text])
                merged = path.read_bytes()
                self.assertTrue(merged.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'), merged[:80])
                media = ET.fromstring(merged).find("aMediaInfoList")
                package_count = len(ET.fromstring(row["bytes"]).find("aMediaInfoList"))
                names = [m.find("strMediaName/English").text for m in media][package_count:]
                self.assertEqual(names, [n for n, _ in winerip.USER_MEDIA] + [name])
                self.assertEqual(media[-1].find("bVisibleMedia").text, "false")
                self.assertEqual([language.text for language in media[-1].find("strMediaName")], [name] * 13)

    def test_update_of_a_description_declaring_an_entity_leaves_it(self):
        # Well-formed, and perhaps read by the RIP, but refused here: never replaced unread.
        folder, install = self.rip()
        row = DEVICE_DESCRIPTIONS[1]
        path, installed = self.install_user_description(install, row)
        declared = installed.replace(b"?>", b'?><!DOCTYPE DeviceSeries [<!ENTITY vendor "Duravix">]>', 1)
        path.write_bytes(declared)
        lines = self.run_installer().split(b"\r\n")[:-1]
        self.assertEqual(len(lines), 66)
        number = line_number(row)
        target = winerip.target_of(row, install)
        self.assertEqual(lines[number - 1] + b"\r\n", update_error(number, target, "installed device description cannot be read"))
        self.assertEqual(path.read_bytes(), declared)
        self.assertEqual(sorted(p.name for p in path.parent.glob(path.name + ".*")), [])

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

    # What an update must not do: merge anything but this run's package, replace a read-only file,
    # stay silent about a failure, replace a description without keeping its bytes.

    def test_stale_tmp_held_by_another_program_is_not_merged(self):
        # A ".tmp" left by an earlier run of another package (the E3 document, 20 media), held open
        # with read sharing as a viewer or virus scanner does: this run cannot put its own copy
        # there, so the update stops and the installed file stays as it was.
        folder, install = self.rip()
        row = row_named("Duravix v3.dsr")
        path, installed = self.install_user_description(install, row)
        target = winerip.target_of(row, install)
        stale = row_named("Duravix v3 E3.dsr")["bytes"]
        tmp = path.parent / (path.name + ".tmp")
        tmp.write_bytes(stale)
        with self.held_open(target + ".tmp", share="read"):
            lines = self.run_installer().split(b"\r\n")[:-1]
        number = line_number(row)
        self.assertEqual(len(lines), 67)
        self.assertEqual(lines[number - 1] + b"\r\n", cannot_open(number, target + ".tmp"))
        # The stopped update names the installed description too.
        self.assertEqual(lines[number] + b"\r\n",
                         update_error(number + 1, target, "copy of the package device description cannot be written"))
        self.assertEqual([line for line in lines if target.encode() in line], lines[number - 1:number + 1])
        self.assertEqual(path.read_bytes(), installed)
        self.assertEqual(tmp.read_bytes(), stale)
        self.assertEqual(sorted(p.name for p in path.parent.glob(path.name + ".*")), [tmp.name])

        # Once the other program lets go, the next run replaces the stale copy and merges this
        # package: its 24 media and the user's 4.
        lines = self.run_installer().split(b"\r\n")[:-1]
        self.assertEqual(lines[number - 1] + b"\r\n", success(number, target + ".tmp", len(row["bytes"])))
        media = ET.fromstring(path.read_bytes()).find("aMediaInfoList")
        package_media = ET.fromstring(row["bytes"]).find("aMediaInfoList")
        self.assertEqual(len(media), len(package_media) + len(winerip.USER_MEDIA))
        self.assertEqual(sorted(p.name for p in path.parent.glob(path.name + ".*")), [path.name + ".bak"])
        self.assertEqual((path.parent / (path.name + ".bak")).read_bytes(), installed)

    def set_read_only(self, path, how):
        """Makes a file read-only: "attribute" through Wine (FILE_ATTRIBUTE_READONLY), "mode" as
        mode 444 on the Linux side."""
        if how == "attribute":
            status, _, err = self.wine.run("attrib", "+R", winerip.windows_path(path))
            self.assertEqual(status, 0, err)
        else:
            path.chmod(0o444)
        self.assertEqual(path.stat().st_mode & 0o222, 0, "%s is not read-only after %s" % (path, how))

    def test_read_only_files_are_kept(self):
        # One run over a RIP holding five read-only files: two payload files, two installed
        # descriptions the update would merge, one small description a plain write would replace.
        folder, install = self.rip()
        cases = [
            ("Duravix v3.bmp", "attribute", b"the user's picture\n" * 100),
            ("Duravix v3 E4.rmt", "mode", b"the user's media\n" * 100),
            ("Duravix v3.dsr", "attribute", None),
            ("Duravix v3 7k.dsr", "mode", None),
            ("Duravix v3 E4.dsr", "mode", b'<?xml version="1.0"?><DeviceSeries strVersion="1.0.0.0"/>'),
        ]
        kept = {}
        for text, how, data in cases:
            row = row_named(text)
            path = self.wine.linux_path(winerip.target_of(row, install))
            if data is None:
                path, data = self.install_user_description(install, row)
            else:
                path.write_bytes(data)
            self.set_read_only(path, how)
            kept[text] = (row, path, data)
        lines = self.run_installer().split(b"\r\n")[:-1]
        self.assertEqual(len(lines), 66)
        for text, (row, path, data) in kept.items():
            with self.subTest(text):
                number = line_number(row)
                self.assertEqual(lines[number - 1] + b"\r\n", cannot_open(number, winerip.target_of(row, install)))
                self.assertEqual(path.read_bytes(), data)
                self.assertEqual(path.stat().st_mode & 0o222, 0)
                self.assertEqual(sorted(p.name for p in path.parent.glob(path.name + ".*")), [])
        others = [row for row in WRITES if row["text"] not in kept]
        for row in others:
            number = line_number(row)
            self.assertEqual(lines[number - 1] + b"\r\n", success(number, winerip.target_of(row, install), len(row["bytes"])))

    def test_backup_holds_the_users_bytes_run_after_run(self):
        # The user's descriptions: one merged, one below 1024 bytes, one not XML at all, one the
        # user's own saved with a byte that is no UTF-8 (so not XML either), and one absent (no
        # backup); then two more runs. The first run keeps each in its backup, and names the three
        # it replaced unmerged in a line each. The later runs find the merge they would write again,
        # or the package's own document, and replace nothing: every backup still holds the user's
        # bytes, and every line is a success.
        folder, install = self.rip()
        device = folder / "Kelvora" / "Device"
        package = installstate.Package(self.wine, BIN_DIR, SOURCE_DIR, PACKAGE)
        self.install_user_description(install, row_named("Duravix v3.dsr"))
        (device / "Duravix v3 E4.dsr").write_bytes(b'<?xml version="1.0"?><DeviceSeries strVersion="1.0.0.0"/>')
        (device / "Duravix v3 E3.dsr").write_bytes(b"\x00not a document" * 100)
        stray = winerip.user_installed_description(SOURCE_DIR / "resources" / row_named("Duravix v3 7k.dsr")["file"])
        (device / "Duravix v3 7k.dsr").write_bytes(stray.replace(b"<English>", b"<English>\xf6", 1))
        users = {p.name: p.read_bytes() for p in device.glob("*.dsr")}
        replaced = {"Duravix v3 E4.dsr": "shorter than 1024 bytes", "Duravix v3 E3.dsr": "not well-formed XML",
                    "Duravix v3 7k.dsr": "not well-formed XML"}
        first = None
        for run in (1, 2, 3):
            with self.subTest(run=run):
                before = installstate.snapshot(folder)
                lines = self.run_installer().splitlines(keepends=True)
                self.assertEqual(lines, package.expected_lines(install, before))
                self.assertEqual(package.violations(install, before, installstate.snapshot(folder), lines, clean=True), [])
                if run == 1:
                    self.assertEqual(len(lines), 69)
                    for name, why in replaced.items():
                        row = row_named(name)
                        number = line_number(row) + sum(line_number(row_named(other)) < line_number(row) for other in replaced)
                        self.assertEqual(lines[number], replaced_unmerged(number + 1, winerip.target_of(row, install), why))
                    first = {p.name: p.read_bytes() for p in device.glob("*.dsr")}
                else:
                    self.assertEqual(len(lines), 66)
                    self.assertTrue(all(line.endswith(b"successfly updated!\r\n") for line in lines))
                    self.assertEqual({p.name: p.read_bytes() for p in device.glob("*.dsr")}, first, "nothing replaced")
                for name, data in users.items():
                    self.assertEqual((device / (name + ".bak")).read_bytes(), data, name)
                    expected = package.merge(row_named(name), data) if name == "Duravix v3.dsr" else row_named(name)["bytes"]
                    self.assertEqual((device / name).read_bytes(), expected, name)
                self.assertEqual(sorted(p.name for p in device.glob("*.bak")), sorted(name + ".bak" for name in users))
                self.assertEqual(sorted(p.name for p in device.iterdir() if p.suffix not in (".dsr", ".bak")),
                                 sorted(row["text"] for row in WRITES if not row["text"].startswith("Profiles") and not row["text"].endswith(".dsr")))

    def test_backup_that_cannot_be_written_keeps_the_description(self):
        # An old backup held open by another program cannot be replaced: neither the description
        # the update merged nor the one a plain write would replace (below 1024 bytes) is replaced,
        # and each line says why.
        folder, install = self.rip()
        merged_row, plain_row = row_named("Duravix v3.dsr"), row_named("Duravix v3 E4.dsr")
        merged_path, installed = self.install_user_description(install, merged_row)
        plain_path = self.wine.linux_path(winerip.target_of(plain_row, install))
        small = b'<?xml version="1.0"?><DeviceSeries strVersion="1.0.0.0"/>'
        plain_path.write_bytes(small)
        for path in (merged_path, plain_path):
            (path.parent / (path.name + ".bak")).write_bytes(b"an older backup")
        with self.held_open(winerip.target_of(merged_row, install) + ".bak"), \
                self.held_open(winerip.target_of(plain_row, install) + ".bak"):
            lines = self.run_installer().split(b"\r\n")[:-1]
        number = line_number(merged_row)
        target = winerip.target_of(merged_row, install)
        self.assertEqual(lines[number - 1] + b"\r\n", success(number, target + ".tmp", len(merged_row["bytes"])))
        self.assertEqual(lines[number] + b"\r\n", update_error(number + 1, target, "backup cannot be written"))
        # One line more than a full success: the plain write's line moves down by one.
        number = line_number(plain_row) + 1
        self.assertEqual(lines[number - 1] + b"\r\n",
                         update_error(number, winerip.target_of(plain_row, install), "backup cannot be written"))
        self.assertEqual(len(lines), 67)
        for path, data in ((merged_path, installed), (plain_path, small)):
            self.assertEqual(path.read_bytes(), data)
            self.assertEqual((path.parent / (path.name + ".bak")).read_bytes(), b"an older backup")
            self.assertEqual(sorted(p.name for p in path.parent.glob(path.name + ".*")), [path.name + ".bak"])

    def small_disk(self, size):
        """A RIP folder C:\\<test name>\\ on a tmpfs of `size` bytes (a real "disk full"), removed
        after the test. Skips the test where mounting is not permitted."""
        mount = pathlib.Path(tempfile.mkdtemp(prefix="duravix-small-disk-"))
        self.addCleanup(mount.rmdir)
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=0755" % size, "tmpfs", str(mount)],
                                capture_output=True, text=True)
        if result.returncode != 0:
            self.skipTest("a size-limited tmpfs cannot be mounted here (needs root): %s" % result.stderr.strip())

        def unmount():
            # Lazily if Wine still holds something there: the mount goes when it lets go.
            if subprocess.run(["umount", str(mount)], capture_output=True).returncode != 0:
                subprocess.run(["umount", "-l", str(mount)], check=False)
        self.addCleanup(unmount)
        link = self.wine.drive_c / self._testMethodName
        if link.is_symlink() or link.exists():
            link.unlink() if link.is_symlink() else shutil.rmtree(link)
        link.symlink_to(mount)
        self.addCleanup(link.unlink)
        (mount / "Kelvora" / "Device").mkdir(parents=True)
        (mount / "Profiles").mkdir()
        install = "C:\\%s\\" % self._testMethodName
        self.wine.set_rip_registry(local_machine=rip_record(install))
        return mount, install

    def test_merged_save_on_a_full_disk_leaves_the_description(self):
        # The disk has room for everything up to this description's ".tmp" copy and half of its
        # merged document: the merged save fails, the installed file stays, and the line says so.
        row = row_named("Duravix v3.dsr")
        installed = winerip.user_installed_description(SOURCE_DIR / "resources" / row["file"])
        merged = installstate.Package(self.wine, BIN_DIR, SOURCE_DIR, PACKAGE).merge(row, installed)

        def pages(size):
            return -(-size // 4096) * 4096

        number = line_number(row)
        written_before = sum(pages(len(r["bytes"])) for r in WRITES[:number - 1])
        free_at_update = pages(len(row["bytes"])) + pages(len(merged)) // 2
        mount, install = self.small_disk(pages(len(installed)) + written_before + free_at_update + 256 * 1024)
        target = winerip.target_of(row, install)
        path = mount / "Kelvora" / "Device" / row["text"]
        path.write_bytes(installed)

        lines = self.run_installer().split(b"\r\n")[:-1]
        for line in lines[:number - 1]:
            self.assertTrue(line.endswith(b"successfly updated!"), line)
        self.assertEqual(lines[number - 1] + b"\r\n", success(number, target + ".tmp", len(row["bytes"])))
        self.assertEqual(lines[number] + b"\r\n", update_error(number + 1, target, "merged device description cannot be saved"))
        self.assertEqual(path.read_bytes(), installed)
        self.assertEqual(sorted(p.name for p in path.parent.glob(path.name + ".*")), [])
        # The descriptions after it go on; each gets one line, failing or not.
        self.assertEqual(len(lines), 67)
        self.assertEqual(installstate.temporaries(installstate.snapshot(mount)), [])

    def test_killed_runs_keep_every_file_whole_and_a_later_run_recovers(self):
        # A RIP with a bit of everything (see installstate.prepare_mixed_rip), the installer killed
        # at four points: early among the payload files, and inside the update of the largest
        # description (10 MB): while its installed document is read, and twice after its ".tmp"
        # line, while the copy is merged, saved, backed up and moved. After each kill and after the
        # normal run that follows, the rules of installstate.Package.violations hold, and that run
        # puts everything right. scripts/killsweep does the same at many more points.
        template, _ = installstate.prepare_mixed_rip(self.wine, self._testMethodName + "_start", PACKAGE, SOURCE_DIR)
        work, install = self.wine.make_rip_folder(self._testMethodName)
        self.wine.set_rip_registry(local_machine=rip_record(install))
        package = installstate.Package(self.wine, BIN_DIR, SOURCE_DIR, PACKAGE)
        installstate.reset_folder(template, work)
        lines, times, total = installstate.timed_installer(self.wine, BIN_DIR)
        self.assertEqual(lines, package.expected_lines(install, installstate.snapshot(template)))
        reading, merging = times[-1] - times[-2], total - times[-1]
        for after_lines, delay in ((20, 0.01), (65, reading / 2), (66, merging / 2), (66, merging * 3 / 2)):
            with self.subTest(after_lines=after_lines, delay=round(delay, 2)):
                point = installstate.KillPoint(after_lines, delay).run(self.wine, BIN_DIR, package, template, work, install)
                print("\n  " + point.describe(), file=sys.stderr)
                self.assertEqual(point.problems, [])

    # Names the installer only uses for its own scratch files, in a folder others may write to.

    def test_what_wine_reports_for_a_unix_symbolic_link(self):
        # A Unix symbolic link at a scratch name, opened on the name itself as the installer opens
        # it (FILE_FLAG_OPEN_REPARSE_POINT): Wine shows no reparse point but the file it points to,
        # with that file's attributes and final path, and deleting through that handle deletes that
        # file. Only the final path tells it from a plain file of that name: that is what the
        # installer compares.
        folder, install = self.rip()
        outside = self.wine.drive_c / (self._testMethodName + "_outside")
        outside.mkdir(exist_ok=True)
        victim = outside / "victim.txt"
        victim.write_bytes(b"the victim's bytes")
        link = folder / "x.partial"
        link.symlink_to(victim)
        (folder / "plain.partial").write_bytes(b"plain")
        (folder / "dangling.partial").symlink_to(outside / "nothing")
        probe = winerip.windows_path(BIN_DIR / "nameprobe.exe")

        def report(name):
            status, out, err = self.wine.run(probe, install + name)
            return status, dict(item.split("=", 1) for item in out.decode().split()) if status == 0 else err

        status, seen = report("x.partial")
        print("\n  Wine on a Unix symbolic link to %s: %r" % (victim.name, seen), file=sys.stderr)
        self.assertEqual(status, 0)
        self.assertEqual(int(seen["attributes"], 16) & 0x400, 0, "no FILE_ATTRIBUTE_REPARSE_POINT")
        self.assertEqual(int(seen["by_path"], 16) & 0x400, 0)
        self.assertEqual(seen["final"].lower(), ("\\\\?\\C:\\%s\\victim.txt" % outside.name).lower())
        status, plain = report("plain.partial")
        self.assertEqual(plain["final"].lower(), ("\\\\?\\" + install + "plain.partial").lower())
        # A link to nothing does not open at all, as if nothing were there.
        status, _ = report("dangling.partial")
        self.assertNotEqual(status, 0)
        status, out, _ = self.wine.run(probe, install + "x.partial", "delete")
        self.assertIn(b"delete=1", out)
        self.assertFalse(victim.exists(), "deleting through a handle on the link deletes the file it points to")
        self.assertTrue(link.is_symlink())

    def test_links_and_folders_at_scratch_names_change_nothing_and_are_named(self):
        # A link to a victim file outside the RIP, a link to nothing, or a folder, at every name the
        # installer uses for scratch files: the victim keeps its bytes (nothing is created where a
        # link to nothing leads), the link or folder stays, a name the run needs is named in a line
        # ("a link named ... is in the way") and the installed description stays as it was, with a
        # line that says so. Names the run only clears stay silently.
        description = row_named("Duravix v3.dsr")
        bitmap = row_named("Duravix v3.bmp")
        copy_line = "copy of the package device description cannot be written"
        cases = [
            # (row, suffix, [(line offset, file suffix, name suffix)], stop text)
            (description, ".tmp", ".tmp", copy_line),
            (description, ".tmp.partial", ".tmp", copy_line),
            (description, ".out", ".out", "merged device description cannot be saved"),
            (description, ".out.partial", ".out", "merged device description cannot be saved"),
            (description, ".bak", ".bak", "backup cannot be written"),
            (description, ".bak.partial", ".bak", "backup cannot be written"),
            (description, ".partial", None, None),
            (description, ".out.saving", None, None),
            (bitmap, ".partial", "", None),
        ]
        outside = self.wine.drive_c / (self._testMethodName + "_outside")
        shutil.rmtree(outside, ignore_errors=True)
        outside.mkdir()
        for kind in ("link", "link to nothing", "folder"):
            for row, suffix, named, stop in cases:
                if kind == "folder" and suffix == ".out.saving":
                    continue
                with self.subTest(kind=kind, name=row["text"] + suffix):
                    folder, install = self.rip()
                    path, installed = self.install_user_description(install, description)
                    target = winerip.target_of(row, install)
                    blocker = self.wine.linux_path(target + suffix)
                    victim = outside / ("victim" + suffix)
                    if kind == "link to nothing":
                        victim = outside / ("nothing" + suffix)
                    else:
                        victim.write_bytes(b"the victim's bytes")
                    if kind != "folder":
                        blocker.symlink_to(victim)
                    else:
                        blocker.mkdir()
                    lines = [line + b"\r\n" for line in self.run_installer().split(b"\r\n")[:-1]]
                    number = line_number(row)
                    in_the_way = ("[%02d] %s error: a %s named %s is in the way.\r\n"
                                  % (number + (0 if suffix.startswith(".tmp") or row is bitmap else 1),
                                     target + named if named is not None else "", kind.split()[0], row["text"] + suffix)).encode()
                    if named is None:
                        self.assertEqual(len(lines), 66)
                        self.assertEqual(lines[number - 1], success(number, target + ".tmp", len(row["bytes"])))
                        self.assertNotEqual(path.read_bytes(), installed, "the update went on")
                    elif row is bitmap:
                        self.assertEqual(len(lines), 66)
                        self.assertEqual(lines[number - 1], in_the_way)
                        self.assertFalse(self.wine.linux_path(target).exists())
                    else:
                        tmp_lines = [] if suffix.startswith(".tmp") else [success(number, target + ".tmp", len(row["bytes"]))]
                        expected = tmp_lines + [in_the_way, update_error(number + len(tmp_lines) + 1, target, stop)]
                        self.assertEqual(lines[number - 1:number - 1 + len(expected)], expected)
                        self.assertEqual(len(lines), 65 + len(expected))
                        self.assertEqual(path.read_bytes(), installed)
                    if kind == "link to nothing":
                        self.assertFalse(victim.exists(), "written through the link")
                    else:
                        self.assertEqual(victim.read_bytes(), b"the victim's bytes")
                    self.assertTrue(blocker.is_dir() if kind == "folder" else blocker.is_symlink())
                    if kind != "folder":
                        self.assertEqual(pathlib.Path(os.readlink(blocker)), victim)
                    others = [p.name for p in path.parent.iterdir()
                              if p.name.endswith((".partial", ".tmp", ".out", ".saving")) and p != blocker]
                    self.assertEqual(others, [])

    def test_links_at_the_files_own_names_are_named_and_kept(self):
        # A link at a file's own name: a payload file, a colour profile, a device description, and a
        # description whose link points to the user's short one. Linked to files outside the RIP or to
        # nothing, each step stops with one line that names the link, which stays; nothing is read
        # or written through it, and every other file is installed.
        rows = [row_named("Duravix v3.bmp"), [row for row in WRITES if row["text"].startswith("Profiles\\")][0],
                row_named("Duravix v3.dsr"), row_named("Duravix v3 E4.dsr")]
        outside = self.wine.drive_c / (self._testMethodName + "_outside")
        for kind in ("link", "link to nothing"):
            with self.subTest(kind=kind):
                shutil.rmtree(outside, ignore_errors=True)
                outside.mkdir()
                folder, install = self.rip()
                links = {}
                for row in rows:
                    path = self.wine.linux_path(winerip.target_of(row, install))
                    path.parent.mkdir(parents=True, exist_ok=True)
                    victim = outside / (row["text"].rsplit("\\", 1)[-1] + (" (nothing)" if kind != "link" else ""))
                    if kind == "link":
                        victim.write_bytes(winerip.user_installed_description(SOURCE_DIR / "resources" / row["file"])
                                           if row["text"] == "Duravix v3.dsr" else b"the user's own " + row["text"].encode())
                    path.symlink_to(victim)
                    links[row["text"]] = (path, victim, victim.read_bytes() if kind == "link" else None)
                lines = self.run_installer().splitlines(keepends=True)
                self.assertEqual(len(lines), 66)
                for row in WRITES:
                    number = line_number(row)
                    target = winerip.target_of(row, install)
                    if row["text"] in links:
                        self.assertEqual(lines[number - 1], in_the_way(number, target, "link", row["text"].rsplit("\\", 1)[-1]))
                    else:
                        self.assertEqual(lines[number - 1], success(number, target, len(row["bytes"])))
                for text, (path, victim, data) in links.items():
                    self.assertTrue(path.is_symlink(), text)
                    self.assertEqual(pathlib.Path(os.readlink(path)), victim)
                    if data is None:
                        self.assertFalse(victim.exists(), "written through the link")
                    else:
                        self.assertEqual(victim.read_bytes(), data)
                    self.assertEqual(sorted(p.name for p in path.parent.glob(path.name + ".*")), [])

    @staticmethod
    def installation_mutex(install):
        """The name of the mutex an installer holds while it works on the RIP at `install`: the
        folder's path in upper case without its last backslash, hashed with 64-bit FNV-1a over its
        UTF-16 units."""
        folder = install.rstrip("\\").upper().encode("utf-16-le")
        value = 0xcbf29ce484222325
        for i in range(0, len(folder), 2):
            value = ((value ^ int.from_bytes(folder[i:i + 2], "little")) * 0x100000001b3) % (1 << 64)
        return "Global\\DuravixInstaller-%016x" % value

    def test_an_installer_waits_while_another_works_on_the_rip(self):
        # Another installer working on this RIP (holdfile holds its mutex): the installer waits,
        # touching nothing, and runs in full once the other lets go. One working on another RIP
        # does not hold it up.
        folder, install = self.rip()
        with self.held_open(self.installation_mutex("C:\\another RIP\\"), share="mutex"):
            self.assertEqual(self.run_installer(), self.expected_full_run(install))
        shutil.rmtree(folder / "Kelvora")
        shutil.rmtree(folder / "Profiles")
        self.wine.make_rip_folder(self._testMethodName)
        with self.held_open(self.installation_mutex(install), share="mutex"):
            installer = self.wine.start_installer(BIN_DIR)
            time.sleep(5)
            self.assertIsNone(installer.poll(), "the installer did not wait")
            self.assertEqual([p for p in folder.rglob("*") if p.is_file()], [])
        out = installer.communicate(timeout=600)[0]
        self.assertEqual(out, self.expected_full_run(install))
        self.assert_package_installed(install)

    def test_two_installers_at_once_take_turns(self):
        # Two installers started 0 to 1 s apart on one RIP (a double click): the second waits for
        # the first, then finds the users' descriptions merged already and replaces nothing. Each
        # run's lines are those of a full run, nothing is torn, and the backups keep the users'
        # bytes. The last description is a user's large one (about 10 MB), whose update takes
        # seconds: without the wait the two runs meet inside it.
        users = [(row_named("Duravix v3.dsr"), 1), (row_named("Duravix v3 7k.dsr"), 6)]
        package = installstate.Package(self.wine, BIN_DIR, SOURCE_DIR, PACKAGE)
        for delay in (0, 0.3, 0.6, 1.0):
            with self.subTest(delay=delay):
                folder, install = self.rip()
                installed = {}
                for row, copies in users:
                    path = self.wine.linux_path(winerip.target_of(row, install))
                    path.write_bytes(winerip.user_installed_description(SOURCE_DIR / "resources" / row["file"], copies=copies))
                    installed[row["text"]] = (path, path.read_bytes())
                before = installstate.snapshot(folder)
                # Whichever takes the RIP first finds the state before; the other finds the first
                # one's result, where every description the first wrote is updated in turn.
                middle = dict(before)
                for key, target_row in package.targets(install):
                    middle[key] = package.new_bytes(target_row, before.get(key))
                expected = sorted(b"".join(package.expected_lines(install, state)) for state in (before, middle))
                first = self.wine.start_installer(BIN_DIR)
                time.sleep(delay)
                second = self.wine.start_installer(BIN_DIR)
                outputs = [process.communicate(timeout=600)[0] for process in (first, second)]
                self.assertEqual(sorted(outputs), expected)
                for row, _ in users:
                    path, data = installed[row["text"]]
                    self.assertEqual(path.read_bytes(), package.merge(row, data), row["text"])
                    self.assertEqual((path.parent / (path.name + ".bak")).read_bytes(), data, row["text"])
                after = installstate.snapshot(folder)
                self.assertEqual(installstate.temporaries(after), [])
                for key, target_row in package.targets(install):
                    if target_row["text"] not in installed:
                        self.assertIn(after.get(key), (target_row["bytes"], package.new_bytes(target_row, target_row["bytes"])), key)

if __name__ == "__main__":
    unittest.main()
