#!/usr/bin/env python3
"""dsrtool show's pages in a real browser: each delivered description's datasheet is rendered by
headless Chromium, offline, and must load with no console message, give a screenshot that is not one
colour, and hold in its DOM a matrix cell entry and a calibration figure (two plots) for every
permission set of the document.

Usage: datasheet_browser_test.py DSRTOOL DESCRIPTION...
A control page that logs to the console first proves that console messages are seen at all.
Screenshots and pages go to a temporary folder that is removed afterwards."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# Generous for a page of a few megabytes on a loaded machine; a hang ends as a failure.
TIMEOUT = 120
WINDOW = "1280,2000"
CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    # Offline: no host name resolves, so nothing the page might ask for could be fetched.
    "--host-resolver-rules=MAP * ~NOTFOUND",
    "--enable-logging=stderr", "--v=0",
]


def chromium(folder, *arguments):
    """Runs headless Chromium with a fresh profile; returns (stdout, stderr)."""
    profile = tempfile.mkdtemp(dir=folder, prefix="profile-")
    try:
        run = subprocess.run(["chromium", *CHROMIUM_FLAGS, "--user-data-dir=" + profile, *arguments],
                             capture_output=True, timeout=TIMEOUT, check=False)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return run.stdout.decode("utf-8", "replace"), run.stderr.decode("utf-8", "replace")


def console_messages(log):
    """The console lines of Chromium's log: what a page's script or the page's loading reported."""
    return [line for line in log.splitlines() if ":CONSOLE" in line]


def png_colours(path, limit=16):
    """The distinct pixel colours of an 8-bit RGB or RGBA PNG (up to `limit` of them)."""
    with open(path, "rb") as png:
        data = png.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width, height, depth, kind = 8, b"", 0, 0, 0, 0
    while at < len(data):
        length, name = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if name == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
        elif name == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or kind not in (2, 6):
        raise ValueError(f"unexpected PNG form: depth {depth}, colour type {kind}")
    step = 3 if kind == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    previous = bytearray(stride)
    colours = set()
    for row in range(height):
        start = row * (stride + 1)
        kind_of_filter, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind_of_filter == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind_of_filter == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind_of_filter == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind_of_filter == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        # Every eighth row and column is enough to tell a blank page from a drawn one.
        if row % 8 == 0:
            for x in range(0, width, 8):
                colours.add(bytes(line[x * step:x * step + 3]))
                if len(colours) >= limit:
                    return colours
        previous = line
    return colours


def check_page(folder, dsrtool, description, failures):
    name = os.path.basename(description)
    page = os.path.join(folder, re.sub(r"[^A-Za-z0-9.]+", "_", name) + ".html")
    shown = subprocess.run([dsrtool, "show", description, "-o", page], capture_output=True, timeout=TIMEOUT, check=False)
    if shown.returncode != 0:
        failures.append(f"{name}: dsrtool show exited {shown.returncode}: {shown.stderr.decode(errors='replace')}")
        return
    with open(description, encoding="utf-8", errors="replace") as document:
        permission_sets = document.read().count("<PermissionSet>")
    url = "file://" + page
    dom, log = chromium(folder, "--dump-dom", url)
    messages = console_messages(log)
    if messages:
        failures.append(f"{name}: console messages: {messages[:3]}")
    if not dom.rstrip().endswith("</html>"):
        failures.append(f"{name}: the DOM is incomplete ({len(dom)} characters)")
    entries = len(re.findall(r'<div class="ps[ "]', dom))
    cells = len(re.findall(r'<td class="cell">', dom))
    figures = re.findall(r'<figure class="cal"[^>]*>(.*?)</figure>', dom, re.S)
    plotted = sum(1 for figure in figures if figure.count("<svg") == 2)
    if permission_sets == 0 or entries != permission_sets or cells < 1:
        failures.append(f"{name}: {entries} matrix entries in {cells} cells for {permission_sets} permission sets")
    if len(figures) != permission_sets or plotted != permission_sets:
        failures.append(f"{name}: {len(figures)} calibration figures, {plotted} with both plots, "
                        f"for {permission_sets} permission sets")
    shot = os.path.join(folder, "shot.png")
    chromium(folder, "--screenshot=" + shot, "--window-size=" + WINDOW, url)
    if not os.path.exists(shot):
        failures.append(f"{name}: no screenshot")
        return
    colours = png_colours(shot)
    os.remove(shot)
    if len(colours) < 4:
        failures.append(f"{name}: the screenshot is blank ({len(colours)} colours)")
    print(f"{name}: {permission_sets} permission sets, {entries} matrix entries, {len(figures)} figures, "
          f"{len(colours)}+ colours, {len(messages)} console messages")


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    if shutil.which("chromium") is None:
        print("chromium is not installed (scripts/setup installs it)", file=sys.stderr)
        return 1
    dsrtool, descriptions = sys.argv[1], sys.argv[2:]
    failures = []
    with tempfile.TemporaryDirectory(prefix="datasheet-browser-") as folder:
        control = os.path.join(folder, "control.html")
        with open(control, "w", encoding="utf-8") as page:
            page.write('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>control</title></head>'
                       '<body><p>control</p><script>console.error("control message")</script></body></html>')
        if not any("control message" in line for line in console_messages(chromium(folder, "--dump-dom", "file://" + control)[1])):
            failures.append("the control page's console message was not seen: console messages cannot be checked")
        for description in descriptions:
            check_page(folder, dsrtool, description, failures)
    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
