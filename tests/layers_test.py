#!/usr/bin/env python3
"""The layers include one way: the XML layer (xmlio/) and the Win32 helpers see nothing above them,
the model (deviceseries/) sees only the XML layer, the frame (deviceseriesio/) sees both, and only
the programs (installer/, tools/) see the frame; each folder holds one layer. Prints the drawing of
which folder includes which (Graphviz dot) with --dot; exits 1 naming every include that points back."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# What each part may include besides itself.
ALLOWED = {
    "xmlio": {"win32"},
    "win32": set(),
    "deviceseries": {"xmlio"},
    "deviceseriesio": {"xmlio", "deviceseries"},
    "installer": {"xmlio", "deviceseries", "deviceseriesio", "win32"},
    "tools": {"xmlio", "deviceseries", "deviceseriesio", "win32", "installer"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def part_of(path):
    """The part a project file belongs to, or None for files outside the layers."""
    parts = pathlib.PurePosixPath(path).parts
    if not parts or parts[0] not in ALLOWED:
        return None
    return parts[0]


def main():
    edges = set()
    wrong = []
    for source in sorted(ROOT.glob("*/**/*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        relative = source.relative_to(ROOT).as_posix()
        origin = part_of(relative)
        if origin is None:
            continue
        for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
            # Includes relative to the file's own folder stay within it.
            target = part_of(included) if "/" in included else origin
            if target is None or target == origin:
                continue
            edges.add((origin, target))
            if target not in ALLOWED[origin]:
                wrong.append("%s includes %s (%s may not see %s)" % (relative, included, origin, target))
    if "--dot" in sys.argv:
        print("digraph layers {")
        for origin, target in sorted(edges):
            print('  "%s" -> "%s";' % (origin, target))
        print("}")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
