#!/usr/bin/env python3
"""A legacy own image record written with the standard library only.

legacy_tool.py FILE MODE [series] [colour]
  A Word record of 6 x 4 with both axes (with "colour" in colour mode 8,
  which still stores one Word per pixel), then by MODE:
    old    FileCode 333000, a 5 x 3 thumbnail of bytes 10 * k
    new    FileCode 500000, a stored 8 x 6 24-bit BMP (pixel (x, y) blue x,
           green y, red 200) and a stored enhanced metafile
    empty  as new, with an empty thumbnail prefix
    bad    as new, with a thumbnail that is no BMP
  then a tools stream of one Line and "END!"; with "series" the record twice
  and nothing after. Prints the metafile in hex.
"""
import struct, sys
path, mode = sys.argv[1], sys.argv[2]
series = 'series' in sys.argv[3:]
colour = 'colour' in sys.argv[3:]
w, h = 6, 4
flags = 0x10 | 0x100 | 0x400 | 0x800 | (0 if mode == 'old' else 0x10000)
code = 333000 if mode == 'old' else 500000
d = bytearray(2200)
struct.pack_into('<ii', d, 152, w, h)
if colour:
    struct.pack_into('<i', d, 500, 8)
out = struct.pack('<6i', code, 2 if series else 1, 0, 0, 0, flags) + bytes(d)
out += b''.join(struct.pack('<H', k) for k in range(w * h))
if mode == 'old':
    out += struct.pack('<ii', 5, 3) + bytes(10 * k for k in range(15))
out += b''.join(struct.pack('<f', k + 0.5) for k in range(w))
out += bytes(4 * (2048 - w)) if mode == 'old' else b''
out += b''.join(struct.pack('<f', -k) for k in range(h))
def bmp(bw, bh):
    row = (bw * 3 + 3) // 4 * 4
    px = b''
    for y in range(bh - 1, -1, -1):
        r = b''.join(bytes((x, y, 200)) for x in range(bw))
        px += r + bytes(row - len(r))
    info = struct.pack('<IiiHHIIiiII', 40, bw, bh, 1, 24, 0, len(px), 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', 14 + 40 + len(px), 0, 0, 54) + info + px
emf = b''
if mode != 'old':
    if mode == 'new':
        out += struct.pack('<HH', 8, 6) + bmp(8, 6)
    elif mode == 'empty':
        out += struct.pack('<HH', 0, 0)
    else:
        out += struct.pack('<HH', 8, 6) + b'XX' + bytes(60)
    eof = struct.pack('<IIIII', 14, 20, 0, 16, 20)
    head = struct.pack('<II4i4iIIIIHHIIIii ii', 1, 88, 0, 0, 99, 49, 0, 0, 2600, 1300, 0x464D4520,
                       0x10000, 88 + len(eof), 2, 1, 0, 0, 0, 0, 1024, 768, 320, 240)
    emf = head + eof
    out += struct.pack('<HH', 100, 50) + emf
if series:
    open(path, 'wb').write(out + out)
    print(emf.hex())
    sys.exit(0)
r = bytearray(645)
struct.pack_into('<i', r, 0, 1)
struct.pack_into('<i', r, 577, 3)
body = bytes(r) + struct.pack('<6i', 1, 1, 4, 4, 4, 4) + struct.pack('<3i', 0, 0, 0)
out += struct.pack('<i', 10) + b'TOOLIMG003' + struct.pack('<ii', 4 + len(body), 1) + body + b'END!'
open(path, 'wb').write(out)
print(emf.hex())
