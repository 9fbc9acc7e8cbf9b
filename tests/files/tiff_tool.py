#!/usr/bin/env python3
"""An independent reader and writer of the program's own TIFF layout, built on
the standard library alone (struct, zlib).

  check FILE [START]             walk every directory, check the identification
                                 and each strip through the byte counts of
                                 private tag 149; exit 1 with a message on a fault
  pixels FILE PAGE OUT [START]   the page's item bytes (encodings 0 and 3 of own
                                 pages, or the strips of a standard TIFF) into OUT
  write FILE                     foreign bytes, then a container of two pages
                                 (kind 1: a 7 x 5 Word image, encoding 0; kind 2:
                                 a 3 x 2 RGB24 image, encoding 3) under base 65011
"""
import struct
import sys
import zlib

SIGNATURE = 574916863
STRIP_MARKER = 555000
TYPE_SIZES = [0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 10]
STRIP_SIZE = 4194304


class Fault(Exception):
    pass


def directories(data, start):
    if data[start:start + 4] != b"II*\0":
        raise Fault("not a little-endian TIFF header")
    (first,) = struct.unpack_from("<I", data, start + 4)
    offset, seen, pages = start + first, set(), []
    while offset:
        if offset in seen:
            raise Fault("directory loop at %d" % offset)
        seen.add(offset)
        if offset + 2 > len(data):
            raise Fault("directory past the end")
        (n,) = struct.unpack_from("<H", data, offset)
        if n == 0 or offset + 6 + 12 * n > len(data):
            raise Fault("empty or truncated directory at %d" % offset)
        entries, last = {}, -1
        for i in range(n):
            tag, typ, count, value = struct.unpack_from("<HHII", data, offset + 2 + 12 * i)
            if tag <= last:
                raise Fault("entries out of order at tag %d" % tag)
            last = tag
            if typ >= len(TYPE_SIZES) or count == 0:
                raise Fault("tag %d: type %d, count %d" % (tag, typ, count))
            size = count * TYPE_SIZES[typ]
            if size > 4 and value + size > len(data):
                raise Fault("tag %d: data past the end" % tag)
            entries[tag] = (typ, count, value)
        pages.append(entries)
        (offset,) = struct.unpack_from("<I", data, offset + 2 + 12 * n)
    return pages


def values(data, entry):
    typ, count, value = entry
    size = count * TYPE_SIZES[typ]
    raw = struct.pack("<I", value)[:size] if size <= 4 else data[value:value + size]
    fmt = {1: "B", 3: "H", 4: "I"}.get(typ)
    return list(struct.unpack("<%d%s" % (count, fmt), raw)) if fmt else raw


def base_of(entries):
    for base in (65011, 40000):
        if base in entries:
            return base
    raise Fault("no signature tag")


def item_bytes(entries, data):
    bits = values(data, entries[258])[0]
    samples = values(data, entries.get(277, (3, 1, 1)))[0]
    width, height = entries[256][2], entries[257][2]
    return width * height * samples * bits // 8


def own_strips(data, entries):
    """The decoded bytes of an own page's items, checking every strip."""
    base = base_of(entries)
    if entries[base][2] != SIGNATURE:
        raise Fault("wrong signature")
    marker = entries.get(base + 147, (4, 1, 0))[2]
    encoding = entries.get(base + 141, (4, 1, 0))[2]
    first = values(data, entries[273])[0]
    total = item_bytes(entries, data)
    if marker == 0:
        if first + total > len(data):
            raise Fault("raw data past the end")
        return data[first:first + total]
    if marker != STRIP_MARKER:
        raise Fault("strip marker %d" % marker)
    count = entries[base + 148][2]
    counts = values(data, entries[base + 149])
    if not 1 <= count <= 10000 or len(counts) != count:
        raise Fault("strip count %d, %d byte counts" % (count, len(counts)))
    if first + sum(counts) > len(data):
        raise Fault("strips past the end")
    sample_bytes = total // (entries[256][2] * entries[257][2])
    item = sample_bytes
    per_strip = -(-STRIP_SIZE // item) * item
    out, pos = bytearray(), first
    for k, n in enumerate(counts):
        stored = data[pos:pos + n]
        pos += n
        if n == 0:
            continue
        if encoding in (2, 3):
            try:
                d = zlib.decompressobj()
                plain = d.decompress(stored, per_strip + 1)
                if not d.eof or len(plain) > per_strip:
                    raise Fault("strip %d: stream does not end within a strip" % k)
            except zlib.error as e:
                raise Fault("strip %d: %s" % (k, e))
        else:
            plain = stored
        if len(plain) > per_strip:
            raise Fault("strip %d: %d bytes, a strip holds %d" % (k, len(plain), per_strip))
        out += plain
    if len(out) < total:
        raise Fault("strips hold %d bytes of %d" % (len(out), total))
    return bytes(out[:total]) if encoding in (0, 3) else None


def standard_strips(data, entries):
    offsets = values(data, entries[273])
    counts = values(data, entries[279])
    compression = entries.get(259, (3, 1, 1))[2]
    out = bytearray()
    for o, n in zip(offsets, counts):
        s = data[o:o + n]
        out += zlib.decompress(s) if compression in (8, 32946) else s
    return bytes(out)


def write(name):
    foreign = b"FOREIGN BYTES BEFORE THE CONTAINER" * 3
    start = len(foreign)
    base = 65011
    word = b"".join(struct.pack("<H", (x * 7 + y * 1301) & 0xFFFF) for y in range(5) for x in range(7))
    rgb = bytes((x * 40 + y * 3 + c) & 0xFF for y in range(2) for x in range(3) for c in (10, 20, 30))
    pages = [(1, 7, 5, 16, 1, 1, 0, word), (2, 3, 2, 8, 3, 2, 3, rgb)]
    out = bytearray(foreign) + b"II*\0" + struct.pack("<I", 8)
    link = None
    for kind, w, h, bits, samples, photometric, encoding, items in pages:
        ifd = len(out)
        if link is not None:
            struct.pack_into("<I", out, link, ifd)
        strips = [items if encoding == 0 else zlib.compress(items, 6)]
        tags = [
            (256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, bits), (259, 3, 1, 1), (262, 3, 1, photometric),
            (273, 4, 1, None), (277, 3, 1, samples), (278, 4, 1, h),
            (base, 4, 1, SIGNATURE), (base + 1, 4, 1, kind), (base + 55, 4, 1, 333001),
            (base + 141, 4, 1, encoding), (base + 147, 4, 1, STRIP_MARKER if encoding else 0),
            (base + 148, 4, 1, len(strips)), (base + 149, 4, len(strips), len(strips[0])),
        ]
        first = ifd + 2 + 12 * len(tags) + 4
        out += struct.pack("<H", len(tags))
        for tag, typ, count, value in tags:
            out += struct.pack("<HHII", tag, typ, count, first if value is None else value)
        link = len(out)
        out += struct.pack("<I", 0)
        for s in strips:
            out += s
    with open(name, "wb") as f:
        f.write(out)
    print(start)


def main(argv):
    try:
        if argv[1] == "write":
            write(argv[2])
            return 0
        with open(argv[2], "rb") as f:
            data = f.read()
        if argv[1] == "check":
            start = int(argv[3]) if len(argv) > 3 else 0
            pages = directories(data, start)
            for i, entries in enumerate(pages):
                own_strips(data, entries)
            print("%d pages" % len(pages))
            return 0
        if argv[1] == "pixels":
            start = int(argv[5]) if len(argv) > 5 else 0
            entries = directories(data, start)[int(argv[3])]
            own = 40000 in entries or 65011 in entries
            pixels = own_strips(data, entries) if own else standard_strips(data, entries)
            with open(argv[4], "wb") as f:
                f.write(pixels or b"")
            return 0
    except Fault as e:
        print("fault: %s" % e, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
