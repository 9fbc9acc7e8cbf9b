// Legacy own image records written by a standard-library Python script.
#include "files/ImgFile_L.h"

#include "ForeignFixtures.h"
#include "ImgFileTest.h"

#include <QtCore/QFile>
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
data = fh + bytes(d) + px + ax + b'END!'
open(path, 'wb').write(data[:len(data) - cut] if cut else data)
)";

QString WriteRecord(const QString &Path, int Code, int Flags, int W, int H, int Pal, int Cut = 0)
{
    const auto R = foreign::Run("python3", {"-c", kWriter, Path, QString::number(Code), QString::number(Flags),
                                            QString::number(W), QString::number(H), QString::number(Pal),
                                            QString::number(Cut)});
    EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
    return Path;
}

TEST_F(LegacyTest, RecordWithPixelsAndOldAxisIsReadToItsEnd)
{
    QFile F(WriteRecord(Dir + "a.fiw", 333000, fhiData8 | fhiAxisX, 1000, 2, ImgPaletteRGB));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ImgFileReadLegacy(Buff, 0, F));
    EXPECT_EQ(F.read(4), QByteArray("END!")); // 1000 + 1048 axis values consumed
    const tImg &S = Buff->ImgArr[0];
    EXPECT_EQ(ArrGetItemType(S.hImgZ), itWord); // 0x10 alone means Word here
    EXPECT_EQ(ArrGetWidth(S.hImgZ), 1000);
    const QByteArray Px = testutil::ImgTestPixels(Buff, 0);
    ASSERT_EQ(Px.size(), 4000);
    EXPECT_EQ(uint8_t(Px[2 * 7]), 21);
    EXPECT_EQ(S.DataHdrImg.IndexPalette, 0);
    EXPECT_EQ(S.DataHdrImg.HorzGrpImg, 1);
    EXPECT_EQ(S.DataHdrImg.DataExposure, 75);
    EXPECT_EQ(S.DataHdrImg.LongComment, "notes");
    EXPECT_EQ(ArrGetItemType(S.hImgX), itFloat32);
    float V = 0;
    ASSERT_TRUE(ArrOpenSession(S.hImgX, ArrSessionRead));
    ArrGetSingle(S.hImgX, 9, V);
    ArrCloseSession(S.hImgX, ArrSessionRead);
    EXPECT_EQ(V, 4.5f);
}

TEST_F(LegacyTest, TypeRuleOfLegacyFlags)
{
    for (auto [Flags, Type] : {std::pair{0x20, itFloat32}, {0x40, itFloat32}, {0x80, itFloat32},
                               {0x1000, itFloat64}, {0x10, itWord}, {0x4000, itWord}})
        EXPECT_EQ(ImgFileLegacyItemType(Flags), Type) << Flags;
}

TEST_F(LegacyTest, ARecordCutInItsHeaderOrPixelsLeavesTheImageAsItWas)
{
    testutil::ImgTestFill(Buff, 1, 4);
    const QByteArray Before = testutil::ImgTestPixels(Buff, 1);
    // File: 2224 header bytes, 4000 pixel bytes, "END!".
    for (int Cut : {4 + 4000 - 100, 4 + 4000 + 50}) {
        QFile F(WriteRecord(Dir + QString("c%1.fiw").arg(Cut), 333000, fhiData16, 1000, 2, 0, Cut));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_FALSE(ImgFileReadLegacy(Buff, 1, F)) << Cut;
        EXPECT_EQ(ArrGetWidth(Buff->ImgArr[1].hImgZ), 7) << Cut;
        EXPECT_EQ(testutil::ImgTestPixels(Buff, 1), Before) << Cut;
        EXPECT_EQ(Buff->ImgArr[1].DataHdrImg.DataExposure, 0) << Cut;
    }
}

} // namespace
