// Legacy own image records written by a standard-library Python script.
#include "files/ImgFile_L.h"

#include "ForeignFixtures.h"
#include "ImgFileTest.h"

#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPicture>
#include <gtest/gtest.h>

namespace {

using LegacyTest = testutil::TImgFileTest;

// One record: FileCode, Flags, width, height, colour mode, Word pixels
// k * 3, x-axis singles k / 2 with the old padding to 2048, then "END!".
const char *kWriter = R"(
import struct, sys
path, code, flags, w, h, pal, cut = sys.argv[1], *map(int, sys.argv[2:8])
fh = struct.pack('<6i', code, 1, 0, 0, 0, flags)
d = bytearray(2200)
struct.pack_into('<d', d, 0, 45000.5)
d[8:8 + 5] = b'notes'
struct.pack_into('<i', d, 136, 75)
struct.pack_into('<ii', d, 152, w, h)
struct.pack_into('<i', d, 192, 0)
struct.pack_into('<i', d, 500, pal)
px = b''.join(struct.pack('<H', (k * 3) & 0xFFFF) for k in range(w * h))
ax = b''
if flags & 0x400:
    ax = b''.join(struct.pack('<f', k / 2) for k in range(w)) + bytes(4 * max(0, 2048 - w))
tools = b''
if len(sys.argv) > 8 and sys.argv[8] == 'tools':
    def rec(t, pts, tag):
        r = bytearray(645)
        struct.pack_into('<iiiiI', r, 0, t, 0, 0, 0, 0xFF)
        struct.pack_into('<i', r, 577, len(pts))
        struct.pack_into('<i', r, 601, len(tag))
        return (bytes(r) + b''.join(struct.pack('<ii', *q) for q in pts) + struct.pack('<i', len(tag)) +
                tag.encode('utf-16-le') + struct.pack('<ii', 0, 0))
    body = rec(1, [(1, 1), (5, 1), (5, 1)], 'L') + rec(2, [(0, 0), (3, 3)], '')
    tools = struct.pack('<i', 10) + b'TOOLIMG003' + struct.pack('<ii', 4 + len(body), 2) + body
    ax += tools
data = fh + bytes(d) + px + ax + b'END!'
open(path, 'wb').write(data[:len(data) - cut] if cut else data)
)";

// Returns Path even when the script fails, so a call can stand directly inside a QFile
// constructor; the failure is recorded by EXPECT, since ASSERT cannot be used in a function that
// returns a value. Cut is the number of bytes dropped from the end of the finished file, and Extra
// adds a tool block only when it is exactly "tools".
QString WriteRecord(const QString &Path, int Code, int Flags, int W, int H, int Pal, int Cut = 0,
                    const QString &Extra = {})
{
    // With "-c" Python sets argv[0] to "-c", so Path is argv[1], the six numbers are argv[2] to
    // argv[7] and Extra is argv[8]. The order here must match the script's unpacking.
    const auto R = foreign::Run("python3", {"-c", kWriter, Path, QString::number(Code), QString::number(Flags),
                                            QString::number(W), QString::number(H), QString::number(Pal),
                                            QString::number(Cut), Extra});
    EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
    return Path;
}

TEST_F(LegacyTest, RecordWithPixelsAndOldAxisIsReadToItsEnd)
{
    // Width 1000 is below 2048, so the script follows the 1000 axis values with 1048 zero singles.
    // A reader that skipped only the real values would not arrive at "END!".
    QFile F(WriteRecord(Dir + "a.fiw", 333000, fhiData8 | fhiAxisX, 1000, 2, ImgPaletteRGB));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ImgFileReadLegacy(Buff, 0, F));
    EXPECT_EQ(F.read(4), QByteArray("END!")); // 1000 + 1048 axis values consumed
    const tImg &S = Buff->ImgArr[0];
    EXPECT_EQ(ArrGetItemType(S.hImgZ), itWord); // 0x10 alone means Word here
    EXPECT_EQ(ArrGetWidth(S.hImgZ), 1000);
    const QByteArray Px = testutil::ImgTestPixels(Buff, 0);
    ASSERT_EQ(Px.size(), 4000);
    // Pixel 7 was written as 7 * 3 = 21. Its low byte is at offset 14 because the Words are
    // little-endian.
    EXPECT_EQ(uint8_t(Px[2 * 7]), 21);
    // The record stores ImgPaletteRGB, but the Word image must not take it over.
    EXPECT_EQ(S.DataHdrImg.IndexPalette, 0);
    EXPECT_EQ(S.DataHdrImg.HorzGrpImg, 1);
    EXPECT_EQ(S.DataHdrImg.DataExposure, 75);
    EXPECT_EQ(S.DataHdrImg.LongComment, "notes");
    EXPECT_EQ(ArrGetItemType(S.hImgX), itFloat32);
    float V = 0;
    ASSERT_TRUE(ArrOpenSession(S.hImgX, ArrSessionRead));
    ArrGetSingle(S.hImgX, 9, V);
    ArrCloseSession(S.hImgX, ArrSessionRead);
    // Axis value 9 was written as 9 / 2 = 4.5, which a single holds exactly, so comparing for
    // equality is sound.
    EXPECT_EQ(V, 4.5f);
}

TEST_F(LegacyTest, TypeRuleOfLegacyFlags)
{
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // bare braces after it are converted to that type. Each flag is tried alone, so combinations
    // are not covered here.
    for (auto [Flags, Type] : {std::pair{0x20, itFloat32}, {0x40, itFloat32}, {0x80, itFloat32},
                               {0x1000, itFloat64}, {0x10, itWord}, {0x4000, itWord}})
        EXPECT_EQ(ImgFileLegacyItemType(Flags), Type) << Flags;
}

TEST_F(LegacyTest, ARecordCutInItsHeaderOrPixelsLeavesTheImageAsItWas)
{
    // Gives image 1 known pixels, whose copy in Before is what each refused read is compared with.
    testutil::ImgTestFill(Buff, 1, 4);
    const QByteArray Before = testutil::ImgTestPixels(Buff, 1);
    // File: 2224 header bytes, 4000 pixel bytes, "END!".
    for (int Cut : {4 + 4000 - 100, 4 + 4000 + 50}) {
        // The whole file is 2224 + 4000 + 4 = 6228 bytes. A cut of 3904 leaves the header and 100
        // pixel bytes; a cut of 4054 leaves 2174 bytes, 50 short of a full header.
        QFile F(WriteRecord(Dir + QString("c%1.fiw").arg(Cut), 333000, fhiData16, 1000, 2, 0, Cut));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_FALSE(ImgFileReadLegacy(Buff, 1, F)) << Cut;
        EXPECT_EQ(ArrGetWidth(Buff->ImgArr[1].hImgZ), 7) << Cut;
        EXPECT_EQ(testutil::ImgTestPixels(Buff, 1), Before) << Cut;
        // The record carries an exposure of 75, so 0 shows that its header was not copied into the
        // image, even where the header itself was complete.
        EXPECT_EQ(Buff->ImgArr[1].DataHdrImg.DataExposure, 0) << Cut;
    }
    // Cut in the x axis or its old padding: the pixels could be read, but
    // the image stays as it was.
    for (int Cut : {4 + 100, 4 + 4 * 1048 + 8}) {
        // The axis block is 2048 * 4 = 8192 bytes. A cut of 104 takes "END!" and 25 padding
        // singles; a cut of 4204 takes "END!", all 1048 padding singles and the last two of the
        // 1000 real values.
        QFile F(WriteRecord(Dir + QString("x%1.fiw").arg(Cut), 333000, fhiData16 | fhiAxisX, 1000, 2, 0, Cut));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_FALSE(ImgFileReadLegacy(Buff, 1, F)) << Cut;
        EXPECT_EQ(ArrGetWidth(Buff->ImgArr[1].hImgZ), 7) << Cut;
        EXPECT_EQ(testutil::ImgTestPixels(Buff, 1), Before) << Cut;
        EXPECT_EQ(Buff->ImgArr[1].DataHdrImg.DataExposure, 0) << Cut;
    }
}

// ---------------------------------------------------------------------------
// Loading own files by extension

TEST_F(LegacyTest, LoadOwnReadsTheRecordAndItsToolsAndSetsTheImageUp)
{
    const QString Path = WriteRecord(Dir + "tools.fis", 333000, fhiData16, 6, 4, 0, 0, "tools");
    // Three tools exist before the load, so finding exactly two afterwards tells replacing from
    // appending.
    ImgToolCreate(Buff, 2, ttCursor, 0);
    ImgToolCreate(Buff, 2, ttEllipse, 0);
    ImgToolCreate(Buff, 2, ttEllipse, 0);
    FEvents.Delivered();
    ASSERT_TRUE(ImgFileLoadOwn(Buff, 2, Path, 0));
    EXPECT_EQ(ArrGetWidth(Buff->ImgArr[2].hImgZ), 6);
    EXPECT_EQ(ImgGetFilePathName(Buff, 2), Path);
    EXPECT_EQ(ImgBuffGetActive(Buff), 2);
    // The stored tools replace the image's, all hidden after loading.
    const tToolImgArr &L = Buff->ImgArr[2].OprHdrImg.ToolImgArr;
    ASSERT_EQ(L.size(), 2u);
    EXPECT_EQ(L[0]->TypeTool, ttLine);
    EXPECT_EQ(L[0]->Tag, "L");
    // The script's line has the points (1,1), (5,1), (5,1); index 1 is the second of them.
    EXPECT_EQ(L[0]->DblCoord[1], TDoublePoint(5, 1));
    EXPECT_EQ(L[1]->TypeTool, ttRectangle);
    EXPECT_EQ(L[0]->Visible, 0);
    EXPECT_EQ(L[1]->Visible, 0);
    bool Resized = false;
    // Looks for one resize event without a window whose P2 is the loaded image's index, whatever
    // other events came with it.
    for (const auto &E : FEvents.Delivered())
        Resized |= !E.Window && E.Id == EvtBufImgResized && E.P2 == 2;
    EXPECT_TRUE(Resized);

    // A record without tools after it keeps the image's tools.
    const QString Bare = WriteRecord(Dir + "bare.fis", 333000, fhiData16, 6, 4, 0);
    // After the pixels this file has "END!" where a tool block would start, so the two tools from
    // the previous load must remain.
    ASSERT_TRUE(ImgFileLoadOwn(Buff, 2, Bare, 0));
    EXPECT_EQ(Buff->ImgArr[2].OprHdrImg.ToolImgArr.size(), 2u);

    // Missing, or a TIFF extension in any case on a legacy record: false, nothing changed.
    EXPECT_FALSE(ImgFileLoadOwn(Buff, 2, Dir + "missing.fis", 0));
    // The same bytes loaded successfully above, so the extension alone causes the refusal.
    ASSERT_TRUE(QFile::copy(Path, Dir + "legacy.tif"));
    EXPECT_FALSE(ImgFileLoadOwn(Buff, 2, Dir + "legacy.tif", 0));
    EXPECT_EQ(ImgGetFilePathName(Buff, 2), Bare);
    // Path is a file that loads, which leaves the index 99 as the reason for the failure.
    EXPECT_FALSE(ImgFileLoadOwn(Buff, 99, Path, 0));
}

// ---------------------------------------------------------------------------
// Thumbnails, overlay and tools after the record

// Writes a record with pictures and tools after it (see legacy_tool.py); the
// metafile's bytes.
QByteArray WritePictures(const QString &Path, const QString &Mode)
{
    // The script prints the metafile as hex text; the line end is trimmed before decoding.
    const auto R = foreign::Run("python3", {PICTORA_TEST_FILES_DIR "/legacy_tool.py", Path, Mode});
    EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
    return QByteArray::fromHex(R.Out.trimmed());
}

TEST_F(LegacyTest, ThumbnailsOverlayAndToolsOfLegacyRecordsAreKept)
{
    for (const char *Mode : {"old", "new", "empty", "bad"}) {
        SCOPED_TRACE(Mode);
        const QString M = QString::fromLatin1(Mode);
        const QString Path = Dir + M + ".fiw";
        const QByteArray Emf = WritePictures(Path, M);
        // All four modes read into image 1. The thumbnail and overlay of the previous round are
        // removed first, otherwise they could satisfy the checks of a round that read none.
        ImgBmpClear(GraphResGetBmp(Buff->hGlyphImg));
        delete Buff->ImgArr[1].OprHdrImg.OverlayImg;
        // The pointer must not keep the deleted picture, since a mode that stores no overlay would
        // leave it dangling.
        Buff->ImgArr[1].OprHdrImg.OverlayImg = nullptr;

        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        ASSERT_TRUE(ImgFileReadLegacy(Buff, 1, F));
        const tImg &S = Buff->ImgArr[1];
        EXPECT_EQ(testutil::ImgTestPixels(Buff, 1).size(), 48);
        ASSERT_TRUE(ArrOpenSession(S.hImgY, ArrSessionRead));
        float V = 0;
        ArrGetSingle(S.hImgY, 3, V);
        ArrCloseSession(S.hImgY, ArrSessionRead);
        EXPECT_EQ(V, -3.0f);

        const TBitmap *G = GraphResGetBmp(Buff->hGlyphImg);
        ASSERT_NE(G, nullptr);
        if (M == "old") {
            ASSERT_EQ(G->Width(), 5);
            EXPECT_EQ(G->PixelFormat(), pf8bit);
            // Compares the palette index stored in the 8-bit thumbnail, not the colour it maps to.
            EXPECT_EQ(G->Image().pixelIndex(2, 1), 70);
        } else if (M == "new") {
            ASSERT_EQ(G->Width(), 8);
            ASSERT_EQ(G->Height(), 6);
            EXPECT_EQ(G->Image().pixel(3, 5), qRgb(200, 5, 3));
        }
        // What follows the thumbnail is read unless its end is unknown.
        const QPicture *O = S.OprHdrImg.OverlayImg;
        if (M == "new" || M == "empty") {
            ASSERT_NE(O, nullptr);
            // The picture has to carry the metafile's bytes unchanged as its data, not a converted
            // drawing.
            EXPECT_EQ(QByteArray(O->data(), O->size()), Emf);
        }
        if (M != "bad") {
            // Continues from where ImgFileReadLegacy left F, so it works only if thumbnail and
            // overlay were consumed exactly. In "bad" that position is not usable, hence the
            // exception.
            ASSERT_TRUE(ImgToolReadFile(Buff, 1, {}, false, F));
            EXPECT_EQ(F.read(4), QByteArray("END!"));
            // Still one tool after several rounds on the same image: tools do not pile up.
            ASSERT_EQ(S.OprHdrImg.ToolImgArr.size(), 1u);
            EXPECT_EQ(S.OprHdrImg.ToolImgArr[0]->DblCoord[2], TDoublePoint(4, 4));
        }
    }
}

TEST_F(LegacyTest, BrokenThumbnailsRefuseTheOldRecordAndEndTheNewOne)
{
    // The old thumbnail's sizes: not above 0, or more rows than the file holds.
    for (auto [W, H] : {std::pair{0, 3}, {5, -1}, {1 << 20, 1 << 10}}) {
        QByteArray Bytes = foreign::FileBytes(WriteRecord(Dir + "t.fiw", 333000, fhiData16 | fhiPreviewBmp, 6, 4, 0));
        // The 48 is the pixel block, 6 * 4 Words of 2 bytes, so At is where the thumbnail starts.
        // Cutting there removes "END!" and makes room for a forged thumbnail.
        const qsizetype At = FileHdrImgSize + DataHdrImgLegacySize + 48;
        Bytes.truncate(At);
        Bytes += QByteArray(reinterpret_cast<const char *>(&W), 4) + QByteArray(reinterpret_cast<const char *>(&H), 4);
        // Fifteen pixel bytes would do for 5 x 3, but the last size pair claims 2^20 * 2^10 = 2^30
        // bytes.
        Bytes += QByteArray(15, 1);
        foreign::WriteBytes(Dir + "t.fiw", Bytes);
        QFile F(Dir + "t.fiw");
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_FALSE(ImgFileReadLegacy(Buff, 1, F)) << W << " " << H;
        EXPECT_EQ(ArrGetWidth(Buff->ImgArr[1].hImgZ), 7);
    }
    TBitmap *Made = nullptr;
    // Declares 2 x 2 pixels but holds only three bytes for them. The length 11 is given explicitly
    // because the text contains zero bytes, at which a plain C string would end.
    QByteArray Short("\x02\0\0\0\x02\0\0\0abc", 11);
    QBuffer B(&Short);
    B.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ImgFileReadBitmap8(B, Made));
    // The caller owns any bitmap handed out, even after a failure; deleting a null pointer does
    // nothing.
    delete Made;

    // A newer thumbnail whose BMP runs past the file: the image is read.
    const QString Path = Dir + "new.fiw";
    WritePictures(Path, "new");
    QByteArray Bytes = foreign::FileBytes(Path);
    const qsizetype Bm = Bytes.indexOf("BM");
    ASSERT_GT(Bm, 0);
    // Offset 10 of a BMP file header says where the pixels begin; 2^20 moves that far beyond the
    // end of this small file.
    qToLittleEndian<uint32_t>(1 << 20, Bytes.data() + Bm + 10); // bfOffBits
    foreign::WriteBytes(Path, Bytes);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ImgFileReadLegacy(Buff, 1, F));
    // The read succeeds but F stands four bytes before the BMP signature, so the unusable
    // thumbnail and what follows it stay unread.
    EXPECT_EQ(F.pos(), Bm - 4);
}

} // namespace
