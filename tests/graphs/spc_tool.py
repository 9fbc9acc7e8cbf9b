#!/usr/bin/env python3
"""An independent reader and writer of the spectrum files, standard library
only. Each command prints JSON (readers) or writes FILE (writers).

  spt-read FILE                pages of an SPT file: tags, headers, values, X, markers
  spt-write FILE CASE          an SPT file of CASE: type0, type1, type2, markers,
                               badmarker, twopages, badfirst, short, hugecount, badcounts
  txt-write FILE CASE          a text spectrum of CASE: ansi, wide, tabs, semicolons,
                               commas, late, longline
  txt-read FILE                keys and number lines of a text spectrum (cp1252, CR LF)
  msa-read FILE                an EMSA/MAS file by its published layout: keywords, points
  spc-read FILE                an SPC file by struct: header fields, Y values
  spc-header FILE FLAGS DATE   a 512-byte SPC header with those flag bits and date word
  xlsx-write FILE CASE         a workbook of CASE: spectra, formula, chart, odd, fourrows,
                               badnumber, bigcount, deep, xls
  xlsx-read FILE               the sheets of a workbook: names, cells by reference, active tab
"""
import json
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

SIG, KIND, LAYOUT = 574916863, 2, 555000
TYPE_SIZES = [0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8]
HDR = 1843


def ifds(data):
    if data[:4] != b"II*\0":
        raise SystemExit("not a little-endian TIFF")
    (off,) = struct.unpack_from("<I", data, 4)
    pages, seen = [], set()
    while off:
        if off in seen or off + 2 > len(data):
            raise SystemExit("bad directory chain")
        seen.add(off)
        (n,) = struct.unpack_from("<H", data, off)
        tags, last = {}, -1
        for i in range(n):
            tag, typ, count, value = struct.unpack_from("<HHII", data, off + 2 + 12 * i)
            if tag <= last or count == 0:
                raise SystemExit("entry order or count 0 at tag %d" % tag)
            last = tag
            size = count * TYPE_SIZES[typ]
            raw = struct.pack("<I", value)[:size] if size <= 4 else data[value:value + size]
            tags[tag] = (typ, count, raw)
        pages.append(tags)
        (off,) = struct.unpack_from("<I", data, off + 2 + 12 * n)
    return pages


def longs(entry):
    return list(struct.unpack("<%dI" % entry[1], entry[2]))


def short_str(b, off, k):
    n = min(b[off], k)
    return b[off + 1:off + 1 + n].decode("cp1252")


def spt_read(name):
    data = open(name, "rb").read()
    out = []
    for tags in ifds(data):
        page = {"tags": sorted(tags)}
        n = longs(tags[45001])[0]
        clbr = longs(tags[45003])[0] if 45003 in tags else 0
        page["n"], page["clbr"] = n, clbr
        page["name"] = tags[45027][2].rstrip(b"\0").decode("cp1252") if 45027 in tags else None
        pos = longs(tags[273])[0]
        hdrs = []
        for i in range(n):
            h = data[pos:pos + HDR]
            pos += HDR
            (length,) = struct.unpack_from("<i", h, 4)
            hdrs.append({"len": length, "unitx": short_str(h, 12, 30), "name": short_str(h, 258, 100),
                         "comment": short_str(h, 359, 150)})
        page["hdrs"] = hdrs
        ys, xs = [], []
        for hd in hdrs:
            ys.append(list(struct.unpack_from("<%df" % hd["len"], data, pos)))
            pos += 4 * hd["len"]
        if clbr == 1:
            for hd in hdrs:
                xs.append(list(struct.unpack_from("<%df" % hd["len"], data, pos)))
                pos += 4 * hd["len"]
        elif clbr == 2:
            xs.append(list(struct.unpack_from("<%df" % hdrs[0]["len"], data, pos)))
            pos += 4 * hdrs[0]["len"]
        page["y"], page["x"], page["end"] = ys, xs, pos
        marks = []
        if 45023 in tags:
            counts = longs(tags[45023])
            raw = tags[45024][2]
            at = 0
            for c in counts:
                m = []
                for k in range(c):
                    p, f = struct.unpack_from("<iI", raw, at)
                    m.append([p, f, raw[at + 8:at + 24].split(b"\0")[0].decode("cp1252")])
                    at += 56
                marks.append(m)
        page["markers"] = marks
        page["sig"] = [longs(tags[t])[0] if t in tags else None for t in (40000, 40001, 40055)]
        out.append(page)
    print(json.dumps({"pages": out, "size": len(data)}))


class Writer:
    """Pages of the own container, tags sorted, data after each IFD."""

    def __init__(self):
        self.data = bytearray(b"II*\0" + struct.pack("<I", 8))
        self.link = 4

    def page(self, tags, strips):
        # tags: {tag: (type, count, bytes)}; a count 0 is left out.
        tags = {t: v for t, v in tags.items() if v[1] > 0}
        start = len(self.data)
        struct.pack_into("<I", self.data, self.link, start)
        n = len(tags) + 1
        area = start + 2 + 12 * n + 4
        extra = bytearray()
        entries = []
        allt = dict(tags)
        allt[273] = (4, 1, b"\0\0\0\0")
        for t in sorted(allt):
            typ, count, raw = allt[t]
            if len(raw) > 4:
                entries.append((t, typ, count, area + len(extra)))
                extra += raw
            else:
                entries.append((t, typ, count, struct.unpack("<I", raw.ljust(4, b"\0"))[0]))
        first = area + len(extra)
        entries = [(t, ty, c, first if t == 273 else v) for t, ty, c, v in entries]
        self.data += struct.pack("<H", n)
        for e in entries:
            self.data += struct.pack("<HHII", *e)
        self.link = len(self.data)
        self.data += b"\0\0\0\0" + extra
        for s in strips:
            self.data += s


def hdr(length, name="", unitx=""):
    h = bytearray(HDR)
    struct.pack_into("<iiI", h, 0, 0, length, 0)
    for off, k, text in ((12, 30, unitx), (258, 100, name)):
        b = text.encode("cp1252")
        h[off] = len(b)
        h[off + 1:off + 1 + len(b)] = b
    return bytes(h)


def floats(v):
    return struct.pack("<%df" % len(v), *v)


def L(*v):
    return (4, len(v), struct.pack("<%dI" % len(v), *v))


def spt_tags(n, clbr, name=b"pkg", counts=None, marks=b""):
    t = {40000: L(SIG), 40001: L(KIND), 40055: L(LAYOUT), 45001: L(n), 45003: L(clbr),
         45027: (2, len(name) + 1, name + b"\0")}
    if counts:
        t[45023] = L(*counts)
        t[45024] = (7, len(marks), marks)
    return t


def marker(point, flag, text):
    return struct.pack("<iI", point, flag) + text.encode("cp1252").ljust(16, b"\0")[:16] + bytes(32)


def spt_write(name, case):
    w = Writer()
    y1, y2 = [1.5, 2.5, 3.5], [10.0, 20.0]
    if case == "type0":
        w.page(spt_tags(2, 0), [hdr(3, "a"), hdr(2, "b"), floats(y1), floats(y2)])
    elif case == "type1":
        w.page(spt_tags(2, 1), [hdr(3, "a", "eV"), hdr(2, "b"), floats(y1), floats(y2),
                                floats([0.5, 1.0, 1.5]), floats([7.0, 8.0])])
    elif case == "type2":
        w.page(spt_tags(2, 2), [hdr(3, "a"), hdr(3, "b"), b"", floats(y1), floats([4.0, 5.0, 6.0]),
                                floats([100.0, 200.0, 300.0])])
    elif case == "markers":
        marks = marker(2, 1, "peak") + marker(0, 4, "sixteen-chars-xx") + marker(1, 2, "")
        w.page(spt_tags(2, 1, counts=[1, 2], marks=marks),
               [hdr(3), hdr(2), floats(y1), floats(y2), floats([0, 1, 2]), floats([0, 1])])
    elif case == "badmarker":
        # A record past its spectrum's end.
        marks = marker(9, 1, "far") + marker(1, 1, "ok")
        w.page(spt_tags(1, 1, counts=[2], marks=marks), [hdr(3), floats(y1), floats([0, 1, 2])])
    elif case == "twopages":
        w.page(spt_tags(1, 1, b"first"), [hdr(3), floats(y1), floats([1, 2, 3])])
        w.page(spt_tags(2, 0, b"second"), [hdr(2), hdr(2), floats(y2), floats(y2)])
    elif case == "badfirst":
        # The first page's strips run past the file; the second page is whole.
        w.page(spt_tags(1, 1), [hdr(1000000), floats(y1)])
        w.page(spt_tags(1, 1, b"second"), [hdr(2), floats(y2), floats([5, 6])])
    elif case == "short":
        w.page(spt_tags(2, 1), [hdr(3), hdr(2), floats(y1), floats(y2), floats([0, 1, 2])])
    elif case == "hugecount":
        w.page(spt_tags(0x7FFFFFF0, 1), [hdr(3), floats(y1)])
    elif case == "badcounts":
        # Marker counts that promise more records than the tag holds.
        w.page(spt_tags(1, 1, counts=[3], marks=marker(0, 1, "")), [hdr(3), floats(y1), floats([0, 1, 2])])
    else:
        raise SystemExit("unknown case " + case)
    open(name, "wb").write(bytes(w.data))


def txt_write(name, case):
    head = ["Caption=x.txt", "Comment=a Comment; here", "NumberPoints=3", "UnitX=eV", "UnitY=counts"]
    rows = ["1.5  10", "2.5  20", "3.5  30"]
    enc = "cp1252"
    if case == "wide":
        enc = "utf-16-le"
    elif case == "tabs":
        rows = ["1.5\t10", "2.5\t20", "3.5\t30"]
    elif case == "semicolons":
        rows = ["1.5;10", "2.5;20", "3.5;30"]
    elif case == "commas":
        rows = ["1,5 10", "2,5 20", "3,5 30"]
    elif case == "late":
        # The count on line 21: not a key line any more.
        head = ["Caption=x.txt"] + ["remark %d" % i for i in range(19)] + ["NumberPoints=3"]
    elif case == "caption":
        # A name holding another key comes before that key's line.
        head = ["Caption=my Comment spectrum", "Comment=real", "NumberPoints=3", "UnitX=eV"]
    elif case == "longline":
        rows = ["1.5 10", "2.5 20 " + "9" * 300, "3.5 30"]
    elif case == "toomany":
        head[2] = "NumberPoints=2000000000"
    elif case == "notint":
        head[2] = "NumberPoints=3.5"
    text = "\r\n".join(head + ["COLUMNORDER=XY"] + rows + ["junk line", ""])
    data = text.encode(enc)
    if case == "wide":
        data = b"\xff\xfe" + data
    open(name, "wb").write(data)


def txt_read(name):
    data = open(name, "rb").read()
    text = data.decode("cp1252")
    lines = text.split("\r\n")
    if lines[-1] != "":
        raise SystemExit("last line not ended by CR LF")
    keys, rows = {}, []
    for line in lines[:-1]:
        if "\n" in line or "\r" in line:
            raise SystemExit("bare line end")
        if "=" in line:
            k, v = line.split("=", 1)
            keys[k] = v
        else:
            rows.append([float(w.replace(",", ".")) for w in line.split()])
    print(json.dumps({"keys": keys, "rows": rows, "order": list(keys)}))


def msa_read(name):
    data = open(name, "rb").read()
    lines = data.decode("cp1252").split("\r\n")
    keys, points, in_data = [], [], False
    for line in lines:
        if not line:
            continue
        if line.startswith("#"):
            # keyword, blanks to column 15, ": ", value
            kw, sep, val = line[:15], line[15:17], line[17:]
            if sep != ": ":
                raise SystemExit("bad separator in " + repr(line))
            keys.append([kw.rstrip(), val])
            in_data = kw.rstrip() == "#SPECTRUM"
        elif in_data:
            x, y = line.split(", ")
            points.append([float(x), float(y)])
    print(json.dumps({"keys": keys, "points": points, "raw": lines[:3]}))


def spc_read(name):
    data = open(name, "rb").read()
    (ftflgs, fversn, fexper, fexp, fnpts, ffirst, flast, fnsub, fxtype, fytype, fztype, fpost, fdate) = \
        struct.unpack_from("<BBBBiddiBBBBI", data, 0)
    cmnt = data[88:218].split(b"\0")[0].decode("cp1252")
    method = data[264:312].split(b"\0")[0].decode("cp1252")
    if fexp != 0x80 or ftflgs & 4:
        raise SystemExit("not float Y of one subfile")
    ys = list(struct.unpack_from("<%df" % fnpts, data, 544))
    print(json.dumps({"flags": ftflgs, "version": fversn, "npts": fnpts, "first": ffirst, "last": flast,
                      "nsub": fnsub, "xtype": fxtype, "ytype": fytype, "date": fdate, "comment": cmnt,
                      "method": method, "y": ys, "size": len(data), "sub": list(data[512:544]),
                      "zero218": data[217]}))


def spc_header(name, flags, date):
    h = bytearray(512)
    struct.pack_into("<BBBBiddiBBBBI", h, 0, int(flags), 0x4B, 1, 0x80, 3, 10.0, 30.0, 1, 3, 4, 0, 0, int(date))
    h[36:45] = b"res".ljust(9, b"\0")
    h[88:88 + 7] = b"comment"
    h[264:264 + 6] = b"method"
    open(name, "wb").write(bytes(h))


# ---- workbooks --------------------------------------------------------------

NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
REL_SHEET = NS_REL + "/worksheet"
REL_SHARED = NS_REL + "/sharedStrings"


def sheet_xml(rows):
    """rows: list of (r or None, [cell xml]); cells are written as given."""
    out = ['<worksheet xmlns="%s"><sheetData>' % NS_MAIN]
    for r, cells in rows:
        out.append('<row%s>' % ('' if r is None else ' r="%d"' % r) + "".join(cells) + "</row>")
    out.append("</sheetData></worksheet>")
    return "".join(out)


def num(ref, v):
    return '<c%s><v>%s</v></c>' % ('' if ref is None else ' r="%s"' % ref, v)


def shared(ref, k):
    return '<c%s t="s"><v>%d</v></c>' % ('' if ref is None else ' r="%s"' % ref, k)


def inline(ref, text):
    return '<c%s t="inlineStr"><is><t>%s</t></is></c>' % ('' if ref is None else ' r="%s"' % ref, text)


def workbook(name, sheets, strings, extra=None):
    """sheets: list of (sheet name, part name, xml); the first is listed first."""
    z = zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED)
    z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    z.writestr("_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
               'Target="xl/workbook.xml"/></Relationships>' % (NS_PKG, NS_REL))
    rels, listed = [], []
    for i, (sname, part, _) in enumerate(sheets):
        rels.append('<Relationship Id="rId%d" Type="%s" Target="worksheets/%s"/>' % (i + 1, REL_SHEET, part))
        listed.append('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (sname, i + 1, i + 1))
    rels.append('<Relationship Id="rIdS" Type="%s" Target="sharedStrings.xml"/>' % REL_SHARED)
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="%s">%s</Relationships>' % (NS_PKG, "".join(rels)))
    z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets></workbook>'
               % (NS_MAIN, NS_REL, "".join(listed)))
    z.writestr("xl/sharedStrings.xml", '<sst xmlns="%s">%s</sst>' % (NS_MAIN, "".join(
        "<si><r><t>%s</t></r><r><t>%s</t></r></si>" % (s[:1], s[1:]) for s in strings)))
    for _, part, xml in sheets:
        z.writestr("xl/worksheets/" + part, xml)
    for part, data in (extra or {}).items():
        z.writestr(part, data)
    z.close()


def spectra_rows(count_b="2", value_b="6", four=False, odd=False):
    """Two spectra: columns A-B (shared strings, "1,5", cells without r) and C-D."""
    rows = [
        (1, [shared("A1", 0), shared("C1", 0)]),
        (2, [shared("A2", 1), inline("C2", "second")]),
        (3, [num("A3", 3), num("C3", count_b)]),
        (4, [shared("A4", 2), inline("C4", "nm")]),
    ]
    if four:
        return rows
    rows.append((None, [shared(None, 3), shared("C5", 3)]))
    rows.append((6, [inline("A6", "1,5"), num(None, 10), num(None, 0), num(None, 5)]))
    rows.append((None, [num("A7", 2.5), num("B7", 20), num("C7", 1), num("D7", value_b)]))
    rows.append((8, [num("A8", 3.5), num("B8", 30)] + ([num("E8", 1)] if odd else [])))
    return rows


def xlsx_write(name, case):
    strings = ["probe", "first", "eV", "Counts"]
    if case == "xls":
        open(name, "wb").write(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(504))
        return
    other = ("Sheet1", "sheet1.xml", sheet_xml([(1, [inline("A1", "kept"), num("B1", 7)])]))
    extra = None
    if case == "spectra" or case == "chart":
        first = sheet_xml(spectra_rows())
        if case == "chart":
            extra = {"xl/charts/chart1.xml": "<chartSpace/>"}
    elif case == "formula":
        first = sheet_xml(spectra_rows()[:-1] + [(8, [num("A8", 3.5), '<c r="B8"><f>B7+10</f><v>30</v></c>'])])
    elif case == "odd":
        first = sheet_xml(spectra_rows(odd=True))
    elif case == "fourrows":
        first = sheet_xml(spectra_rows(four=True))
    elif case == "badnumber":
        first = sheet_xml(spectra_rows(value_b="abc"))
    elif case == "bigcount":
        first = sheet_xml(spectra_rows(count_b="1000"))
    elif case == "deep":
        first = '<worksheet xmlns="%s">' % NS_MAIN + "<x>" * 5000 + "</x>" * 5000 + "</worksheet>"
    else:
        raise SystemExit("unknown case " + case)
    workbook(name, [("Data", "data.xml", first), other], strings, extra)


def col_name(c):
    s = ""
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def xlsx_read(name):
    z = zipfile.ZipFile(name)
    bad = z.testzip()
    if bad is not None:
        raise SystemExit("bad entry " + bad)
    q = lambda t: "{%s}%s" % (NS_MAIN, t)
    wb = ET.fromstring(z.read("xl/workbook.xml"))
    rels = {r.get("Id"): r.get("Target") for r in ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))}
    strings = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).iter(q("si")):
            strings.append("".join(t.text or "" for t in si.iter(q("t"))))
    view = wb.find(q("bookViews"))
    active = int(view[0].get("activeTab", "0")) if view is not None and len(view) else 0
    sheets = []
    for sh in wb.iter(q("sheet")):
        target = rels[sh.get("{%s}id" % NS_REL)]
        target = target.lstrip("/") if target.startswith("/") else "xl/" + target
        cells = {}
        for c in ET.fromstring(z.read(target)).iter(q("c")):
            if c.find(q("f")) is not None:
                raise SystemExit("a formula in " + target)
            v = c.find(q("v"))
            t = c.get("t", "n")
            if t == "s":
                cells[c.get("r")] = strings[int(v.text)]
            elif t in ("str", "inlineStr"):
                cells[c.get("r")] = v.text if v is not None else "".join(x.text or "" for x in c.iter(q("t")))
            elif v is not None:
                cells[c.get("r")] = float(v.text)
        sheets.append({"name": sh.get("name"), "cells": cells})
    print(json.dumps({"sheets": sheets, "active": active}))


def main(argv):
    cmd = argv[1]
    if cmd == "spt-read":
        spt_read(argv[2])
    elif cmd == "spt-write":
        spt_write(argv[2], argv[3])
    elif cmd == "txt-write":
        txt_write(argv[2], argv[3])
    elif cmd == "txt-read":
        txt_read(argv[2])
    elif cmd == "msa-read":
        msa_read(argv[2])
    elif cmd == "spc-read":
        spc_read(argv[2])
    elif cmd == "spc-header":
        spc_header(argv[2], argv[3], argv[4])
    elif cmd == "xlsx-write":
        xlsx_write(argv[2], argv[3])
    elif cmd == "xlsx-read":
        xlsx_read(argv[2])
    else:
        raise SystemExit("unknown command " + cmd)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
