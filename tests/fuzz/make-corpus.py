#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

    tests/fuzz/make-corpus.py [build-dir]

Each input is built here from the file format's description, small and
named after what it holds: edge files (empty, one byte, cut-off headers,
sizes far beyond the file) and one of each kind of content. The real
language module and OEM picture of a build (default: build/) are copied in
as well, with a few damaged copies. Files of the same name are replaced;
inputs added by hand (what a fuzz run found) stay. Output is the same on
every run for the same build files.
"""

import pathlib
import random
import struct
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(bytes(data))


# --- capture files: headerless arrays of 32-byte records ------------------

LINE_EVENTS = [1001, 9010, 9011, 9012, 9013, 9014, 9015]
INT64_MIN, INT64_MAX = -(2**63), 2**63 - 1


def record(value, port=1, mode=0, base=0, delta=1000, since=0, index=0, first=1, second=2,
           reserved=b"\0" * 5):
    return struct.pack("<h2si5B3sqq", value, reserved[:2], index, mode, base, port, first,
                       second, reserved[2:], delta, since)


def records(items, **fields):
    """One record per (value, port) pair, times counting up."""
    out = bytearray()
    for i, (value, port) in enumerate(items):
        out += record(value, port=port, index=i, since=1000 * i, **fields)
    return out


def capture_corpus():
    t = "capture_file"
    write(t, "empty", b"")
    write(t, "one-byte-even", b"\x00")  # a record of zeros, millisecond counter
    write(t, "one-byte-odd", b"\x41")  # the buffer holds one record less: all left out
    write(t, "partial-record", record(0x41)[:31])
    write(t, "record-and-one-byte", record(0x42) + b"\x07")
    write(t, "all-zero", bytes(64))
    write(t, "all-ones", b"\xff" * 64)
    # Every byte value in each display mode, the ports taking turns.
    for mode, name in [(0, "hex"), (1, "pure-hex"), (2, "ascii")]:
        items = [(v, 1 + v % 2) for v in range(256)]
        write(t, f"every-byte-{name}", records(items, mode=mode))
    write(t, "line-events",
          b"".join(record(v, port=p, mode=m) for v in LINE_EVENTS for p in (1, 2)
                   for m in (0, 1, 2)))
    write(t, "unknown-values",
          b"".join(record(v, port=1 + i % 2) for i, v in enumerate(
              [-32768, -1, 256, 999, 1000, 1002, 9009, 9016, 32767])))
    write(t, "display-modes-out-of-range",
          b"".join(record(0x30 + m, mode=m) for m in (3, 7, 128, 255)))
    write(t, "time-bases",
          b"".join(record(0x41 + b, port=1 + b % 2, base=b, delta=123456789 * (b + 1),
                          since=987654321 * (b + 1)) for b in range(7)))
    write(t, "time-bases-out-of-range",
          b"".join(record(0x61, base=b, delta=5000, since=5000) for b in (7, 8, 200, 255)))
    extremes = [INT64_MIN, INT64_MIN + 1, -1, 0, 1, 2**31 - 1, 2**32 - 1, 2**32, 2**53 + 1,
                INT64_MAX - 1, INT64_MAX]
    write(t, "times-extreme",
          b"".join(record(0x5a, port=1 + i % 2, base=b, delta=d, since=extremes[-1 - i])
                   for i, d in enumerate(extremes) for b in (0, 1, 5, 6)))
    # Clock readings wrap after 2^32 milliseconds (1193 hours).
    write(t, "clock-wrap",
          b"".join(record(0x30, base=6, since=s * 1000000, delta=s)
                   for s in (2**32 - 1, 2**32, 2**32 + 1, 1193 * 3600 * 1000)) + b"\x01")
    write(t, "ports-odd",
          b"".join(record(0x50, port=p, first=f, second=s)
                   for p, f, s in [(0, 1, 2), (255, 1, 2), (3, 1, 2), (1, 1, 1), (2, 2, 2),
                                   (0, 0, 0), (255, 0, 255), (7, 255, 0)]))
    # The interfaces' ports change part-way, as after a new port setting.
    write(t, "ports-change",
          records([(0x41, 1), (0x42, 2)] * 4, first=1, second=2) +
          records([(0x43, 3), (0x44, 4)] * 4, first=3, second=4) +
          records([(0x45, 1), (0x46, 4)] * 4, first=4, second=1))
    write(t, "index-extreme",
          b"".join(record(0x49, index=i) for i in (-(2**31), -1, 0, 2**31 - 1)))
    write(t, "reserved-bytes-set",
          b"".join(record(0x52, reserved=bytes([0xff, 0x80, 0x01, 0x7f, 0xfe])) for _ in range(3)))
    dialogue = []
    for _ in range(20):
        dialogue += [(c, 1) for c in b"ATZ\r"] + [(c, 2) for c in b"\r\nOK\r\n"]
    write(t, "dialogue", records(dialogue, mode=2, base=2))
    write(t, "dialogue-odd-size", records(dialogue, mode=0, base=6) + b"\x00")
    dialogue_events = list(dialogue[:30])
    for i, code in enumerate(LINE_EVENTS):
        dialogue_events.insert(3 * i + 1, (code, 1 + i % 2))
    write(t, "dialogue-with-events", records(dialogue_events, mode=1, base=4))
    # One port only, long enough for lines to wrap and pages to break.
    write(t, "one-port-long", records([(0x20 + i % 95, 1) for i in range(250)], mode=2))
    write(t, "ports-every-record", records([(0x30 + i % 10, 1 + i % 2) for i in range(200)]))
    # The first byte odd: the buffer is one record short of the file.
    write(t, "buffer-one-short", records([(0x31, 1), (0x32, 2), (0x33, 1)]))
    rng = random.Random(1)
    write(t, "random-bytes", bytes(rng.randrange(256) for _ in range(1024)))


# --- frames: a setup byte, then steps or stored records -------------------
# Setup: bits 0-2 the gap (0, 1 ns, 100 us, 1.75 ms, 3.5 characters at 9600,
# an hour, the largest, negative), bit 3 a millisecond counter, bit 4 no
# protocol, bit 5 stored records follow instead of steps. A step is kind,
# value, time step (int16, us, or ms with bit 4 of kind); kind bit 0 the
# port, bit 5 a timer call, bit 6 a line event (value picks which), bit 7
# the value byte as the port.

GAP_175MS, GAP_ZERO, GAP_HOUR, GAP_MAX, GAP_NEGATIVE = 3, 0, 5, 6, 7


def step(value, port=1, us=0, ms=None, event=False, timer=False, raw_port=False):
    kind = (port - 1) & 1
    if ms is not None:
        kind |= 0x10
        us = ms
    kind |= 0x20 if timer else 0
    kind |= 0x40 if event else 0
    kind |= 0x80 if raw_port else 0
    return struct.pack("<BBh", kind, value & 0xFF if not raw_port else port, us)


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes(data) + struct.pack("<H", crc)


def frame_steps(port, data, first_us, char_us=1000):
    return b"".join(step(b, port=port, us=first_us if i == 0 else char_us)
                    for i, b in enumerate(data))


def demo_steps(cycles):
    out = bytearray()
    for n in range(cycles):
        bad = n % 10 == 9
        out += frame_steps(1, crc16([1, 3, 1 if bad else 0, 0, 0, 3]), 20000)
        answer = [1, 0x83, 2] if bad else [1, 3, 6, 0, 215, 3, 0xF5, 0, n]
        out += frame_steps(2, crc16(answer), 4000 + 1000 * (n % 12))
    return out


def frames_corpus():
    t = "frames"
    write(t, "empty", b"")
    write(t, "setup-only", bytes([GAP_175MS]))
    write(t, "one-byte-frame", bytes([GAP_175MS]) + step(0x01))
    write(t, "two-and-three-byte-frames",
          bytes([GAP_175MS]) + frame_steps(1, [1, 3], 0) + frame_steps(2, [1, 3, 5], 5000))
    write(t, "demo", bytes([GAP_175MS]) + demo_steps(12))
    write(t, "demo-no-protocol", bytes([GAP_175MS | 0x10]) + demo_steps(3))
    write(t, "demo-millisecond-counter", bytes([GAP_175MS | 0x08]) + demo_steps(3))
    write(t, "demo-gap-zero", bytes([GAP_ZERO]) + demo_steps(2))
    write(t, "demo-gap-hour", bytes([GAP_HOUR]) + demo_steps(2))
    write(t, "demo-gap-largest", bytes([GAP_MAX]) + demo_steps(2))
    write(t, "demo-gap-negative", bytes([GAP_NEGATIVE]) + demo_steps(2))
    corrupted = bytearray(demo_steps(2))
    corrupted[4 * 3 + 1] ^= 0x40  # a byte of the first request
    write(t, "demo-bad-crc", bytes([GAP_175MS]) + corrupted)
    no_answer = frame_steps(1, crc16([1, 3, 0, 0, 0, 3]), 0) * 3
    write(t, "no-answer", bytes([GAP_175MS]) + no_answer)
    write(t, "broadcast", bytes([GAP_175MS]) + frame_steps(1, crc16([0, 6, 0, 1, 0, 2]), 0) +
          frame_steps(2, crc16([0, 6, 0, 1, 0, 2]), 5000))
    write(t, "exception-unknown-code",
          bytes([GAP_175MS]) + frame_steps(1, crc16([7, 0x41, 0, 0]), 0) +
          frame_steps(2, crc16([7, 0xC1, 0x33]), 5000) + frame_steps(2, crc16([7, 0x81]), 5000))
    write(t, "line-events", bytes([GAP_175MS]) + frame_steps(1, [1, 3, 0], 0) +
          b"".join(step(e, port=1 + e % 2, us=100, event=True) for e in range(8)) +
          frame_steps(2, [4, 5], 100))
    write(t, "long-frame", bytes([GAP_175MS]) + frame_steps(1, [i & 0xFF for i in range(4100)], 0,
                                                             char_us=10))
    write(t, "timer-calls", bytes([GAP_175MS]) + frame_steps(1, [1, 2, 3], 0) +
          step(0, us=1749, timer=True) + step(0, us=1, timer=True) + frame_steps(2, [4], 0) +
          step(0, ms=32767, timer=True) + step(0, ms=-32768, timer=True))
    write(t, "times-backwards", bytes([GAP_175MS]) +
          b"".join(step(i, port=1 + i % 3 % 2, ms=(-1) ** i * 800 * i) for i in range(40)))
    write(t, "ports-raw", bytes([GAP_175MS]) +
          b"".join(step(0x10 + p, port=p, us=100, raw_port=True) for p in (0, 1, 2, 3, 255, 128)))
    stored = b"".join(record(v, port=p, since=s) for v, p, s in [
        (1, 1, INT64_MAX), (2, 1, INT64_MIN), (3, 2, 0), (4, 0, -1), (9010, 255, INT64_MAX),
        (-32768, 2, 5), (32767, 1, 2**62), (5, 1, 2**62 + 1750000)])
    write(t, "stored-times-extreme", bytes([0x20 | GAP_175MS]) + stored)
    write(t, "stored-partial-record", bytes([0x20 | GAP_HOUR]) + stored[:45])
    rng = random.Random(3)
    write(t, "random-steps", bytes(rng.randrange(256) for _ in range(1025)))


# --- settings files (INI) ------------------------------------------------

SETTINGS = """[Allgemeine Einstellungen]
Sprache=English
Anzeige=Hexadezimal
Darstellung=Horizontal
Zeitbasis=6
Datenanzeige=1
[SchnittstellenParameter]
BaudRate=9600
DatenBits=8
StopBits=1
Paritaet=N
RTS=1
DTR=0
Erste Schnittstelle=1
Zweite Schnittstelle=2
[PufferParameter]
MaxPuffer=65535
[TriggerParameter]
StartSequenz=02 41
StopSequenz=03
TriggerungEnabled=0
TriggerSchnittstelle=0
[AutoLogging]
OnBufferOverflow=0
OnTriggerEvent=0
LoggingEnable=0
FileName=VomarLog.Txt
[Geraete]
COM1=/dev/ttyUSB0
COM2=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0
"""


def profile_corpus():
    t = "profile_file"
    settings = SETTINGS.encode()
    write(t, "empty", b"")
    write(t, "one-byte-bracket", b"[")
    write(t, "one-byte-newline", b"\n")
    write(t, "one-byte-nul", b"\0")
    write(t, "settings-crlf", settings.replace(b"\n", b"\r\n"))
    write(t, "settings-lf-no-final-break", settings.rstrip(b"\n"))
    write(t, "line-endings-mixed", b"[a]\r\nk1=1\nk2=2\rk3=3\r\n\n\r[b]\rk=v")
    write(t, "only-cr", b"\r\r\r[s]\rkey=value\r")
    write(t, "section-unclosed", b"[Allgemeine Einstellungen\nSprache=English\n")
    write(t, "section-blanks", b"  [ Geraete ]  \n  COM1 =  /dev/ttyUSB0  \n\t[\tx\t]\t\n")
    write(t, "section-brackets", b"[a]b]\n[[x]]\nk=v\n[]\nk=w\n[ ]\n[a=b]\nk=x\n")
    write(t, "keys-odd", b"[s]\nno equals sign\n=value\nkey=\na=b=c\n = \n;k=v\n[k=v\n")
    write(t, "quotes", b"[q]\na=\"quoted\"\nb='single'\nc=\"mixed'\nd=\"\ne=''\n"
          b"f=\" spaced \"\ng=\"\"\"\nh='\n")
    write(t, "nul-inside", b"[s\0t]\nke\0y=v\nkey=ab\0cd\n[s]\nk=\0\n")
    write(t, "long-key", b"[s]\n" + b"K" * 5000 + b"=v\n")
    write(t, "long-value", b"[s]\nk=" + b"v" * 5000 + b"\n")
    write(t, "long-section", b"[" + b"S" * 5000 + b"]\nk=v\n")
    write(t, "long-line-no-break", bytes(0x41 + i % 26 for i in range(20000)))
    write(t, "duplicates-case", b"[Sec]\nKey=1\nkey=2\n[SEC]\nKEY=3\n[sec]\nkEy=4\n")
    # Windows-1252 letters match their other case: 0xC4 and 0xE4 are Ä and ä.
    write(t, "win1252-case", b"[\xc4rger]\n\xd6l=1\n[\xe4rger]\n\xf6l=2\n\xf6L=3\n\x8a\x9a=\x9f\xff\n")
    write(t, "utf8-bom", b"\xef\xbb\xbf" + settings.replace(b"\n", b"\r\n"))
    write(t, "utf16le-bom", b"\xff\xfe" + SETTINGS.replace("\n", "\r\n").encode("utf-16-le"))
    write(t, "utf8-invalid", b"[\xc3\x28]\n\xe2\x82=\xf0\x28\x8c\xbc\n\xc0\xaf=\xed\xa0\x80\n"
          b"\x80\x81\xfe\xff=\xf8\x88\x80\x80\x80\n")
    write(t, "comments", b"; leading comment\n# hash line\n[s] ; after a section\n"
          b"k=v ; not a comment\n;k=hidden\n  ; indented\n")
    write(t, "blank-lines", b"   \t\n\t  \r\n\n[s]\n\t\n\tkey\t=\tvalue\t\n")
    write(t, "control-chars", bytes(range(1, 32)) + b"\n[s\x1b]\nk\x7f=\x01\x02\n")
    write(t, "many-sections", b"".join(b"[s%d]\nk=%d\n" % (i, i) for i in range(400)))
    # The whole text is also read as a number, by the rule of the Windows call.
    for name, text in [("number-hex", b"0x7fffffff"), ("number-wrap", b"4294967296"),
                       ("number-min", b"-2147483648"), ("number-octal", b"0o777"),
                       ("number-binary", b"0b1011"), ("number-junk", b" \t\x01+12abc"),
                       ("number-signs", b"--1"), ("number-upper-prefix", b"0X1F"),
                       ("number-bad-hex", b"0xg"), ("number-long", b"9" * 40)]:
        write(t, name, text)


# --- bitmaps: file header, info header, 16-colour palette, pixels ---------

def bitmap(width, height, pixels, bits=4, compression=0, planes=1, size=None, offset=118,
           kind=b"BM", info_size=40):
    palette = b"".join(bytes((16 * i, 255 - 16 * i, 8 * i, 0)) for i in range(16))
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, planes, bits, compression,
                       len(pixels), 2835, 2835, 16, 0)
    if size is None:
        size = len(pixels)
    return kind + struct.pack("<IHHI", size, 0, 0, offset) + info + palette + pixels


def stride(width):
    return (width * 4 + 31) // 32 * 4


def pixels(width, height):
    return bytes((i * 0x17 + 0x01) & 0xff for i in range(stride(width) * height))


def bitmap_corpus(build):
    t = "oem_bitmap"
    write(t, "empty", b"")
    write(t, "one-byte", b"B")
    write(t, "header-short", bitmap(8, 8, b"")[:117])
    write(t, "header-only", bitmap(8, 8, b""))
    write(t, "one-pixel", bitmap(1, 1, b"\xf0\0\0\0"))
    write(t, "odd-width", bitmap(7, 3, pixels(7, 3)))
    write(t, "top-down", bitmap(16, -8, pixels(16, 8)))
    write(t, "larger-than-drawn", bitmap(191, 103, pixels(191, 103)))
    write(t, "short-pixels", bitmap(64, 32, pixels(64, 32)[:100]))
    write(t, "size-smaller-than-pixels", bitmap(32, 16, pixels(32, 16), size=20))
    write(t, "size-zero", bitmap(32, 16, pixels(32, 16), size=0))
    write(t, "size-huge", bitmap(32, 16, pixels(32, 16), size=0xffffffff))
    write(t, "offset-zero", bitmap(32, 16, pixels(32, 16), offset=0))
    write(t, "offset-in-header", bitmap(32, 16, pixels(32, 16), offset=54))
    write(t, "offset-past-end", bitmap(32, 16, pixels(32, 16), offset=100000))
    write(t, "offset-huge", bitmap(32, 16, pixels(32, 16), offset=0xffffffff))
    for name, (w, h) in {"width-zero": (0, 8), "height-zero": (8, 0), "width-negative": (-8, 8),
                         "width-huge": (0x7fffffff, 2), "width-wraps-stride": (0x40000001, 2),
                         "height-huge": (8, 0x7fffffff), "height-min": (8, -(2**31)),
                         "both-min": (-(2**31), -(2**31))}.items():
        write(t, name, bitmap(w, h, pixels(8, 4)))
    for bits in (0, 1, 8, 24, 32):
        write(t, f"bits-{bits}", bitmap(8, 4, pixels(8, 4), bits=bits))
    write(t, "compressed-rle4", bitmap(8, 4, b"\x04\x12\x00\x00\x00\x01", compression=2))
    write(t, "compressed-rle8", bitmap(8, 4, pixels(8, 4), compression=1))
    write(t, "planes-zero", bitmap(8, 4, pixels(8, 4), planes=0))
    write(t, "type-wrong", bitmap(8, 4, pixels(8, 4), kind=b"XX"))
    write(t, "info-size-os2", bitmap(8, 4, pixels(8, 4), info_size=12))
    write(t, "info-size-v5", bitmap(8, 4, pixels(8, 4), info_size=124))

    oem = (build / "bin" / "OEM.BMP").read_bytes()
    write(t, "oem", oem)
    write(t, "oem-half", oem[:len(oem) // 2])
    write(t, "oem-one-row", oem[:118 + stride(190)])
    oem_size_huge = bytearray(oem)
    oem_size_huge[2:6] = struct.pack("<I", 0xffffffff)
    write(t, "oem-size-huge", oem_size_huge)


# --- language modules: Qt binary resource files ---------------------------

def be16(n):
    return struct.pack(">H", n)


def be32(n):
    return struct.pack(">I", n)


def qt_hash(name):
    h = 0
    units = name.encode("utf-16-be")
    for i in range(0, len(units), 2):
        h = (h << 4) + (units[i] << 8 | units[i + 1])
        h ^= (h & 0xF0000000) >> 23
        h &= 0x0FFFFFFF
    return h


def zstd_raw(content, declared=None):
    """One zstd frame of a single raw block, its content size in two bytes."""
    declared = len(content) if declared is None else declared
    block = (len(content) << 3 | 1).to_bytes(3, "little")  # last block, raw
    return b"\x28\xb5\x2f\xfd\x60" + (declared - 256).to_bytes(2, "little") + block + content


class File:
    """A file entry: its flags and the data block as stored (after its length)."""

    def __init__(self, block, flags=0):
        self.block, self.flags = block, flags


def raw(content):
    return File(content)


def zlib_file(content, declared=None):
    declared = len(content) if declared is None else declared
    return File(be32(declared) + zlib.compress(content, 9), 1)


def zstd_file(content, declared=None):
    return File(zstd_raw(content, declared), 4)


def resource_file(tree, version=3):
    """A resource file as rcc writes it: header, data, names, tree. tree maps
    names to File entries or to dictionaries (folders). Returns the bytes and
    the offset of each node (in breadth-first order, root first)."""
    nodes = [("", tree)]
    folders = {}
    i = 0
    while i < len(nodes):
        entry = nodes[i][1]
        if isinstance(entry, dict):
            children = sorted(entry.items(), key=lambda item: qt_hash(item[0]))
            folders[i] = (len(children), len(nodes))
            nodes += children
        i += 1
    names = bytearray(be16(0) + be32(0))  # the root's empty name
    name_at = [0]
    for name, _ in nodes[1:]:
        name_at.append(len(names))
        names += be16(len(name)) + be32(qt_hash(name)) + name.encode("utf-16-be")
    data = bytearray()
    data_at = {}
    for n, (_, entry) in enumerate(nodes):
        if isinstance(entry, File):
            data_at[n] = len(data)
            data += be32(len(entry.block)) + entry.block
    header = 24 if version >= 3 else 20
    tree_bytes = bytearray()
    for n, (_, entry) in enumerate(nodes):
        tree_bytes += be32(name_at[n])
        if isinstance(entry, dict):
            count, first = folders[n]
            tree_bytes += be16(2) + be32(count) + be32(first if count else 0)
        else:
            # Any territory, language C: what Qt finds for every locale.
            tree_bytes += be16(entry.flags) + be16(0) + be16(1) + be32(data_at[n])
        if version >= 2:
            tree_bytes += struct.pack(">q", 1700000000000)
    data_off = header
    names_off = data_off + len(data)
    tree_off = names_off + len(names)
    out = b"qres" + be32(version) + be32(tree_off) + be32(data_off) + be32(names_off)
    if version >= 3:
        flags = 0
        for _, entry in nodes:
            if isinstance(entry, File):
                flags |= entry.flags & 5
        out += be32(flags)
    node_size = 14 if version == 1 else 22
    offsets = [tree_off + n * node_size for n in range(len(nodes))]
    return bytearray(out + data + names + tree_bytes), offsets


def patched(content, at, value):
    out = bytearray(content)
    out[at:at + len(value)] = value
    return out


def resource_corpus(build):
    t = "resource_tree"
    small = {"vomar-language-module": raw(b"Vomar language module 1\nEnglish\n"),
             "strings.txt": raw(b"# Strings\n130\tVomar\n"),
             "dialogs": {"100.ui": raw(b"<ui/>")}}
    base, nodes = resource_file(small)
    write(t, "empty", b"")
    write(t, "one-byte", b"q")
    write(t, "magic-only", b"qres")
    write(t, "header-cut", base[:20])
    for version in (1, 2, 3):
        write(t, f"version-{version}", resource_file(small, version)[0])
    for version in (0, 4, 0xffffffff):
        write(t, f"version-unknown-{version:x}", patched(base, 4, be32(version)))
    write(t, "tree-offset-past-end", patched(base, 8, be32(len(base))))
    write(t, "tree-offset-last-byte", patched(base, 8, be32(len(base) - 1)))
    write(t, "data-offset-in-header", patched(base, 12, be32(8)))
    write(t, "names-offset-huge", patched(base, 16, be32(0xffffffff)))
    write(t, "compression-unknown", patched(base, 20, be32(0x08)))
    write(t, "root-empty", resource_file({})[0])
    # Node 0 is the root, 1 to 3 its children in hash order.
    root = nodes[0]
    write(t, "root-is-file", patched(base, root + 4, be16(0)))
    write(t, "folder-with-file-flags", patched(base, root + 4, be16(3)))
    write(t, "flags-unknown", patched(base, nodes[-1] + 4, be16(0x10)))
    write(t, "cycle-to-root", patched(base, root + 10, be32(0)))
    dialogs = next(n for n in nodes if base[n + 4:n + 6] == be16(2) and n != root)
    write(t, "cycle-to-parent", patched(base, dialogs + 10, be32(1)))
    write(t, "cycle-to-itself",
          patched(base, dialogs + 10, be32((dialogs - root) // 22)))
    write(t, "children-count-huge", patched(base, root + 6, be32(0xffffffff)))
    write(t, "children-first-huge", patched(base, root + 10, be32(0xffffffff)))
    write(t, "children-out-of-order",
          patched(patched(base, root + 22, base[root + 44:root + 66]), root + 44,
                  base[root + 22:root + 44]))
    names_off = struct.unpack(">I", base[16:20])[0]
    first_name = names_off + struct.unpack(">I", base[nodes[1]:nodes[1] + 4])[0]
    write(t, "name-hash-wrong", patched(base, first_name + 2, be32(0x0badbad)))
    write(t, "name-length-past-end", patched(base, first_name, be16(0xffff)))
    write(t, "name-offset-past-end", patched(base, nodes[1], be32(0xfffffff0)))
    write(t, "name-empty", patched(base, first_name, be16(0)))
    file_node = nodes[-1]
    data_at = 24 + struct.unpack(">I", base[file_node + 10:file_node + 14])[0]
    write(t, "data-offset-past-end", patched(base, file_node + 10, be32(0xfffffff0)))
    write(t, "data-length-past-end", patched(base, data_at, be32(0xffffffff)))
    text = b"<ui version=\"4.0\"><widget class=\"QDialog\"/></ui>\n" * 8
    for name, entry in {
            "zlib": zlib_file(text),
            "zlib-no-size": File(b"\0\0", 1),
            "zlib-too-large": zlib_file(text, 16 * 1024 * 1024 + 1),
            "zlib-size-short": zlib_file(text, len(text) - 1),
            "zlib-size-long": zlib_file(text, len(text) + 1),
            "zlib-size-limit": zlib_file(text, 16 * 1024 * 1024),
            "zlib-stream-broken": File(be32(len(text)) + zlib.compress(text)[:-9] + b"\xff" * 9, 1),
            "zlib-empty": zlib_file(b""),
            "zstd": zstd_file(text),
            "zstd-magic-wrong": File(b"\x28\xb5\x2f\xfe" + zstd_raw(text)[4:], 4),
            "zstd-size-unknown": File(b"\x28\xb5\x2f\xfd\x00\x00" + zstd_raw(text)[7:], 4),
            "zstd-cut-off": File(zstd_raw(text)[:6], 4),
            "zstd-too-large": File(b"\x28\xb5\x2f\xfd\xe0" + struct.pack("<Q", 2**40) +
                                   zstd_raw(text)[7:], 4),
            "zstd-size-larger": zstd_file(text, 60000),
            "zstd-size-smaller": zstd_file(text, 256),
            "zstd-block-reserved": File(zstd_raw(text)[:7] + b"\x07\x00\x00", 4),
    }.items():
        write(t, name, resource_file({"a.ui": entry, "b.txt": raw(b"b")})[0])
    deep = {"leaf.txt": raw(b"deep")}
    for level in range(300):
        deep = {f"d{level}": deep}
    write(t, "deep-nesting", resource_file(deep)[0])
    write(t, "wide-folder",
          resource_file({f"f{i}.txt": raw(b"%d" % i) for i in range(300)}, 2)[0])

    # The real module: the English one of a build, and damaged copies.
    module = (build / "bin" / "English.DLL").read_bytes()
    write(t, "english-module", module)
    tree_off = struct.unpack(">I", module[8:12])[0]
    write(t, "english-cut-in-tree", module[:tree_off + 30])
    write(t, "english-cut-in-data", module[:len(module) // 3])


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    for needed in ("English.DLL", "OEM.BMP"):
        if not (build / "bin" / needed).is_file():
            sys.exit(f"make-corpus: {build}/bin/{needed} is missing; build the project first")
    capture_corpus()
    frames_corpus()
    profile_corpus()
    bitmap_corpus(build)
    resource_corpus(build)


if __name__ == "__main__":
    main()
