/*
 * Checks reading and writing of the legacy image header, a 24-byte file header followed by a
 * 2200-byte data block. MakeFixture pokes known values at fixed offsets, and the tests read them
 * back, change single fields or cut the bytes short. ImgLegacyHeaderRead takes both parts, works
 * out the pixel type from the flags and the palette index, and corrects some fields. It changes
 * nothing at all when it refuses the input. The last tests cover the choice of pixel type and the
 * file codes at which the layout changes.
 */
#include "core/ByteStream_L.h"
#include "core/Img_H.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// A hand-made legacy header: 24 bytes of file header, then the 2200-byte data
// block, with values poked at their offsets independently of the writer.
class LegacyFixture {
public:
    // All bytes start at zero, so texts poked without a terminator still end, and fields that are
    // not poked read as 0.
    LegacyFixture() : Bytes(FileHdrImgSize + DataHdrImgLegacySize, '\0') {}

    template <typename T>
    void Put(int Offset, T V)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        // memcpy is used because many offsets are not aligned for their type, which a direct store
        // through a cast pointer would require.
        std::memcpy(Bytes.data() + Offset, &V, sizeof V); // the test host is little-endian
    }
    // Offset inside the data block.
    template <typename T>
    void PutD(int Offset, T V) { Put(FileHdrImgSize + Offset, V); }

    QByteArray Bytes;
};

// Builds a complete and valid header. The tests that need another value overwrite just that field,
// so a change here also changes what several of them start from.
LegacyFixture MakeFixture()
{
    LegacyFixture F;
    F.Put<int32_t>(0, 334001);     // FileCode
    F.Put<int32_t>(4, 3);          // LenSeries
    F.Put<int32_t>(8, 2);          // IndSeries
    F.Put<int32_t>(12, 480);       // HeightPnrm
    F.Put<int32_t>(16, 640);       // WidthPnrm
    // The two flags make 0x4400. 0x4000 selects the pixel type, and 0x400 takes no part in that
    // choice.
    F.Put<int32_t>(20, 0x4000 | 0x400); // Flags
    F.PutD<double>(0, 45000.5);
    std::memcpy(F.Bytes.data() + 24 + 8, "Hello", 5);
    // The text field before this runs from 8 to 135, which is 128 bytes.
    F.PutD<int32_t>(136, 250);
    F.PutD<int32_t>(140, 50000);
    F.PutD<int32_t>(144, 200);
    F.PutD<float>(148, 1.5f);
    F.PutD<int32_t>(152, 7);
    F.PutD<int32_t>(156, 5);
    F.PutD<float>(160, -2.0f);
    F.PutD<float>(164, 4095.0f);
    F.PutD<float>(168, 100.25f);
    F.PutD<int32_t>(172, 12);
    F.PutD<int32_t>(176, 0x11111111); // res5
    F.PutD<int32_t>(180, 0x22222222); // res6
    F.PutD<float>(184, 0.5f);
    F.PutD<int32_t>(188, 0x55);
    F.PutD<int32_t>(192, 2);
    F.PutD<int32_t>(196, 4);
    F.PutD<float>(200, 3.0f);
    // There are 64 pairs of 16-bit values, four bytes each. Pair 63 is at 204 + 252 = 456 and ends
    // right before the next field at 460.
    F.PutD<int16_t>(204, -1);
    F.PutD<int16_t>(206, 300);
    F.PutD<int16_t>(204 + 63 * 4, 17);
    F.PutD<int16_t>(206 + 63 * 4, -17);
    F.PutD<int32_t>(460, -10);
    F.PutD<int32_t>(464, 20);
    F.PutD<float>(468, 10.0f);
    F.PutD<float>(472, 3000.0f);
    F.PutD<int32_t>(476, 100);
    F.PutD<int32_t>(480, 200);
    F.PutD<int32_t>(484, 1);
    F.PutD<int32_t>(488, 2);
    F.PutD<int32_t>(492, 3);
    F.PutD<int32_t>(496, 4);
    F.PutD<int32_t>(500, 3); // IndexPalette
    F.PutD<int32_t>(504, -4); // ZoomCoeffImg
    F.PutD<int32_t>(508, 5);
    F.PutD<int32_t>(512, 6);
    F.PutD<int32_t>(516, 7);
    F.PutD<int32_t>(520, 8);
    F.PutD<int32_t>(524, 9);
    // A palette entry is three bytes in the order blue, green, red. Entry 255 starts at 528 + 765
    // = 1293, so its red byte is 1295, the last one before the field at 1296.
    F.PutD<uint8_t>(528, 0x10); // ImgPal[0].B, G, R
    F.PutD<uint8_t>(529, 0x20);
    F.PutD<uint8_t>(530, 0x30);
    F.PutD<uint8_t>(528 + 765 + 2, 0xFE); // ImgPal[255].R
    F.PutD<float>(1296, 0.25f);
    F.PutD<int32_t>(1300, -1);
    F.PutD<int32_t>(1304, 1);
    F.PutD<int32_t>(1308, 1);
    F.PutD<double>(1312, 123456.0);
    // The statistics start at 1320 with a group of 112 bytes for the whole image. Groups of the
    // same size for R, G and B follow at 112, 224 and 336, and the RGB mark is at 448.
    F.PutD<uint64_t>(1320, 35);     // StatPrm.Num
    F.PutD<int32_t>(1328, 1);       // Xmin
    F.PutD<int32_t>(1340, 4);       // Ymax
    F.PutD<double>(1344, -2.0);     // Min
    F.PutD<double>(1320 + 104, 0.125); // accYcm
    F.PutD<uint64_t>(1320 + 112, 36);  // R.Num
    F.PutD<double>(1320 + 224 + 48, 7.5); // G.Mean
    F.PutD<double>(1320 + 336 + 104, 9.0); // B.accYcm
    F.PutD<int32_t>(1320 + 448, 1);  // ItIsRGB
    F.PutD<int32_t>(1776, -1);      // bIsStatDefined
    // 1780 is not a multiple of 8, so this double is unaligned: the block is packed here and must
    // not be read by laying an ordinary struct over it.
    F.PutD<double>(1780, 25000.0);
    F.PutD<char16_t>(1788, u'\u03bc');
    F.PutD<char16_t>(1790, u'm');
    // The wide text takes 128 units from 1788 to 2043. The reserve follows with 156 bytes, and
    // these two pokes mark its first and last byte.
    F.PutD<uint8_t>(2044, 0xAA);
    F.PutD<uint8_t>(2199, 0xBB);
    return F;
}
} // namespace

TEST(ImgHeader, ReadsTheHandMadeFixtureAtItsOffsets)
{
    const LegacyFixture F = MakeFixture();
    TByteReader R(F.Bytes);
    TFileHdrImg FH;
    TDataHdrImg H;
    H.LongComment = "kept";
    int32_t ItemType = -1;
    ASSERT_TRUE(ImgLegacyHeaderRead(R, FH, H, &ItemType));
    // Both parts are consumed exactly: 24 + 2200 = 2224, so whatever follows in a file starts at
    // this position.
    EXPECT_EQ(R.Pos(), 2224);
    EXPECT_EQ(FH, (TFileHdrImg{334001, 3, 2, 480, 640, 0x4400}));
    // The type is not stored in the header. It follows from flag 0x4000 together with a palette
    // index other than 8.
    EXPECT_EQ(ItemType, itWord);
    EXPECT_EQ(H.DateTime, 45000.5);
    EXPECT_EQ(DataHdrImgGetDataInfo(H), "Hello");
    EXPECT_EQ(H.DataExposure, 250);
    EXPECT_EQ(H.oldEMSMagnification, 50000);
    EXPECT_EQ(H.EMSHightVoltage, 200);
    EXPECT_EQ(H.EMSEnergy, 1.5f);
    EXPECT_EQ(H.Xsize, 7);
    EXPECT_EQ(H.Ysize, 5);
    EXPECT_EQ(H.MinZ, -2.0f);
    EXPECT_EQ(H.MaxZ, 4095.0f);
    EXPECT_EQ(H.MeanZ, 100.25f);
    EXPECT_EQ(H.NumBits, 12);
    // Reserved values are kept as read, since the write below has to give them back unchanged.
    EXPECT_EQ(H.res5, 0x11111111);
    EXPECT_EQ(H.res6, 0x22222222);
    EXPECT_EQ(H.MetricCoeffX, 0.5f);
    EXPECT_EQ(H.DataFlags, 0x55);
    EXPECT_EQ(H.HorzGrpImg, 2);
    EXPECT_EQ(H.VertGrpImg, 4);
    EXPECT_EQ(H.EMSSpcMagn, 3.0f);
    EXPECT_EQ(H.StripeCoord[0], (std::array<int16_t, 2>{-1, 300}));
    EXPECT_EQ(H.StripeCoord[63], (std::array<int16_t, 2>{17, -17}));
    EXPECT_EQ(H.OriginDX, -10);
    EXPECT_EQ(H.OriginDY, 20);
    EXPECT_EQ(H.visZmin, 10.0f);
    EXPECT_EQ(H.visZmax, 3000.0f);
    EXPECT_EQ((std::array{H.PnrmX, H.PnrmY, H.LeftWndImg, H.RightWndImg, H.TopWndImg, H.BottomWndImg,
                          H.IndexPalette, H.ZoomCoeffImg, H.MountShiftX, H.MountShiftY, H.UnitX, H.UnitY,
                          H.UnitZ}),
              (std::array{100, 200, 1, 2, 3, 4, 3, -4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(H.ImgPal[0].B, 0x10);
    EXPECT_EQ(H.ImgPal[0].G, 0x20);
    EXPECT_EQ(H.ImgPal[0].R, 0x30);
    EXPECT_EQ(H.ImgPal[255].R, 0xFE);
    EXPECT_EQ(H.MetricCoeffY, 0.25f);
    EXPECT_EQ(H.RulerDirX, -1);
    EXPECT_EQ(H.RulerDirY, 1);
    EXPECT_EQ(H.IsotropicMetric, 1);
    EXPECT_EQ(H.SumZ, 123456.0);
    EXPECT_EQ(H.StatPrm.Num, 35u);
    EXPECT_EQ(H.StatPrm.Xmin, 1);
    EXPECT_EQ(H.StatPrm.Ymax, 4);
    EXPECT_EQ(H.StatPrm.Min, -2.0);
    EXPECT_EQ(H.StatPrm.accYcm, 0.125);
    EXPECT_EQ(H.StatPrm.R.Num, 36u);
    EXPECT_EQ(H.StatPrm.G.Mean, 7.5);
    EXPECT_EQ(H.StatPrm.B.accYcm, 9.0);
    EXPECT_EQ(H.StatPrm.ItIsRGB, 1);
    EXPECT_EQ(H.bIsStatDefined, -1);
    EXPECT_EQ(H.EMSMagnification, 25000.0);
    EXPECT_EQ(DataHdrImgGetDataInfoW(H), QString::fromUtf8("\u03bcm"));
    EXPECT_EQ(H.DataReserv[0], 0xAA);
    EXPECT_EQ(H.DataReserv[155], 0xBB);
    EXPECT_EQ(H.LongComment, "kept"); // a comment already there wins over DataInfo

    // Written back, the same bytes.
    QByteArray Out;
    // The writer must store DataInfo as it was read: "Hello" comes back although LongComment holds
    // "kept".
    TByteWriter W(Out);
    ImgLegacyHeaderWrite(W, FH, H);
    ASSERT_EQ(Out.size(), FileHdrImgSize + DataHdrImgLegacySize);
    EXPECT_EQ(Out, F.Bytes);
}

TEST(ImgHeader, ReadLeavesFieldsOutsideTheBlockAlone)
{
    const LegacyFixture F = MakeFixture();
    TByteReader R(F.Bytes);
    // DataHdrImgLegacyRead handles the data block alone, so the file header has to be skipped
    // first.
    R.Skip(FileHdrImgSize);
    TDataHdrImg H;
    // The structure has more fields than the legacy block holds. Those must keep the caller's
    // values, and so must the reserve from index 156 on, as the block supplies just 0 to 155.
    H.rngZMax = 77;
    H.CameraMaker = "maker";
    H.DataReserv[156] = 0x5A; // beyond the block
    ASSERT_TRUE(DataHdrImgLegacyRead(R, H));
    EXPECT_EQ(H.rngZMax, 77);
    EXPECT_EQ(H.CameraMaker, "maker");
    EXPECT_EQ(H.DataReserv[156], 0x5A);
}

TEST(ImgHeader, RefusesTruncatedBlocksAndEmptySizesWithoutChangingAnything)
{
    // Cutting 2200 bytes leaves a complete file header with no data block, and 2201 leaves 23
    // bytes. In the first case the file header could be read, yet the caller's copy must still be
    // unchanged.
    struct Case {
        const char *Name;
        int Truncate; // bytes cut off the end
        int32_t Xsize, Ysize;
    };
    for (const Case C : {Case{"one byte short", 1, 7, 5}, Case{"only the file header", 2200, 7, 5},
                         Case{"file header short", 2201, 7, 5}, Case{"width 0", 0, 0, 5},
                         Case{"height negative", 0, 7, -1}}) {
        SCOPED_TRACE(C.Name);
        LegacyFixture F = MakeFixture();
        F.PutD<int32_t>(152, C.Xsize);
        F.PutD<int32_t>(156, C.Ysize);
        F.Bytes.chop(C.Truncate);
        TByteReader R(F.Bytes);
        TFileHdrImg FH;
        // The values 42, 99, 9 and -7 are markers that neither the fixture nor a default would
        // give, so any partial result would be seen.
        FH.FileCode = 42;
        TDataHdrImg H;
        H.Xsize = 99;
        H.HorzGrpImg = 9;
        int32_t ItemType = -7;
        EXPECT_FALSE(ImgLegacyHeaderRead(R, FH, H, &ItemType));
        EXPECT_EQ(R.Pos(), 0);
        EXPECT_EQ(FH.FileCode, 42);
        EXPECT_EQ(H.Xsize, 99);
        EXPECT_EQ(H.HorzGrpImg, 9);
        EXPECT_EQ(ItemType, -7);
    }
    // The file header on its own needs its 24 bytes.
    const QByteArray Short(23, '\1');
    TByteReader R(Short);
    TFileHdrImg FH;
    EXPECT_FALSE(FileHdrImgRead(R, FH));
    // The 23 bytes are all 1, so a partly read header would show a code other than 0.
    EXPECT_EQ(FH.FileCode, 0);
}

TEST(ImgHeader, ReaderFixUps)
{
    // A binning below 1 becomes 1. Palette index 8 is reset to 0, but only after it has helped to
    // choose the type: flag 0x10 with palette 8 gives itRGB24, and resetting it first would give
    // itByte. With flag 0x200 the type stays itWord, and the index is reset all the same.
    struct Case {
        const char *Name;
        int32_t Horz, Vert, Palette, Flags;
        int32_t WantHorz, WantVert, WantPalette, WantType;
    };
    const Case Cases[] = {
        {"binning 0 and negative", 0, -5, 0, 0x10, 1, 1, 0, itByte},
        {"colour mode 8 is RGB data, then reset", 1, 1, 8, 0x10, 1, 1, 0, itRGB24},
        {"RGB48", 1, 1, 8, 0x4000, 1, 1, 0, itRGB48},
        {"mono 16 stays mono with mode 8", 1, 1, 8, 0x200, 1, 1, 0, itWord},
        {"other palette kept", 3, 2, 7, 0x1000, 3, 2, 7, itFloat64},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        LegacyFixture F = MakeFixture();
        F.Put<int32_t>(20, C.Flags);
        F.PutD<int32_t>(192, C.Horz);
        F.PutD<int32_t>(196, C.Vert);
        F.PutD<int32_t>(500, C.Palette);
        TByteReader R(F.Bytes);
        TFileHdrImg FH;
        TDataHdrImg H;
        int32_t Type = -1;
        ASSERT_TRUE(ImgLegacyHeaderRead(R, FH, H, &Type));
        EXPECT_EQ(H.HorzGrpImg, C.WantHorz);
        EXPECT_EQ(H.VertGrpImg, C.WantVert);
        EXPECT_EQ(H.IndexPalette, C.WantPalette);
        EXPECT_EQ(Type, C.WantType);
    }
}

TEST(ImgHeader, EmptyLongCommentTakesTheAnsiDataInfo)
{
    LegacyFixture F = MakeFixture();
    const char Ansi[] = "Probe \xE9 1"; // Windows-1252 e acute
    // sizeof counts the closing zero, so these ten bytes replace the whole of "Hello" and end the
    // text. The space after \xE9 also ends the hex escape in the literal.
    std::memcpy(F.Bytes.data() + 24 + 8, Ansi, sizeof Ansi);
    TByteReader R(F.Bytes);
    R.Skip(FileHdrImgSize);
    // LongComment is empty in a new header, and that is the condition for filling it from
    // DataInfo.
    TDataHdrImg H;
    ASSERT_TRUE(DataHdrImgLegacyRead(R, H));
    EXPECT_EQ(H.LongComment, QString::fromUtf8("Probe \u00e9 1"));

    // A DataInfo filling all 128 bytes has no terminator and is still read within the field.
    LegacyFixture G = MakeFixture();
    // The next field starts right after these 128 bytes with the non-zero value 250, so reading
    // past the end would add a character to the text.
    std::memset(G.Bytes.data() + 24 + 8, 'z', 128);
    TByteReader R2(G.Bytes);
    R2.Skip(FileHdrImgSize);
    TDataHdrImg H2;
    ASSERT_TRUE(DataHdrImgLegacyRead(R2, H2));
    EXPECT_EQ(H2.LongComment, QString(128, 'z'));
}

TEST(ImgHeader, PixelTypeFromFlagsFollowsTheBitOrder)
{
    // Several bits can be set at once and the first match wins: 0x1000 comes before 0x20, 0x20
    // before 0x200, 0x200 before 0x4000, and 0x4000 before 0x10. Palette 8 turns 0x1000 and 0x20
    // into itRGBF32 but leaves 0x200 and 0x80 as they are. The bits in the last case select no
    // type, even all together.
    struct Case {
        int32_t Flags, Palette, Want;
    };
    const Case Cases[] = {
        {0x1000 | 0x20 | 0x10, 0, itFloat64}, {0x20 | 0x200, 0, itFloat32}, {0x200 | 0x4000, 8, itWord},
        {0x4000 | 0x10, 0, itWord},           {0x10, 0, itByte},             {0x40, 0, itFloat32},
        {0x80, 8, itFloat32},                 {0x1000, 8, itRGBF32},         {0x20, 8, itRGBF32},
        {0x100 | 0x400 | 0x800 | 0x8000 | 0x10000 | 0x20000, 0, itNone},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(FileHdrImgItemType(C.Flags, C.Palette), C.Want) << std::hex << C.Flags;
}

TEST(ImgHeader, FileCodeSelectsTheTrailingLayouts)
{
    // Each limit is tested on both sides. The new layout starts at exactly 334000, and the axis
    // values stop being singles at exactly 777000.
    EXPECT_FALSE(FileHdrImgNewLayout(333000));
    EXPECT_FALSE(FileHdrImgNewLayout(333999));
    EXPECT_TRUE(FileHdrImgNewLayout(334000));
    EXPECT_TRUE(FileHdrImgAxisAsSingles(776999));
    EXPECT_FALSE(FileHdrImgAxisAsSingles(777000));
}
