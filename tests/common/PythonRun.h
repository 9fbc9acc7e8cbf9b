#pragma once
// Python's standard library as the independent reader and writer of texts
// the program shares with other programs.
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace testutil {

// The system's interpreter first: it starts at once. Empty when none.
inline QString PythonExe()
{
    const QString System = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    return System.isEmpty() ? QStandardPaths::findExecutable("python3") : System;
}

// Runs Script with Args; its standard output.
inline QByteArray PythonRun(const QString &Script, const QStringList &Args = {}, const QByteArray &Input = {})
{
    QProcess P;
    P.start(PythonExe(), QStringList{"-c", Script} + Args);
    if (!Input.isEmpty())
        P.write(Input);
    P.closeWriteChannel();
    EXPECT_TRUE(P.waitForFinished(30000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    return P.readAllStandardOutput();
}

// Prints every cell of a workbook's sheet as "A1=value" and the fill of
// coloured cells as "A1#RRGGBB", read with zipfile and xml.etree. Arguments:
// the .xlsx file, then "last" for its last sheet (else the first).
inline const char *const PyWorkbookCells = R"(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
strings = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        strings.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
styles = ET.fromstring(z.read('xl/styles.xml'))
fills = [f.find('m:patternFill/m:fgColor', ns) for f in styles.findall('m:fills/m:fill', ns)]
xfs = styles.findall('m:cellXfs/m:xf', ns)
sheets = sorted((n for n in z.namelist() if n.startswith('xl/worksheets/sheet')),
                key=lambda n: int(''.join(c for c in n if c.isdigit())))
name = sheets[-1] if len(sys.argv) > 2 and sys.argv[2] == 'last' else 'xl/worksheets/sheet1.xml'
sheet = ET.fromstring(z.read(name))
for c in sheet.iter('{%s}c' % ns['m']):
    v = c.find('m:v', ns)
    if v is not None:
        print('%s=%s' % (c.get('r'), strings[int(v.text)] if c.get('t') == 's' else '%.15g' % float(v.text)))
    s = int(c.get('s', '0'))
    fill = fills[int(xfs[s].get('fillId', '0'))] if s < len(xfs) else None
    if fill is not None and fill.get('rgb'):
        print('%s#%s' % (c.get('r'), fill.get('rgb')[2:]))
)";

// Prints the workbook's sheet names ("sheets Sheet1 ..."), then every cell
// of its first sheet as "A1:t=value" with the cell's type (s text, n
// number) and, for a number, its number format when it has one of its own.
inline const char *const PyWorkbookTypes = R"(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
wb = ET.fromstring(z.read('xl/workbook.xml'))
print('sheets', ' '.join(s.get('name') for s in wb.findall('m:sheets/m:sheet', ns)))
strings = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        strings.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
styles = ET.fromstring(z.read('xl/styles.xml'))
fmts = {int(f.get('numFmtId')): f.get('formatCode') for f in styles.findall('m:numFmts/m:numFmt', ns)}
xfs = styles.findall('m:cellXfs/m:xf', ns)
for c in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter('{%s}c' % ns['m']):
    v = c.find('m:v', ns)
    if v is None:
        continue
    t = c.get('t', 'n')
    s = int(c.get('s', '0'))
    f = fmts.get(int(xfs[s].get('numFmtId', '0')), '') if s < len(xfs) else ''
    print('%s:%s=%s%s' % (c.get('r'), t, strings[int(v.text)] if t == 's' else '%.15g' % float(v.text),
                          ' ' + f if f and t == 'n' else ''))
)";

// Prints a tools file's signature, its tools' types and whether the records
// end where the file does.
inline const char *const PyToolsFileTypes = R"(
import struct, sys
d = open(sys.argv[1], 'rb').read()
n, = struct.unpack_from('<i', d, 0)
size, count = struct.unpack_from('<ii', d, 4 + n)
p = 12 + n
types = []
for _ in range(count):
    t, = struct.unpack_from('<i', d, p)
    npt, = struct.unpack_from('<i', d, p + 577)
    p += 645 + 8 * npt
    for _ in range(3):
        k, = struct.unpack_from('<i', d, p)
        p += 4 + 2 * k
    types.append(t)
print(d[4:4 + n].decode('ascii'), ' '.join(map(str, types)), p == len(d))
)";

// Writes a tools file of two polygons around a line.
inline const char *const PyToolsFileWriter = R"(
import struct, sys
def rec(t, pts):
    r = bytearray(645)
    struct.pack_into('<iiiiI', r, 0, t, 0, 0, 0, 0x0000FF)
    f = b'Arial'; r[308] = len(f); r[309:309 + len(f)] = f
    struct.pack_into('<i', r, 564, 12)
    struct.pack_into('<i', r, 577, len(pts))
    out = bytes(r) + b''.join(struct.pack('<ii', *q) for q in pts)
    return out + struct.pack('<iii', 0, 0, 0)
body = rec(4, [(10, 10), (40, 10), (40, 30)]) + rec(1, [(1, 2), (30, 20)]) + rec(4, [(5, 5), (9, 5), (9, 9), (5, 9)])
open(sys.argv[1], 'wb').write(struct.pack('<i', 10) + b'TOOLIMG003' + struct.pack('<ii', 4 + len(body), 3) + body)
)";

} // namespace testutil
