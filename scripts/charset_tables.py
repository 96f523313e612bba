#!/usr/bin/env python3
"""Generates the decoding data of the 8-bit and East Asian encodings and the table of cases both
builds are checked against.

    scripts/charset_tables.py          writes xmlio/CharsetTables.inc and tests/xmlio/charsets/*.txt
    scripts/charset_tables.py --check  exits 1 when the committed files differ from what it would write

The answers come from Python's codecs, an implementation independent of glibc's iconv and of Wine,
corrected where Python and Windows' own code-page conversion part ways. A Windows XML parser decodes
a document with that conversion, so where Windows is known to answer differently its answer is the
one recorded, by the rules below; where neither answer can be trusted the case is refused, so that a
document is never read as something else than what the RIP reads.

Settlements (where the recorded answer is not Python's):
  * windows-874 and windows-1250 to -1258: the bytes 0x80-0x9F the code page leaves undefined
    decode to U+0080-U+009F, as MultiByteToWideChar does (Python refuses them). Undefined bytes from
    0xA0 up (windows-1253 AA D2 FF, windows-1255 CA D9-DF FB FC FF, windows-1257 A1 A5, windows-874
    DB-DE FC-FF) are refused: Windows gives private-use characters for some of them and no text a
    person typed holds them.
  * The user-defined areas of the East Asian code pages decode to the private-use characters
    Windows gives them (cp936 AA A1 -> U+E000; the ranges are in EUDC below). For Big5 (cp950) this
    replaces Python's ETEN extensions at C6 A1-C8 FE, which Windows does not have.
  * cp936 (GBK, GB2312) 0x80 is the euro sign and cp949 (EUC-KR), cp950 (Big5) 0x80 is U+0080, as
    in Windows; Python refuses them. cp932 (Shift_JIS) 0x80 is U+0080 in both (glibc refuses it).
    The single bytes Windows maps to private-use characters of its own (cp932 A0 FD FE FF, where
    Python agrees with Windows, and 0xFF of cp936, cp949 and cp950) are refused: no text a person
    typed holds them.
  * EUC-JP three-byte sequences (0x8F, JIS X 0212) are refused: the code-page conversion of Wine
    reads them as U+008F and an unrelated character, and Windows' own code page 20932 has no
    three-byte sequences either. The single bytes 0x80-0x8D and 0x90-0x9F decode to U+0080-U+009F
    as both glibc and Windows read them (Python refuses them); rows 85-94 (F5 A1-FE FE), the
    user-defined area, decode to U+E000-U+E3AB as in Windows. Code page 20932's reading of a lead
    byte followed by a byte below 0xA1 (its way of holding JIS X 0212) is refused, as EUC-JP has no
    such sequences.
  * cp936 positions outside GBK that are no user-defined area (A2 AB-A2 B0, ..., FE 50-FE A0) are
    refused: Windows maps them to private-use characters U+E766-U+E864 of its own, not all of which
    Python's GB18030 mapping confirms.
  * GB18030 is read in its two-byte part, by the mapping of Windows' code page 54936 (GB18030-2000,
    which Python's codec follows; glibc follows 2005 for 25 characters). Its four-byte sequences are
    refused: Wine has no code page 54936, and the project keeps no table of them.
  * cp936 A1 AA is U+2015 in Windows (Python's GBK says U+2014).
  * Single-byte parts: Python's tables are the current standards; where Windows' and Wine's old
    tables differ (KOI8-U AE/BE, ISO-8859-7 A1/A2/A4/A5/AA, ISO-8859-8 AF, ISO-8859-11 80-9F) the
    project decodes by its own table, so both builds read the standard's character.
"""

import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REFUSED = None

# Single-byte encodings: name as the XML layer names it, Python codec, and whether the 0x80-0x9F
# bytes Python leaves undefined decode to U+0080-U+009F (the Windows code pages).
SINGLE_BYTE = [
    ("US-ASCII", "ascii", False),
    ("windows-874", "cp874", True),
    ("windows-1250", "cp1250", True),
    ("windows-1251", "cp1251", True),
    ("windows-1252", "cp1252", True),
    ("windows-1253", "cp1253", True),
    ("windows-1254", "cp1254", True),
    ("windows-1255", "cp1255", True),
    ("windows-1256", "cp1256", True),
    ("windows-1257", "cp1257", True),
    ("windows-1258", "cp1258", True),
    ("ISO-8859-2", "iso8859_2", False),
    ("ISO-8859-3", "iso8859_3", False),
    ("ISO-8859-4", "iso8859_4", False),
    ("ISO-8859-5", "iso8859_5", False),
    ("ISO-8859-6", "iso8859_6", False),
    ("ISO-8859-7", "iso8859_7", False),
    ("ISO-8859-8", "iso8859_8", False),
    ("ISO-8859-9", "iso8859_9", False),
    ("ISO-8859-10", "iso8859_10", False),
    ("ISO-8859-11", "iso8859_11", False),
    ("ISO-8859-13", "iso8859_13", False),
    ("ISO-8859-14", "iso8859_14", False),
    ("ISO-8859-15", "iso8859_15", False),
    ("ISO-8859-16", "iso8859_16", False),
    ("KOI8-R", "koi8_r", False),
    ("KOI8-U", "koi8_u", False),
    ("IBM866", "cp866", False),
]

# User-defined areas of the Windows code pages: (lead first, lead last, trail ranges, first code point).
# Characters are numbered lead by lead, trail by trail.
EUDC = {
    "cp932": [(0xF0, 0xF9, [(0x40, 0x7E), (0x80, 0xFC)], 0xE000)],
    "cp936": [(0xAA, 0xAF, [(0xA1, 0xFE)], 0xE000), (0xF8, 0xFE, [(0xA1, 0xFE)], 0xE234),
              (0xA1, 0xA7, [(0x40, 0x7E), (0x80, 0xA0)], 0xE4C6)],
    "eucjp": [(0xF5, 0xFE, [(0xA1, 0xFE)], 0xE000)],
    "cp949": [(0xC9, 0xC9, [(0xA1, 0xFE)], 0xE000), (0xFE, 0xFE, [(0xA1, 0xFE)], 0xE05E)],
    "cp950": [(0xFA, 0xFE, [(0x40, 0x7E), (0xA1, 0xFE)], 0xE000), (0x8E, 0xA0, [(0x40, 0x7E), (0xA1, 0xFE)], 0xE311),
              (0x81, 0x8D, [(0x40, 0x7E), (0xA1, 0xFE)], 0xEEB8), (0xC6, 0xC6, [(0xA1, 0xFE)], 0xF6B1),
              (0xC7, 0xC8, [(0x40, 0x7E), (0xA1, 0xFE)], 0xF70F)],
}

# Multi-byte encodings: name, Python codec, Windows code page rules (a key of EUDC or None), the
# single bytes settled against Python, the two-byte codes settled against Python, and the Python
# codec that reads as the system's converter the project uses for it (GB18030's two-byte part is
# read by the converter of GBK, code page 936).
MULTI_BYTE = [
    ("Shift_JIS", "cp932", "cp932", {0x80: 0x0080, 0xA0: REFUSED, 0xFD: REFUSED, 0xFE: REFUSED, 0xFF: REFUSED}, {},
     "cp932"),
    ("EUC-JP", "euc_jp", "eucjp", {b: b for b in list(range(0x80, 0x8E)) + list(range(0x90, 0xA0))}, {}, "euc_jp"),
    ("GBK", "gbk", "cp936", {0x80: 0x20AC, 0xFF: REFUSED}, {0xA1AA: 0x2015}, "gbk"),
    ("GB2312", "gbk", "cp936", {0x80: 0x20AC, 0xFF: REFUSED}, {0xA1AA: 0x2015}, "gbk"),
    ("GB18030", "gb18030", None, {}, {0xA1AA: 0x2015}, "gbk"),
    ("Big5", "cp950", "cp950", {0x80: 0x0080, 0xFF: REFUSED}, {}, "cp950"),
    ("EUC-KR", "cp949", "cp949", {0x80: 0x0080, 0xFF: REFUSED}, {}, "cp949"),
]


def eudc_table(rules):
    """{two-byte code: code point} of the user-defined areas."""
    table = {}
    for lead_first, lead_last, trails, first in rules or []:
        code = first
        for lead in range(lead_first, lead_last + 1):
            for low, high in trails:
                for trail in range(low, high + 1):
                    table[(lead << 8) | trail] = code
                    code += 1
    return table


def python_decode(codec, data):
    try:
        return [ord(c) for c in data.decode(codec)]
    except UnicodeDecodeError:
        return REFUSED


def single_byte_table(codec, c1_controls):
    """Code points of bytes 0x80-0xFF (None: refused)."""
    table = []
    for byte in range(0x80, 0x100):
        decoded = python_decode(codec, bytes([byte]))
        if decoded is REFUSED:
            table.append(byte if c1_controls and byte < 0xA0 else REFUSED)
        else:
            table.append(decoded[0])
    for byte in range(0x80):
        assert python_decode(codec, bytes([byte])) == [byte], codec
    return table


def sequence_length(name, data):
    """Bytes in the character that starts `data`, by the encoding's structure."""
    lead = data[0]
    if lead < 0x80:
        return 1
    if name == "Shift_JIS":
        return 2 if 0x81 <= lead <= 0x9F or 0xE0 <= lead <= 0xFC else 1
    if name == "EUC-JP":
        return 3 if lead == 0x8F else 2 if lead == 0x8E or 0xA1 <= lead <= 0xFE else 1
    if name == "GB18030" and 0x81 <= lead <= 0xFE and len(data) > 1 and 0x30 <= data[1] <= 0x39:
        return 4
    return 2 if 0x81 <= lead <= 0xFE else 1


def expected(name, codec, eudc, singles, pairs, data):
    """The settled decoding of `data` (a list of code points, or REFUSED)."""
    out = []
    at = 0
    while at < len(data):
        length = sequence_length(name, data[at:])
        piece = data[at:at + length]
        if len(piece) < length:
            return REFUSED
        if length >= 3:
            return REFUSED  # EUC-JP three-byte and GB18030 four-byte sequences
        code = piece[0] if length == 1 else (piece[0] << 8) | piece[1]
        if length == 1 and code in singles:
            decoded = REFUSED if singles[code] is REFUSED else [singles[code]]
        elif length == 2 and code in pairs:
            decoded = REFUSED if pairs[code] is REFUSED else [pairs[code]]
        elif length == 2 and code in eudc:
            decoded = [eudc[code]]
        else:
            decoded = python_decode(codec, bytes(piece))
            if decoded is not REFUSED and len(decoded) != 1:
                decoded = REFUSED
        if decoded is REFUSED:
            return REFUSED
        out += decoded
        at += length
    return out


def multi_byte_overrides(name, codec, eudc, singles, pairs, system_codec):
    """The sequences the project decides itself rather than leaving to the system's converter:
    every settled one, every one Python refuses, and every one the system's converter reads
    otherwise (`system_codec`). {code: code point or REFUSED}, where a code is a single byte or
    lead << 8 | trail."""
    overrides = {}
    for lead in range(0x80, 0x100):
        if sequence_length(name, bytes([lead, 0x41])) == 1:
            decoded = expected(name, codec, eudc, singles, pairs, bytes([lead]))
            if decoded is REFUSED or lead in singles or python_decode(system_codec, bytes([lead])) != decoded:
                overrides[lead] = REFUSED if decoded is REFUSED else decoded[0]
            continue
        if sequence_length(name, bytes([lead, 0x41])) != 2:
            continue
        for trail in range(0x100):
            data = bytes([lead, trail])
            if sequence_length(name, data) != 2:
                continue
            code = (lead << 8) | trail
            decoded = expected(name, codec, eudc, singles, pairs, data)
            if decoded is REFUSED:
                overrides[code] = REFUSED
            elif code in eudc or code in pairs or python_decode(system_codec, data) != decoded:
                overrides[code] = decoded[0]
    return overrides


def ranges(overrides):
    """Runs of consecutive codes (within one lead byte) whose code points run on, or are all refused."""
    runs = []
    for code in sorted(overrides):
        value = overrides[code]
        if runs:
            first, last, start = runs[-1]
            same_lead = (first >> 8) == (code >> 8) and (first > 0xFF) == (code > 0xFF)
            if same_lead and code == last + 1:
                if (start is REFUSED and value is REFUSED) or (
                        start is not REFUSED and value is not REFUSED and value == start + (code - first)):
                    runs[-1] = (first, code, start)
                    continue
        runs.append((code, code, value))
    return runs


def cases(name, codec, eudc, singles, pairs):
    """The byte sequences the table holds for a multi-byte encoding."""
    rng = random.Random(name)
    spread = [0x00, 0x20, 0x30, 0x39, 0x3F, 0x40, 0x41, 0x5A, 0x61, 0x7E, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xA1,
              0xA2, 0xB0, 0xC0, 0xDF, 0xE0, 0xFC, 0xFD, 0xFE, 0xFF]
    out = []
    for lead in range(0x80, 0x100):
        out.append(bytes([lead]))
        if sequence_length(name, bytes([lead, 0x41])) == 1:
            out.append(bytes([lead, 0x41]))
            continue
        trails = spread + rng.sample(range(0x40, 0xFF), 6)
        for trail in sorted(set(trails)):
            out.append(bytes([lead, trail]))
    if name == "EUC-JP":
        out += [bytes([0x8F, 0xA2, 0xAF]), bytes([0x8F, 0xB0, 0xA1])]
        out += [bytes([0x8F, rng.randrange(0xA1, 0xFF), rng.randrange(0xA1, 0xFF)]) for _ in range(8)]
    if name == "GB18030":
        out += [bytes.fromhex(h) for h in ("81308130", "8135F437", "84318730", "90308130", "E3329A35", "8431A439")]
    return out


def hex_bytes(data):
    return " ".join("%02X" % b for b in data)


def hex_text(decoded):
    return "refused" if decoded is REFUSED else " ".join("%04X" % c for c in decoded)


HEADER = """# Decoding of {name}: one case a line, the bytes in hexadecimal -> the code points they decode to, or
# "refused". Generated by scripts/charset_tables.py from Python's codecs with the settlements written
# there; the native tests and the Windows build under Wine must both give exactly these answers.
"""


def write_file(path, text, check, stale):
    """Writes `text` to `path`, or with `check` notes in `stale` that the file holds something else."""
    if check:
        try:
            with open(path, encoding="ascii", newline="") as current:
                if current.read() == text:
                    return
        except OSError:
            pass
        stale.append(os.path.relpath(path, ROOT))
        return
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write(text)


def c_name(name):
    return "k" + "".join(part.capitalize() for part in name.replace("_", "-").split("-"))


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    folder = os.path.join(ROOT, "tests", "xmlio", "charsets")
    os.makedirs(folder, exist_ok=True)

    def write_table(name, lines):
        write_file(os.path.join(folder, name + ".txt"), HEADER.format(name=name) + "".join(l + "\n" for l in lines),
                   check, stale)

    cpp = ["// Generated by scripts/charset_tables.py from Python's codecs and the settlements written there;",
           "// do not edit. Regenerate with: python3 scripts/charset_tables.py", ""]
    sizes = []
    for name, codec, c1 in SINGLE_BYTE:
        table = single_byte_table(codec, c1)
        full = list(range(0x80)) + table
        write_table(name, [hex_bytes([i]) + " -> " + hex_text(None if c is REFUSED else [c])
                                   for i, c in enumerate(full)])
        sizes.append((name, 256))
        cpp.append("// %s, bytes 0x80-0xFF; 0xFFFF: not a character of the encoding." % name)
        cpp.append("constexpr uint16_t %sHigh[128] = {" % c_name(name))
        for row in range(0, 128, 8):
            cpp.append("    " + ", ".join("0x%04X" % (0xFFFF if c is REFUSED else c) for c in table[row:row + 8]) + ",")
        cpp.append("};")
        cpp.append("")
    for name, codec, windows, singles, pairs, system_codec in MULTI_BYTE:
        eudc = eudc_table(EUDC.get(windows))
        lines = [hex_bytes(data) + " -> " + hex_text(expected(name, codec, eudc, singles, pairs, data))
                 for data in cases(name, codec, eudc, singles, pairs)]
        write_table(name, lines)
        sizes.append((name, len(lines)))
        if name == "GB2312":
            continue  # decoded as GBK, by the same table
        runs = ranges(multi_byte_overrides(name, codec, eudc, singles, pairs, system_codec))
        cpp.append("// %s: the sequences decided here rather than by the system's converter, as code ranges" % name)
        cpp.append("// (a single byte, or lead * 256 + trail) with the code point of the first; 0xFFFF: refused.")
        cpp.append("constexpr CodeRange %sOverrides[] = {" % c_name(name))
        for first, last, start in runs:
            cpp.append("    {0x%04X, 0x%04X, 0x%04X}," % (first, last, 0xFFFF if start is REFUSED else start))
        cpp.append("};")
        cpp.append("")
    write_file(os.path.join(ROOT, "xmlio", "CharsetTables.inc"), "\n".join(cpp), check, stale)
    if check:
        for path in stale:
            print("%s differs from what scripts/charset_tables.py writes" % path)
        return 1 if stale else 0
    for name, size in sizes:
        print("%-12s %5d cases" % (name, size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
