#!/usr/bin/env python3
"""RAWVO files read and written with the standard library only.

read FILE             prints a JSON description: header, pixel bytes of
                      every image in hex, and the appended info block
write KIND FILE W H TYPE COUNT
                      KIND v1, v2 or bare; pixel byte k of image n is
                      (k * 7 + n * 31) & 0xFF
"""
import json
import struct
import sys

SIZES = {2: 1, 3: 2, 8: 4, 9: 8, 13: 3, 15: 6, 16: 12}


def read(path):
    data = open(path, 'rb').read()
    out = {}
    if data[:5] == b'RAWVO':
        out['sig'] = data[:8].decode('ascii')
        w, h, t = struct.unpack_from('<iii', data, 8)
        pos = 20
        count = 1
        if out['sig'] == 'RAWVO002':
            count, = struct.unpack_from('<i', data, 20)
            pos = 24
    else:
        out['sig'] = ''
        w, h, t = struct.unpack_from('<iii', data, 0)
        pos, count = 12, 1
    out.update(w=w, h=h, type=t, count=count)
    size = w * h * SIZES[t]
    out['images'] = [data[pos + n * size:pos + (n + 1) * size].hex() for n in range(count)]
    end = pos + count * size
    info = {'found': False}
    if len(data) >= 16 and data[-16:-8].lower() == b'pictora:':
        length, = struct.unpack_from('<q', data, len(data) - 8)
        start = len(data) - length
        info = {'found': True, 'length': length, 'start': start,
                'tiff': data[start:start + 4].hex(), 'after_pixels': start == end}
    out['info'] = info
    print(json.dumps(out))


def write(kind, path, w, h, t, count):
    head = b''
    if kind == 'v1':
        head = b'RAWVO001' + struct.pack('<iii', w, h, t)
    elif kind == 'v2':
        head = b'RAWVO002' + struct.pack('<iiii', w, h, t, count)
    else:
        head = struct.pack('<iii', w, h, t)
    size = w * h * SIZES[t]
    body = b''.join(bytes((k * 7 + n * 31) & 0xFF for k in range(size)) for n in range(count))
    open(path, 'wb').write(head + body)


if __name__ == '__main__':
    if sys.argv[1] == 'read':
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:8]))
