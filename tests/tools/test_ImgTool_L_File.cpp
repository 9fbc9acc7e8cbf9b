// Tools streams and tools files, with Python's struct module as the
// independent reader and writer of the format.
#include "tools/ImgTool_L.h"

#include "PythonRun.h"
#include "TestUtil.h"
#include "ToolFixture.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace {

using ToolsFile = ToolFixture;

// Reads a stream with the standard library: header and, per entry, type,
// point count, points and the three texts.
const char *kReader = R"(
import json, struct, sys
d = open(sys.argv[1], 'rb').read()
n, = struct.unpack_from('<i', d, 0)
sig = d[4:4 + n].decode('ascii')
size, count = struct.unpack_from('<ii', d, 4 + n)
p = 12 + n
out = {'sig': sig, 'size': size, 'count': count, 'end': len(d) - (8 + n), 'tools': []}
def text():
    global p
    k, = struct.unpack_from('<i', d, p)
    s = d[p + 4:p + 4 + 2 * k].decode('utf-16-le')
    p += 4 + 2 * k
    return s
for _ in range(count):
    r = d[p:p + 645]
    t, = struct.unpack_from('<i', r, 0)
    params = list(struct.unpack_from('<4d', r, 20))
    short = r[53:53 + r[52]].decode('cp1252')
    npt, = struct.unpack_from('<i', r, 577)
    taglen, widelen = struct.unpack_from('<ii', r, 601)
    p += 645
    pts = [list(struct.unpack_from('<ii', d, p + 8 * k)) for k in range(npt)]
    p += 8 * npt
    tag, txt, wide = text(), text(), text()
    out['tools'].append(dict(type=t, params=params, short=short, points=pts, tag=tag, txt=txt,
                             wide=wide, taglen=taglen, widelen=widelen))
print(json.dumps(out))
)";

// Writes a stream of the given signature: a Line (3 points, tag "ab"), a
// Polygon of 6 points and a Cursor; "TOOLIMG000" entries end after the tag.
const char *kWriter = R"(
import struct, sys
path, sig = sys.argv[1], sys.argv[2]
def rec(t, pts, tag, txt, wide, sub=0):
    r = bytearray(645)
    struct.pack_into('<iiiiI', r, 0, t, sub, 0, 0, 0x0000FF)
    struct.pack_into('<4d', r, 20, 1.5, 2.5, 0, 0)
    b = txt.encode('cp1252')[:255]
    r[52] = len(b); r[53:53 + len(b)] = b
    f = b'Arial'; r[308] = len(f); r[309:309 + len(f)] = f
    struct.pack_into('<i', r, 564, 12)
    struct.pack_into('<i', r, 577, len(pts))
    struct.pack_into('<iii', r, 601, len(tag), len(wide), 0)
    out = bytes(r) + b''.join(struct.pack('<ii', *q) for q in pts)
    def s(x): return struct.pack('<i', len(x)) + x.encode('utf-16-le')
    out += s(tag)
    if sig != 'TOOLIMG000':
        out += s(txt) + s(wide)
    return out
body = rec(1, [(1, 2), (30, 20), (30, 20)], 'ab', 'line', '')
body += rec(4, [(k, 2 * k) for k in range(6)], '', 'poly', 'six')
body += rec(0, [(5, 6)], '', '', '')
head = struct.pack('<i', 10) + sig.encode('ascii')
open(path, 'wb').write(head + struct.pack('<ii', 4 + len(body), 3) + body)
)";

// Gives the tests a temporary folder and helpers that carry tools through a stream, either back
// into an image or into the Python reader. Streams are mostly kept in memory; a file is needed
// where Python or the records reader takes a path.
class ToolsFileTest : public ToolsFile {
protected:
    void SetUp() override
    {
        ToolsFile::SetUp();
        // File names are joined on directly, so the folder keeps its closing slash.
        Dir = testutil::MakeTempFolder("toolsfile") + "/";
    }
    QString Dir;

    // Without points the tool keeps those Create gave it. It is made visible because the writer
    // passes over hidden tools.
    int32_t MakeTool(int32_t I, int32_t Type, std::vector<TDoublePoint> Points = {})
    {
        const int32_t T = Create(I, Type);
        EXPECT_GE(T, 0) << Type;
        if (!Points.empty())
            Tool(I, T).DblCoord = std::move(Points);
        Tool(I, T).Visible = -1;
        return T;
    }
    // Hands back the bytes, so the writer's own result and count go out through references. The
    // result can be false for a complete stream, which is why it is not checked here. An empty
    // type list means no restriction.
    QByteArray WriteAll(int32_t I, std::span<const int32_t> Types, int32_t &Written, bool &Result)
    {
        QBuffer B;
        B.open(QIODevice::ReadWrite);
        Result = ImgToolWriteFile(&Buff, I, Types, B, Written);
        return B.data();
    }
    // The tools of Src's first image written as a stream and read in place of
    // the tools of a new 40 x 30 image; that image's index.
    int32_t ThroughStream(tImgBuff &Src)
    {
        QBuffer B;
        B.open(QIODevice::ReadWrite);
        int32_t N = 0;
        EXPECT_TRUE(ImgToolWriteFile(&Src, 0, {}, B, N));
        // The reader starts at the device's position, which writing left at the end.
        B.seek(0);
        const int32_t I = AddImage(40, 30);
        EXPECT_TRUE(ImgToolReadFile(&Buff, I, {}, false, B));
        return I;
    }
    // Reuses one file name, and opening for writing empties it, so a shorter stream leaves no rest
    // of a longer one. The file is closed before Python runs so that its contents are complete.
    QJsonObject ReadByPython(const QByteArray &Stream)
    {
        const QString Path = Dir + "s.tls";
        QFile F(Path);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Stream);
        F.close();
        return QJsonDocument::fromJson(testutil::PythonRun(kReader, {Path})).object();
    }
};

// ---------------------------------------------------------------------------
// Writing, read back by Python and by the program

TEST_F(ToolsFileTest, ToolsOfSeveralKindsGoThroughPythonAndComeBack)
{
    const int32_t I = AddImage(40, 30);
    MakeTool(I, ttLine, {{10.4, 7.6}, {10.5, 11.5}, {20, 20}});
    const int32_t Rect = MakeTool(I, ttRectangle, {{1, 1}, {9, 9}, {0, 0}, {0, 0}});
    MakeTool(I, ttPolygon, {{0, 0}, {5, 0}, {5, 5}, {3, 7}, {1, 6}, {0, 5}, {-2, 2}});
    const int32_t Mk = MakeTool(I, ttMarker);
    // The record's own text field has a one-byte length and is cut to 255 characters. The full 300
    // must survive in the text that follows the points.
    Tool(I, Mk).TxtParam = QString(300, QChar(0xE9)); // longer than the record's 255
    Tool(I, Mk).WideParam = "short";
    Tool(I, Mk).Tag = "tag";
    const int32_t Circ = MakeTool(I, ttCircle);
    Tool(I, Circ).Params[0] = 7.25;
    const int32_t Hidden = Create(I, ttEllipse); // not visible: not written
    ASSERT_GE(Hidden, 0);

    int32_t Written = 0;
    bool Result = false;
    const QByteArray Stream = WriteAll(I, {}, Written, Result);
    EXPECT_TRUE(Result);
    // Line, Rectangle, Polygon, Marker and Circle.
    EXPECT_EQ(Written, 5);

    const QJsonObject Py = ReadByPython(Stream);
    EXPECT_EQ(Py["sig"].toString(), "TOOLIMG003");
    EXPECT_EQ(Py["count"].toInt(), 5);
    // The size field counts what follows it, the tool count included. Python works out the same
    // number from the file's length less the signature and the size field itself.
    EXPECT_EQ(Py["size"].toInt(), Py["end"].toInt());
    const QJsonArray Tools = Py["tools"].toArray();
    ASSERT_EQ(Tools.size(), 5);
    // Whole pixels, halves to even.
    EXPECT_EQ(Tools[0]["points"].toArray()[0].toArray(), (QJsonArray{10, 8}));
    // 10.5 goes down to 10 and 11.5 up to 12, the even neighbour in both cases.
    EXPECT_EQ(Tools[0]["points"].toArray()[1].toArray(), (QJsonArray{10, 12}));
    EXPECT_EQ(Tools[2]["points"].toArray().size(), 7);
    EXPECT_EQ(Tools[3]["short"].toString().size(), 255);
    EXPECT_EQ(Tools[3]["txt"].toString(), QString(300, QChar(0xE9)));
    EXPECT_EQ(Tools[3]["wide"].toString(), "short");
    EXPECT_EQ(Tools[3]["tag"].toString(), "tag");
    EXPECT_EQ(Tools[3]["widelen"].toInt(), 5);
    EXPECT_EQ(Tools[4]["params"].toArray()[0].toDouble(), 7.25);

    // Into another image, replacing its tools.
    const int32_t J = AddImage(40, 30);
    // Seven tools are put in place, two more than the stream holds, so replacing also has to
    // shorten the list.
    Create(J, ttCursor);
    Create(J, ttLine);
    Create(J, ttLine);
    Create(J, ttLine);
    Create(J, ttLine);
    Create(J, ttLine);
    Create(J, ttLine);
    QBuffer B;
    // The extra bytes show that the reader stops exactly behind the last entry and leaves the
    // device there for whatever follows.
    B.setData(Stream + "after");
    B.open(QIODevice::ReadOnly);
    ASSERT_TRUE(ImgToolReadFile(&Buff, J, {}, false, B));
    EXPECT_EQ(B.read(5), QByteArray("after"));
    ASSERT_EQ(List(J).size(), 5u);
    EXPECT_EQ(Tool(J, 0).DblCoord, (TDynDoublePointArr{{10, 8}, {10, 12}, {20, 20}}));
    EXPECT_EQ(Tool(J, 1).DblCoord.size(), 4u); // a Rectangle keeps its 4 points
    EXPECT_EQ(Tool(J, 2).DblCoord.size(), 7u);
    EXPECT_EQ(Tool(J, 3).TxtParam, QString(300, QChar(0xE9)));
    EXPECT_EQ(Tool(J, 3).WideParam, "short");
    EXPECT_EQ(Tool(J, 3).Tag, "tag");
    EXPECT_EQ(Tool(J, 3).FontStyle, Tool(I, Mk).FontStyle);
    EXPECT_EQ(Tool(J, 3).Color, Tool(I, Mk).Color);
    // The point count is settled by the type when reading, not by the number of points the tool
    // had.
    EXPECT_EQ(Tool(J, 4).DblCoord.size(), 2u); // a Circle keeps centre and edge
    EXPECT_EQ(Tool(J, 4).Params[0], 7.25);
    EXPECT_EQ(Tool(J, 1).Params, Tool(I, Rect).Params);
    // New ids, editable, visible only for the current type (Cursor).
    std::set<uint32_t> Ids;
    // Ids gathered in a set must still number five, so no two tools share one.
    for (const TToolImgPtr &T : List(J)) {
        Ids.insert(T->ToolUID);
        EXPECT_EQ(T->Visible, 0);
        EXPECT_EQ(T->Enable, 1);
    }
    EXPECT_EQ(Ids.size(), 5u);
}

// Every field of a tool but its id, as text: two tools compare equal when
// their descriptions do.
QString DescribeTool(const TToolImg &T)
{
    QStringList D;
    // Turns a field into one "name=value" line, so a failed comparison names the field that
    // differs. A new field of TToolImg has to be added here by hand, or the comparisons will pass
    // over it.
    const auto Add = [&](const char *Name, const auto &V) { D << QStringLiteral("%1=%2").arg(Name).arg(V); };
    const auto Pts = [](const TDynDoublePointArr &P) {
        QStringList L;
        for (const TDoublePoint &Q : P)
            L << QStringLiteral("%1,%2").arg(Q.X).arg(Q.Y);
        return L.join(' ');
    };
    Add("Type", T.TypeTool), Add("Sub", T.SubType), Add("Flags", T.FlagsTool), Add("Pts", Pts(T.DblCoord));
    Add("Act", T.iActPoint), Add("Color", T.Color), Add("Bkg", T.BkgColor), Add("BkgVis", T.BkgColorVisible);
    for (double P : T.Params)
        Add("Param", P);
    Add("Txt", T.TxtParam), Add("Wide", T.WideParam), Add("Leg", T.TxtLegend), Add("Font", T.FontName);
    Add("LegLen", T.TxtLegLen), Add("LegArea", T.TxtLegArea), Add("LegSum", T.TxtLegSum), Add("Tag", T.Tag);
    Add("Spc", T.SpcTag), Add("FontSize", T.FontSize), Add("FontStyle", T.FontStyle);
    Add("FontColor", T.FontColor), Add("Rot", T.RotAngle), Add("Group", T.GroupIndex), Add("Select", T.Select);
    Add("Active", T.Active), Add("Visible", T.Visible), Add("Hit", T.Hitplace), Add("Enable", T.Enable);
    Add("CanLen", T.bCanResizeLength), Add("CanWidth", T.bCanResizeWidth), Add("CanMove", T.bCanMove);
    Add("CanRotate", T.bCanRotate), Add("OldParam", T.OldParam1), Add("Old1", Pts({T.OldPoint1}));
    Add("Old2", Pts({T.OldPoint2})), Add("Creating", T.IsCreating);
    // Pointers are reduced to null or not null: two equal tools own separate storage, so their
    // addresses would differ.
    const tBufPxl &B = T.BufPxl;
    Add("Canvas", B.bpCanvas != nullptr), Add("Pxl", qsizetype(B.PxlArr.size())), Add("NumPxl", B.NumPxl);
    Add("Paint", B.PaintPxl), Add("Save", B.SavePxl), Add("Burn", B.BurnPxl), Add("hBurn", B.hBurnImg);
    Add("Min", B.MinVal), Add("Max", B.MaxVal), Add("Keep", B.Keep != nullptr);
    for (double C : T.LineCoeffA)
        Add("A", C);
    for (double C : T.LineCoeffB)
        Add("B", C);
    Add("TxtW", T.szTxt.W), Add("TxtH", T.szTxt.H);
    for (uint8_t F : T.FixParamPnt)
        Add("FixPnt", F);
    // Folds a pair into one number; the {1, 2} that DirtyTool sets gives 1 + 2 * 2 = 5, a cleared
    // pair gives 0.
    Add("FixInt", T.FixParamInt[0] + 2 * T.FixParamInt[1]), Add("FixDbl", T.FixParamDbl[0] + 2 * T.FixParamDbl[1]);
    Add("Show", T.nShowMode), Add("PntrVis", T.MarkerParams.bPntrVis), Add("PntrWidth", T.MarkerParams.nPntrWidth);
    Add("From", T.pImgBuffFrom != nullptr), Add("FromImage", T.nImageFrom), Add("Segs", T.NumSegments);
    Add("SegsChanged", T.bSegmentsChanged), Add("Palette", T.nSegmentsPalette);
    Add("UsePalette", T.bUseSegmentsPalette), Add("Nodes", T.ColorPoints != nullptr);
    return D.join('\n');
}

// Sets every field a stream does not carry, as editing and drawing leave them.
void DirtyTool(TToolImg &T, tImgBuff &From)
{
    T.TypeTool = ttPolygon;
    // Fifty points are more than the stream brings for one tool, so points left behind would show
    // in the count.
    T.DblCoord.assign(50, {3, 4});
    T.TxtParam = "old text", T.WideParam = QString(40, 'w'), T.Tag = QString(30, 't'), T.FontName = "Courier";
    T.TxtLegend = "leg", T.TxtLegLen = "len", T.TxtLegArea = "area", T.TxtLegSum = "sum", T.SpcTag = "spc";
    T.ToolUID = 77, T.Hitplace = 3, T.Visible = -1, T.IsCreating = true, T.OldParam1 = 2;
    // The values differ from those of a fresh record, otherwise a field that was not reset would
    // go unnoticed.
    T.OldPoint1 = {1, 2}, T.OldPoint2 = {3, 4};
    T.BufPxl.PxlArr.resize(30), T.BufPxl.NumPxl = 30, T.BufPxl.SavePxl = -1, T.BufPxl.hBurnImg = 4;
    T.BufPxl.MinVal = 1, T.BufPxl.MaxVal = 9;
    T.LineCoeffA = {1, 2}, T.LineCoeffB = {3, 4}, T.szTxt = {5, 6}, T.FixParamPnt[3] = 1;
    T.FixParamInt = {1, 2}, T.FixParamDbl = {3, 4}, T.nShowMode = 2, T.pImgBuffFrom = &From, T.nImageFrom = 2;
    T.NumSegments = 7, T.bSegmentsChanged = true, T.nSegmentsPalette = 3, T.bUseSegmentsPalette = true;
    T.ColorPoints = std::make_shared<tColorPointArr>();
}

TEST_F(ToolsFileTest, ReplacingLeavesNothingOfTheToolsItReplaced)
{
    const int32_t I = AddImage(40, 30);
    MakeTool(I, ttLine, {{1, 2}, {30, 20}, {30, 20}});
    const int32_t Poly = MakeTool(I, ttPolygon, {{0, 0}, {5, 0}, {5, 5}, {3, 7}});
    Tool(I, Poly).Tag = "p";
    Tool(I, Poly).WideParam = "wide";
    MakeTool(I, ttMarker);
    Tool(I, 2).TxtParam = "label";
    int32_t Written = 0;
    bool Result = false;
    const QByteArray Stream = WriteAll(I, {}, Written, Result);
    ASSERT_TRUE(Result);
    // Opens a new buffer on the same bytes for each call, so reading starts at the beginning every
    // time.
    const auto Read = [&](int32_t J) {
        QBuffer B;
        B.setData(Stream);
        B.open(QIODevice::ReadOnly);
        EXPECT_TRUE(ImgToolReadFile(&Buff, J, {}, false, B));
    };
    // An image without tools has nothing old to leave behind, so what is read into it serves as
    // the reference for the other reads.
    const int32_t Empty = AddImage(40, 30);
    Read(Empty);
    ASSERT_EQ(List(Empty).size(), 3u);
    // Fewer, as many and more tools than the stream holds, some entries empty.
    for (const size_t Had : {1u, 3u, 5u}) {
        SCOPED_TRACE(Had);
        const int32_t J = AddImage(40, 30);
        for (size_t K = 0; K < Had; ++K) {
            TToolImgPtr &E = List(J).emplace_back();
            if (K == 1)
                continue; // an entry without a record
            E = TToolImgPtr(std::make_unique<TToolImg>());
            DirtyTool(*E, Buff);
        }
        Read(J);
        ASSERT_EQ(List(J).size(), 3u);
        // The description leaves out the id, the one field that has to differ.
        for (size_t K = 0; K < 3; ++K)
            EXPECT_EQ(DescribeTool(*List(J)[K]), DescribeTool(*List(Empty)[K])) << K;
    }
    // A type list leaves a free slot where the Polygon was, with nothing old in it.
    const int32_t J = AddImage(40, 30);
    for (size_t K = 0; K < 3; ++K) {
        DirtyTool(*List(J).emplace_back(std::make_unique<TToolImg>()), Buff);
    }
    QBuffer B;
    B.setData(Stream);
    B.open(QIODevice::ReadOnly);
    // With a type list, replacing keeps the positions: the stream's second entry is the Polygon,
    // so slot 1 becomes free and the Marker stays at slot 2.
    const int32_t Types[] = {ttLine, ttMarker};
    ASSERT_TRUE(ImgToolReadFile(&Buff, J, Types, false, B));
    ASSERT_EQ(List(J).size(), 3u);
    TToolImg FreeSlot;
    ToolRecInit(FreeSlot);
    // A free slot is an initialised record with this type, so what DirtyTool left there must be
    // gone.
    FreeSlot.TypeTool = ToolTypeFree;
    EXPECT_EQ(DescribeTool(Tool(J, 0)), DescribeTool(Tool(Empty, 0)));
    EXPECT_EQ(DescribeTool(Tool(J, 1)), DescribeTool(FreeSlot));
    EXPECT_EQ(DescribeTool(Tool(J, 2)), DescribeTool(Tool(Empty, 2)));

    // A tool made fresh owns no storage of points.
    TToolImg T;
    DirtyTool(T, Buff);
    ToolRecInit(T);
    TToolImg Fresh;
    ToolRecInit(Fresh);
    EXPECT_EQ(DescribeTool(T), DescribeTool(Fresh));
    // Capacity is checked and not size, because clearing a vector would keep its allocation.
    EXPECT_EQ(T.DblCoord.capacity(), 0u);
    EXPECT_EQ(T.BufPxl.PxlArr.capacity(), 0u);
}

TEST_F(ToolsFileTest, SizeFieldOfOneCursorAndWhatTypeListsAndEmptyImagesWrite)
{
    const int32_t I = AddImage(40, 30);
    int32_t Written = -1;
    bool Result = true;
    // With nothing to write not even a header is produced, so the caller gets an empty device and
    // false.
    EXPECT_TRUE(WriteAll(I, {}, Written, Result).isEmpty()); // no visible tool: nothing
    EXPECT_FALSE(Result);

    MakeTool(I, ttCursor);
    QByteArray S = WriteAll(I, {}, Written, Result);
    // Offset 14 is the size field, behind the signature's length (4) and its 10 characters. It
    // covers the tool count (4), the record (645), one point (8) and three empty texts of a 4-byte
    // length each (12), together 669.
    EXPECT_EQ(qFromLittleEndian<int32_t>(S.constData() + 14), 4 + 645 + 8 + 12);
    EXPECT_EQ(S.size(), 18 + 669);

    // Only Polygons while a Line and the Cursor are visible: complete but false.
    MakeTool(I, ttLine);
    MakeTool(I, ttPolygon, {{0, 0}, {4, 0}, {4, 4}});
    MakeTool(I, ttPolygon, {{1, 1}, {5, 1}, {5, 5}});
    const int32_t Polygons[] = {ttPolygon};
    S = WriteAll(I, Polygons, Written, Result);
    EXPECT_FALSE(Result);
    EXPECT_EQ(Written, 2);
    const QJsonObject Py = ReadByPython(S);
    EXPECT_EQ(Py["count"].toInt(), 2);
    // The size must match the two tools really written, not the four that are visible.
    EXPECT_EQ(Py["size"].toInt(), Py["end"].toInt());

    QBuffer B;
    B.open(QIODevice::ReadWrite);
    // The refused call must not leave bytes in the buffer, since the Python reader below starts at
    // its first byte.
    EXPECT_FALSE(ImgToolWriteOne(&Buff, I, -1, B));
    // Index 2 is the first Polygon, after the Cursor and the Line.
    EXPECT_TRUE(ImgToolWriteOne(&Buff, I, 2, B));
    const QJsonArray One = ReadByPython(B.data())["tools"].toArray();
    ASSERT_EQ(One.size(), 1);
    EXPECT_EQ(One[0].toObject()["type"].toInt(), ttPolygon);
}

// ---------------------------------------------------------------------------
// Reading streams Python wrote

TEST_F(ToolsFileTest, StreamsOfEverySignatureThatPythonWroteAreRead)
{
    for (const char *Sig : {"TOOLIMG000", "TOOLIMG002", "TOOLIMG003"}) {
        SCOPED_TRACE(Sig);
        // Starts from no images, so nothing read under one signature is left for the next.
        Buff.ImgArr.clear();
        const QString Path = Dir + Sig;
        testutil::PythonRun(kWriter, {Path, Sig});
        const int32_t I = AddImage(40, 30);
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        ASSERT_TRUE(ImgToolReadFile(&Buff, I, {}, false, F));
        // The entries of "TOOLIMG000" are shorter, as they stop after the tag. Reaching the end
        // exactly shows that the reader followed the layout belonging to the signature.
        EXPECT_TRUE(F.atEnd());
        ASSERT_EQ(List(I).size(), 3u);
        EXPECT_EQ(Tool(I, 0).TypeTool, ttLine);
        EXPECT_EQ(Tool(I, 0).Tag, "ab");
        EXPECT_EQ(Tool(I, 0).Color, 0x0000FFu);
        EXPECT_EQ(Tool(I, 0).FontName, "Arial");
        EXPECT_EQ(Tool(I, 0).DblCoord[1], TDoublePoint(30, 20));
        EXPECT_EQ(Tool(I, 1).DblCoord.size(), 6u);
        EXPECT_EQ(Tool(I, 1).TxtParam, "poly"); // from the record in "TOOLIMG000"
        // The oldest layout carries no wide text, so the field comes out empty.
        EXPECT_EQ(Tool(I, 1).WideParam, QString(Sig == QString("TOOLIMG000") ? "" : "six"));
        EXPECT_EQ(Tool(I, 2).TypeTool, ttCursor);
        EXPECT_EQ(Tool(I, 2).Visible, -1); // the current type is Cursor
    }
}

TEST_F(ToolsFileTest, AddingSkipsRefusedAndUnlistedToolsAndReadsTheRest)
{
    const QString Path = Dir + "a.tls";
    testutil::PythonRun(kWriter, {Path, "TOOLIMG003"});
    const int32_t I = AddImage(40, 30);
    Create(I, ttCursor, 0); // the file's Cursor is refused
    const uint32_t FirstId = Tool(I, 0).ToolUID;
    QFile F(Path);
    // Opened once and read twice, so the second read has to go back to the start.
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    // The Cursor is the last entry: refused, it is not taken, so the last
    // tool taken (the Polygon) decides.
    ASSERT_TRUE(ImgToolReadFile(&Buff, I, {}, true, F));
    // The Cursor that was there plus the file's Line and Polygon. Adding leaves the existing tool
    // in place, which its unchanged id confirms.
    ASSERT_EQ(List(I).size(), 3u);
    EXPECT_EQ(Tool(I, 0).ToolUID, FirstId);
    EXPECT_EQ(Tool(I, 1).TypeTool, ttLine);
    EXPECT_EQ(Tool(I, 2).TypeTool, ttPolygon);
    // Ids are handed out in the order of the file.
    EXPECT_GT(Tool(I, 2).ToolUID, Tool(I, 1).ToolUID);

    // Only Polygons: the Line is passed over whole, the Polygon follows.
    ASSERT_TRUE(F.seek(0));
    const int32_t Polygons[] = {ttPolygon};
    ASSERT_TRUE(ImgToolReadFile(&Buff, I, Polygons, true, F));
    // An unlisted type takes no slot when adding, unlike replacing, which leaves a free one. The
    // list grows by the Polygon alone.
    ASSERT_EQ(List(I).size(), 4u);
    EXPECT_EQ(Tool(I, 3).DblCoord.size(), 6u);
    EXPECT_EQ(Tool(I, 3).WideParam, "six");
}

// ---------------------------------------------------------------------------
// A hand-made stream: every field of the record at its offset

void PutI32(QByteArray &B, qsizetype At, int32_t V) { qToLittleEndian<int32_t>(V, B.data() + At); }
// Overwrites eight bytes in place, so the array must already reach past At + 7.
void PutF64(QByteArray &B, qsizetype At, double V) { qToLittleEndian<double>(V, B.data() + At); }
// Writes a length byte and then the characters. Replacing as many bytes as are put in keeps the
// record at 645 bytes and the later offsets valid. The length byte limits the text to 255.
void PutShort(QByteArray &B, qsizetype At, const QByteArray &S)
{
    B[At] = char(S.size());
    B.replace(At + 1, S.size(), S);
}
// Goes through a small buffer so that the bytes are little-endian whatever the machine's own
// order.
void AppendI32(QByteArray &B, int32_t V)
{
    char Buf[4];
    qToLittleEndian<int32_t>(V, Buf);
    B.append(Buf, 4);
}
// The length counts UTF-16 units, not bytes: "T1" is stored as 2 followed by four bytes.
void AppendText(QByteArray &B, const QString &S)
{
    AppendI32(B, int32_t(S.size()));
    for (QChar C : S) {
        char Buf[2];
        qToLittleEndian<uint16_t>(C.unicode(), Buf);
        B.append(Buf, 2);
    }
}

// One Marker with a distinct value in every field the stream keeps, its
// three points and the texts Tag "T1", TxtParam "Abc" e-acute, WideParam omega.
QByteArray HandMadeMarkerStream()
{
    // Bytes not set below stay 0. They matter, because the stream is later compared byte for byte
    // with what the program writes.
    QByteArray R(645, '\0');
    PutI32(R, 0, ttMarker);
    PutI32(R, 4, 2);
    PutI32(R, 8, 0x0103);
    PutI32(R, 12, 1);
    PutI32(R, 16, 0x00112233);
    PutF64(R, 20, 1.5);
    PutF64(R, 28, -2.25);
    PutF64(R, 36, 3e6);
    PutF64(R, 44, 0.125);
    // The record holds the text in a one-byte encoding, where e-acute is E9. The same text follows
    // later as UTF-16, and the two must agree for the writer to reproduce both.
    PutShort(R, 52, "Abc\xE9");
    PutShort(R, 308, "Arial");
    PutI32(R, 564, 12);
    R[568] = 0x05;
    PutI32(R, 569, -1);
    PutI32(R, 573, 1);
    PutI32(R, 577, 3);
    PutI32(R, 581, 0x00ABCDEF);
    PutI32(R, 585, 0x00010203);
    PutF64(R, 589, 0.75);
    PutI32(R, 597, 3);
    // Must equal the length of the tag appended below; the reader drops a tag whose length
    // disagrees.
    PutI32(R, 601, 2); // Tag
    PutI32(R, 605, 1); // WideParam
    // Byte 615 is left 0 between these flags and the width at 616. It comes back as the false in
    // MarkerParams.
    R[613] = 1;
    R[614] = 1;
    PutI32(R, 616, 4);
    R[620] = 1;
    R[621] = 1;
    // Three x, y pairs, matching the point count of 3 stored at offset 577. One coordinate is
    // negative to show that the sign survives.
    for (int32_t V : {10, 12, 3, -2, 0, 7})
        AppendI32(R, V);
    AppendText(R, "T1");
    AppendText(R, QString::fromUtf8("Abc\xC3\xA9"));
    AppendText(R, QString(QChar(0x03A9)));
    QByteArray S;
    AppendI32(S, 10);
    S.append("TOOLIMG003");
    // Taken after the points and texts were appended. They bring the entry to 645 + 24 + 8 + 12 +
    // 6 = 695 bytes, and with the 4 of the count the field holds 699.
    AppendI32(S, int32_t(4 + R.size()));
    AppendI32(S, 1);
    return S + R;
}

TEST_F(ToolsFileTest, HandMadeStreamIsReadFieldByFieldAndWrittenBackByteForByte)
{
    const QByteArray Stream = HandMadeMarkerStream();
    const int32_t I = AddImage(40, 30);
    // Makes the Marker the current type, so it is visible after reading. Hidden, it would not be
    // written again below.
    Opr(I).CurrTypeTool = ttMarker;
    QBuffer B;
    B.setData(Stream);
    B.open(QIODevice::ReadOnly);
    ASSERT_TRUE(ImgToolReadFile(&Buff, I, {}, false, B));
    ASSERT_EQ(List(I).size(), 1u);
    const TToolImg &T = Tool(I, 0);
    EXPECT_EQ(T.SubType, 2);
    EXPECT_EQ(T.FlagsTool, 0x0103);
    EXPECT_EQ(T.iActPoint, 1);
    EXPECT_EQ(T.Color, 0x00112233u);
    EXPECT_EQ(T.Params, (std::array<double, 4>{1.5, -2.25, 3e6, 0.125}));
    EXPECT_EQ(T.FontName, "Arial");
    EXPECT_EQ(T.FontSize, 12);
    EXPECT_EQ(T.FontStyle, 0x05);
    EXPECT_EQ(T.Select, -1);
    EXPECT_EQ(T.Active, 1);
    EXPECT_EQ(T.FontColor, 0x00ABCDEFu);
    EXPECT_EQ(T.BkgColor, 0x00010203u);
    EXPECT_EQ(T.RotAngle, 0.75);
    EXPECT_EQ(T.GroupIndex, 3);
    EXPECT_TRUE(T.BkgColorVisible);
    EXPECT_EQ(T.MarkerParams, (TMarkerToolParams{true, false, 4, true, true}));
    EXPECT_EQ(T.DblCoord, (TDynDoublePointArr{{10, 12}, {3, -2}, {0, 7}}));
    EXPECT_EQ(T.Tag, "T1");
    EXPECT_EQ(T.TxtParam, QString::fromUtf8("Abc\xC3\xA9"));
    EXPECT_EQ(T.WideParam, QString(QChar(0x03A9)));
    EXPECT_EQ(T.Visible, -1); // the image's current type
    EXPECT_NE(T.bCanRotate, 0);

    QBuffer Out;
    Out.open(QIODevice::ReadWrite);
    int32_t N = 0;
    ASSERT_TRUE(ImgToolWriteFile(&Buff, I, {}, Out, N));
    // Covers the fields not checked one by one above, as well as the header.
    EXPECT_EQ(Out.data(), Stream);
}

TEST_F(ToolsFileTest, EveryTypeReadsBackWithItsOwnPointCount)
{
    // Each type written with four points.
    const std::vector<std::pair<int32_t, size_t>> Want = {
        {ttCursor, 1},    {ttLine, 3},     {ttRectangle, 4}, {ttStripe, 1},     {ttPolygon, 4},
        {ttMarker, 3},    {ttDblCircle, 3}, {ttBlob, 2},     {ttMetric, 5},     {ttLineStripe, 3},
        {ttCircle, 2},    {ttSector, 3},   {ttEllipse, 3},   {ttPolyline, 4},   {ttGrid, 3},
        {ttAnalyzeParticles, 4}, {ttColorGrid, 2}, {ttLegend, 2}, {ttWaterMark, 2}};
    // The tools are put into the list directly. Create would give each type its own points, and
    // the case needs four for all of them.
    tImgBuff Src;
    tToolImgArr &L = Src.ImgArr.emplace_back().OprHdrImg.ToolImgArr;
    for (const auto &[Type, _] : Want) {
        TToolImg T;
        ToolRecInit(T);
        T.TypeTool = Type;
        T.DblCoord = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
        T.Visible = -1;
        // A Color Grid takes its number of steps from Params[0] when read, so the value has to be
        // one it can lay out.
        T.Params[0] = 2;
        L.emplace_back(T);
    }
    const int32_t I = ThroughStream(Src);
    ASSERT_EQ(List(I).size(), Want.size());
    for (size_t K = 0; K < Want.size(); ++K) {
        EXPECT_EQ(Tool(I, int32_t(K)).TypeTool, Want[K].first);
        // Polygon, Polyline and Analyze Particles keep the four points they came with; for the
        // other types the count is fixed and the list is cut or extended to it.
        EXPECT_EQ(Tool(I, int32_t(K)).DblCoord.size(), Want[K].second) << Want[K].first;
    }
    // Points a stream did not hold are (0, 0).
    EXPECT_EQ(Tool(I, 8).DblCoord[4], TDoublePoint(0, 0));
}

// ---------------------------------------------------------------------------
// Broken streams

// One Line entry with 3 points and tag "ab", as the program writes it.
QByteArray OneLine()
{
    TToolImg T;
    ToolRecInit(T);
    T.TypeTool = ttLine;
    T.DblCoord = {{1, 2}, {3, 4}, {5, 6}};
    T.Tag = "ab";
    tImgBuff B;
    B.ImgArr.emplace_back().OprHdrImg.ToolImgArr.emplace_back(T);
    B.ImgArr[0].OprHdrImg.ToolImgArr[0]->Visible = -1;
    QBuffer Dev;
    Dev.open(QIODevice::ReadWrite);
    int32_t N = 0;
    ImgToolWriteFile(&B, 0, {}, Dev, N);
    return Dev.data();
}

TEST_F(ToolsFileTest, BrokenStreamsAreRefusedWithNothingLost)
{
    const QByteArray Good = OneLine();
    // Header 18, tool count 4, record 645, three points 24, the tag's length and text 4 + 4, and
    // the lengths of two empty texts: 707 bytes. The offsets patched below rely on this layout.
    ASSERT_EQ(Good.size(), 18 + 4 + 645 + 24 + 4 + 4 + 4 + 4);
    // Changes one integer in a copy, so the cases differ from a readable stream in a single place.
    const auto Patch = [&](qsizetype At, int32_t V) {
        QByteArray B = Good;
        qToLittleEndian<int32_t>(V, B.data() + At);
        return B;
    };
    // The record starts after 4 + 10 + 4 + 4 = 22 bytes. That puts the point count at 599 and the
    // tag's length at 691.
    constexpr qsizetype Rec = 22, NumPoint = Rec + 577, TagAt = Rec + 645 + 24;
    struct TCase {
        const char *What;
        QByteArray Bytes;
    };
    // The large counts are chosen to strain the arithmetic: 1 << 30 points of 8 bytes would need
    // 2^33 bytes, which an int32_t cannot hold. A reader has to compare a count with what is left
    // in the device before it allocates or multiplies in 32 bits.
    const std::vector<TCase> Cases = {
        {"bad signature", QByteArray(Good).replace(4, 10, QByteArray("TOOLIMG001"))},
        {"signature length", Patch(0, 11)},
        {"negative count", Patch(18, -1)},
        {"header cut", Good.left(20)},
        {"record cut", Good.left(Rec + 600)},
        {"negative point count", Patch(NumPoint, -5)},
        {"points beyond the file", Patch(NumPoint, 1 << 30)},
        {"points cut", Good.left(Rec + 645 + 12)},
        {"text beyond the file", Patch(TagAt, 1 << 29)},
        {"negative text", Patch(TagAt, -1)},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        Buff.ImgArr.clear();
        const int32_t I = AddImage(40, 30);
        // Two tools of types the stream does not hold, so a partial replacement would be noticed.
        Create(I, ttCursor);
        Create(I, ttRectangle);
        QBuffer B;
        B.setData(C.Bytes);
        B.open(QIODevice::ReadOnly);
        ASSERT_TRUE(B.seek(0));
        EXPECT_FALSE(ImgToolReadFile(&Buff, I, {}, false, B));
        // The device goes back to where reading began, so a caller can try the bytes in another
        // way.
        EXPECT_EQ(B.pos(), 0);
        // A stream that cannot be read whole replaces nothing.
        ASSERT_EQ(List(I).size(), 2u);
        EXPECT_EQ(Tool(I, 0).TypeTool, ttCursor);
        EXPECT_EQ(Tool(I, 1).TypeTool, ttRectangle);
        // The records reader refuses the same files.
        const QString Path = Dir + "broken.tls";
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(C.Bytes);
        F.close();
        tToolsImgFile Recs;
        const bool Read = ToolsFileReadRecords(Path, Recs);
        // A record it cannot read is only listed as type -1.
        EXPECT_EQ(Read, QByteArray(C.What) == "record cut");
    }

    // A tag whose length disagrees with the record is not taken, one whose
    // record gives no length is; the entry is followed all the same, also
    // over a tool that had a tag.
    for (const auto &[TagLen, Tag] : {std::pair{3, ""}, std::pair{-1, "ab"}}) {
        SCOPED_TRACE(TagLen);
        const int32_t I = AddImage(40, 30);
        Create(I, ttCursor);
        Tool(I, 0).Tag = "old";
        QBuffer B;
        B.setData(Patch(Rec + 601, TagLen));
        B.open(QIODevice::ReadOnly);
        EXPECT_TRUE(ImgToolReadFile(&Buff, I, {}, false, B));
        // Dropping a tag must not disturb the position: its bytes are still read past, and the
        // entry ends at the end of the stream.
        EXPECT_TRUE(B.atEnd());
        // The earlier tag "old" must not survive in either case.
        EXPECT_EQ(Tool(I, 0).Tag, Tag);
        EXPECT_EQ(Tool(I, 0).DblCoord.size(), 3u);
    }
}

// Numbers no image holds, as a damaged file gives them: every tool is read,
// its numbers brought within the pixel range, and no hit test over it raises.
TEST_F(ToolsFileTest, NumbersBeyondThePixelRangeAreBroughtWithinIt)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN(), Inf = std::numeric_limits<double>::infinity();
    const double Max = ToolReadValueMax;
    const TDynDoublePointArr Points = {{10, 10}, {20, 15}, {15, 5}, {12, 12}, {3, 3}};
    // Ordinary values for the fields that are not under test, so an unexpected result comes from
    // the one number put in.
    const std::array<double, 4> Params = {3, 4, 1, 8};
    struct TCase {
        double V, Want;
    };
    // NaN becomes 0, a value beyond the limit becomes the limit with its sign, and 1e6 lies inside
    // the range and must pass unchanged.
    const std::vector<TCase> Values = {{NaN, 0},  {Inf, Max},    {-Inf, -Max},
                                       {1e308, Max}, {-3e10, -Max}, {1e6, 1e6}};
    // Where the value goes: Params[0..3], RotAngle, the first point.
    for (int32_t Where = 0; Where < 6; ++Where) {
        for (const TCase &C : Values) {
            SCOPED_TRACE(testing::Message() << "field " << Where << " value " << C.V);
            tImgBuff Src;
            tToolImgArr &L = Src.ImgArr.emplace_back().OprHdrImg.ToolImgArr;
            // Tool types below ToolTypeCount are built in two subtypes each, because a kind's hit
            // test may take another path for another subtype.
            for (int32_t Type = 0; Type < ToolTypeCount; ++Type)
                for (const int32_t Sub : {0, 1}) {
                    TToolImg T;
                    ToolRecInit(T);
                    T.TypeTool = Type;
                    T.SubType = Sub;
                    T.DblCoord = Points;
                    T.Params = Params;
                    T.Visible = -1;
                    (Where < 4 ? T.Params[size_t(Where)] : Where == 4 ? T.RotAngle : T.DblCoord[0].X) = C.V;
                    L.emplace_back(T);
                }
            Buff.ImgArr.clear();
            const int32_t I = ThroughStream(Src);
            ASSERT_EQ(List(I).size(), L.size());
            // Points are stored as whole pixels: one beyond the int32 range
            // comes as its limit, and a NaN as 0.
            const double WantPoint = std::isnan(C.V) ? 0 : C.V;
            for (int32_t K = 0; K < int32_t(L.size()); ++K) {
                const TToolImg &T = Tool(I, K);
                SCOPED_TRACE(testing::Message() << "type " << T.TypeTool << " sub " << T.SubType);
                ASSERT_EQ(T.TypeTool, L[size_t(K)]->TypeTool);
                // Params[0] of a Color Grid is its step count, which has narrower limits of its
                // own, so that pairing is left out here.
                if (Where < 4 && !(T.TypeTool == ttColorGrid && Where == 0)) {
                    EXPECT_EQ(T.Params[size_t(Where)], C.Want);
                } else if (Where == 4) {
                    EXPECT_EQ(T.RotAngle, C.Want);
                } else if (Where == 5 && !T.DblCoord.empty()) {
                    EXPECT_EQ(T.DblCoord[0].X, std::clamp(WantPoint, -Max, Max));
                }
                // The kind's own hit test, not the dispatch that skips a
                // tool whose test raises.
                const TToolKind *Kind = ToolKindFind(T.TypeTool);
                // No canvas is passed below, so kinds that need one for their hit test cannot be
                // called.
                if (!Kind || !Kind->HitTest || Kind->HitNeedsCanvas)
                    continue;
                // The probes take in the first and last column and row of the 40 x 30 image and
                // places on or near the points.
                for (const int32_t X : {0, 10, 15, 39})
                    for (const int32_t Y : {0, 10, 29}) {
                        int32_t Place = 0;
                        EXPECT_NO_THROW(Kind->HitTest(&Buff, I, K, X, Y, nullptr, Place)) << X << "," << Y;
                    }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Records of a tools file and counts per type

TEST_F(ToolsFileTest, RecordsOfAFileCountedPerType)
{
    const int32_t I = AddImage(40, 30);
    MakeTool(I, ttLine);
    MakeTool(I, ttPolygon, {{0, 0}, {4, 0}, {4, 4}});
    MakeTool(I, ttLine);
    const QString Path = Dir + "t.tls";
    {
        // The block closes the file, which writes out what is buffered before the records are read
        // by path.
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        int32_t N = 0;
        ASSERT_TRUE(ImgToolWriteFile(&Buff, I, {}, F, N));
    }
    tToolsImgFile Recs;
    ASSERT_TRUE(ImgToolReadFileRecords(Path, Recs));
    ASSERT_EQ(Recs.size(), 3u);
    std::vector<TToolTypeCount> Pairs;
    ASSERT_TRUE(ImgToolCountTypes(Recs, Pairs));
    // A pair holds the type in X and the number of tools in Y, listed in the order in which the
    // types first appear.
    EXPECT_EQ(Pairs, (std::vector<TPoint>{{ttLine, 2}, {ttPolygon, 1}}));
    // The histogram adds to what the list holds.
    ASSERT_TRUE(ToolsFileTypeHistogram(Recs, Pairs));
    EXPECT_EQ(Pairs, (std::vector<TPoint>{{ttLine, 4}, {ttPolygon, 2}}));
    EXPECT_FALSE(ImgToolCountTypes({}, Pairs));

    // A count above 32767 is refused, and listing stops there.
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    // The tool count follows the signature's length (4), the signature (10) and the size field
    // (4).
    ASSERT_TRUE(F.seek(18));
    int32_t Big = 0;
    qToLittleEndian<int32_t>(40000, &Big);
    F.write(reinterpret_cast<const char *>(&Big), 4);
    F.close();
    EXPECT_FALSE(ToolsFileReadRecords(Path, Recs));
    // The list stops one above the limit, at 32767 + 1 entries. Three of them come from the file,
    // and the one after them is a free record.
    EXPECT_EQ(Recs.size(), 32768u);
    EXPECT_EQ(Recs[3].TypeTool, ToolTypeFree);
    EXPECT_FALSE(ToolsFileReadRecords(Dir + "missing.tls", Recs));
}

// ---------------------------------------------------------------------------
// Color Grid nodes

TEST_F(ToolsFileTest, ColorGridNodesAreLaidOutRingByRing)
{
    tColorPointArr L;
    // Three steps give 4 x 4 nodes, 399 / 3 = 133 pixels apart. Ring r starts at index r * r, runs
    // down column r + 1 and then back along row r + 1 to the left edge. Ring 3 thus takes indexes
    // 9 to 15, from "4,1" to the lower left corner.
    ASSERT_TRUE(ToolColorGridInitPoints(L, {0, 0}, {399, 399}, 3));
    ASSERT_EQ(L.ClrPoints.size(), 16u);
    const std::vector<std::pair<TPoint, QString>> Want = {
        {{0, 0}, "1,1"}, {{133, 0}, "2,1"}, {{133, 133}, "2,2"}, {{0, 133}, "1,2"}, {{266, 0}, "3,1"},
        {{266, 133}, "3,2"}, {{266, 266}, "3,3"}, {{133, 266}, "2,3"}, {{0, 266}, "1,3"}, {{399, 0}, "4,1"}};
    for (size_t k = 0; k < Want.size(); ++k) {
        EXPECT_EQ(L.ClrPoints[k].Point, Want[k].first) << k;
        EXPECT_EQ(L.ClrPoints[k].stCaption, Want[k].second) << k;
    }
    EXPECT_EQ(L.ClrPoints[15].Point, (TPoint{0, 399}));

    // Growing keeps the marks of the nodes that stay; new nodes are zero.
    L.ClrPoints[5].Visible = true;
    L.ClrPoints[5].Color = 0x0000FF;
    L.nActNode = 15;
    ASSERT_TRUE(ToolColorGridInitPoints(L, {0, 0}, {400, 400}, 4));
    ASSERT_EQ(L.ClrPoints.size(), 25u);
    EXPECT_TRUE(L.ClrPoints[5].Visible);
    // Node 5 is "3,2" for every grid size large enough to hold it, so its marks stay valid. Its
    // place does change: with 400 / 4 = 100 pixels a step it lies at (200, 100). A row-by-row
    // order would renumber the nodes whenever the grid grew.
    EXPECT_EQ(L.ClrPoints[5].Point, (TPoint{200, 100}));
    EXPECT_FALSE(L.ClrPoints[20].Visible);
    ASSERT_TRUE(ToolColorGridInitPoints(L, {0, 0}, {400, 400}, 2));
    // Two steps leave 9 nodes, so the active node 15 is brought back to the last one, 8.
    EXPECT_EQ(L.nActNode, 8);
    EXPECT_TRUE(L.ClrPoints[5].Visible);
    for (int32_t Bad : {0, -1, ColorGridMaxSteps + 1})
        EXPECT_FALSE(ToolColorGridInitPoints(L, {0, 0}, {9, 9}, Bad)) << Bad;
    // A refused step count leaves the nodes as they were.
    EXPECT_EQ(L.ClrPoints.size(), 9u);
}

TEST_F(ToolsFileTest, ColorGridsGetNodesWhenCreatedAndWhenRead)
{
    const int32_t I = AddImage(40, 30);
    const int32_t G = MakeTool(I, ttColorGrid);
    const TToolImg &New = Tool(I, G);
    ASSERT_TRUE(New.ColorPoints);
    // A new grid has four steps, which makes 5 x 5 nodes. Node 24, the last of the outer ring,
    // lies in the lower left corner of the 40 x 30 image.
    EXPECT_EQ(New.ColorPoints->ClrPoints.size(), 25u);
    EXPECT_EQ(New.ColorPoints->ClrPoints[24].Point, (TPoint{0, 29}));
    EXPECT_EQ(New.ColorPoints->ClrPoints[3].Color, 0xFFFFFFu);
    EXPECT_TRUE(New.ColorPoints->bIsAddedMode);
    // Every copy owns its nodes: marking the copy leaves the source as it
    // was, and a snapshot taken before a mark gives the mark back.
    const int32_t Copy = Create(I, ttLine);
    ImgToolAssign(New, Tool(I, Copy), false, false, false);
    ASSERT_TRUE(Tool(I, Copy).ColorPoints);
    // The nodes sit behind a shared pointer, so copying the pointer alone would make both tools
    // change together. The copy has to allocate a set of its own.
    EXPECT_NE(Tool(I, Copy).ColorPoints, New.ColorPoints);
    Tool(I, Copy).ColorPoints->ClrPoints[3].Visible = true;
    EXPECT_FALSE(New.ColorPoints->ClrPoints[3].Visible);
    const TToolImgPtr Snapshot(New);
    Tool(I, G).ColorPoints->ClrPoints[4].Visible = true;
    EXPECT_FALSE(Snapshot->ColorPoints->ClrPoints[4].Visible);
    // Gives the grid back its nodes as they were before the mark, which works because the snapshot
    // holds a separate set.
    ImgToolAssign(*Snapshot, Tool(I, G), true, true, true);
    EXPECT_FALSE(Tool(I, G).ColorPoints->ClrPoints[4].Visible);

    Tool(I, G).DblCoord = {{10, 10}, {20, 20}};
    Tool(I, G).Params[0] = 5;
    // Removes the copy so that the grid is the one tool in the stream and comes back at index 0.
    ImgToolDelete(&Buff, I, Copy, true, false);
    int32_t N = 0;
    QBuffer B;
    B.open(QIODevice::ReadWrite);
    ASSERT_TRUE(ImgToolWriteFile(&Buff, I, {}, B, N));
    // Replacing: a node set of its own, laid out between its corners with
    // its size, unmarked and not adding.
    const int32_t J = AddImage(40, 30);
    ASSERT_TRUE(B.seek(0));
    ASSERT_TRUE(ImgToolReadFile(&Buff, J, {}, false, B));
    const TToolImg &Read = Tool(J, 0);
    ASSERT_TRUE(Read.ColorPoints);
    EXPECT_NE(Read.ColorPoints, New.ColorPoints);
    ASSERT_EQ(Read.ColorPoints->ClrPoints.size(), 36u);
    // Five steps across 10 pixels are 2 apart, so node 2, "2,2", lies at (10 + 2, 10 + 2).
    EXPECT_EQ(Read.ColorPoints->ClrPoints[2].Point, (TPoint{12, 12}));
    // Nodes made while replacing start at colour 0, whereas those of a newly created grid are
    // white.
    EXPECT_EQ(Read.ColorPoints->ClrPoints[2].Color, 0u);
    EXPECT_FALSE(Read.ColorPoints->bIsAddedMode);
    // Adding: the node set of its creation, laid out where the grid is.
    ASSERT_TRUE(B.seek(0));
    const int32_t K = AddImage(40, 30);
    ASSERT_TRUE(ImgToolReadFile(&Buff, K, {}, true, B));
    const TToolImg &Added = Tool(K, 0);
    ASSERT_TRUE(Added.ColorPoints);
    // The adding mode tells the two ways of reading apart: a tool added goes through creation and
    // keeps the mode set there, while one that replaces has it off.
    EXPECT_TRUE(Added.ColorPoints->bIsAddedMode);
    EXPECT_EQ(Added.ColorPoints->ClrPoints.size(), 36u);
    // Node 35 closes the outer ring at the lower left corner of the grid's own rectangle, not of
    // the image.
    EXPECT_EQ(Added.ColorPoints->ClrPoints[35].Point, (TPoint{10, 20}));
}

} // namespace
