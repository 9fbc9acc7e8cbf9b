// The image page of the own TIFF: what the writer puts in which tag, what
// the header and tool readers take back, and their repairs of older pages.
#include "files/ImgFile_L.h"

#include "ImgFileTest.h"
#include "TestBuffers.h"
#include "TestFiles.h"
#include "TestUtil.h"
#include "TiffTestDirs.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/Img_L.h"
#include "services/ProgVersion_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using testutil::ReadFileBytes;

// The setters take the bare private number, while the raw directory of a written file holds it
// with this base added: CraftPage sets 7, the entry is looked up as P + 7. Standard tags such as
// TiffTagModel go without the base on both sides.
constexpr int32_t P = TiffBaseWritten; // private tags as stored

// Color and FontName are the values that the read-back test looks for. ToolUID is not set, yet the
// first tool is expected back with 1.
TToolImg MakeTool(int32_t Type, std::vector<TDoublePoint> Pts)
{
    TToolImg T;
    T.TypeTool = Type;
    T.DblCoord = std::move(Pts);
    T.Color = 0x123456;
    T.FontName = "Arial";
    T.Enable = 1;
    return T;
}

// Pages are made in two ways and read in two ways. WritePage sends image 0 of Buff through the
// real writer, CraftPage sets a few tags by hand for pages the writer would not make. ReadHeader
// and ReadTools then go through the product's readers, each starting from a fresh object, so
// nothing of Buff can leak into what a test compares.
class PageTest : public testutil::TImgFileTest {
protected:
    // Image 0 with every field the page carries set to something of its own.
    void FillImage()
    {
        tImg &S = Buff->ImgArr[0];
        TDataHdrImg &D = S.DataHdrImg;
        // Days with the time as their fraction: 0.5882986111 of 86400 seconds is 50829 s, which is
        // 14 h 7 min 9 s.
        D.DateTime = 45356.5882986111; // 2024-03-05 14:07:09
        DataHdrImgSetDataInfo(D, "abc");
        // Has to stay empty for the description to fall back to DataInfo. The page tests expect
        // "abc" in its place.
        D.LongComment.clear();
        D.DataExposure = 250;
        D.EMSMagnification = 31500.5;
        D.EMSHightVoltage = 200000;
        D.EMSEnergy = 12.5f;
        D.MinZ = 1, D.MaxZ = 900, D.MeanZ = 45.5f, D.SumZ = 1e7;
        D.NumBits = 14;
        // A pair at index 1 with two different members shows the stored order: 3 must land at
        // value 1 and 4 at value 64 + 1 = 65.
        D.StripeCoord[1] = {3, 4};
        D.ImgPal[10] = {3, 2, 1}; // B, G, R
        D.MicroscopeType = "LIBRA 200";
        D.CameraType = "CCD-1";
        D.Firmware = "fw 2";
        D.AuthorCreator = "me";
        D.MagnName = "31.5 kx";
        D.CamLenName = "CL";
        // A character beyond ASCII, so a text cut down to seven bits would not compare equal.
        D.MicroscopeInfo = QStringLiteral("info \u00e9");
        D.IntensCalibrCoeff = 2.5;
        D.IntensUnitName = "<$nm$>";
        D.Specimen = "sp";
        D.nVersionCreated = 1020010050;
        D.dCalibrOffsetX = -1.5;
        D.EMSGoniomPosT = -7;
        D.ScanCond = "{scan: 1}";
        D.ShiftedColumns = {1.5, 2.5};
        D.bWasShifted = 1;
        D.stEftemFileData = "eftem";
        D.bIsStatDefined = 1;
        D.StatPrm.Xmax = 6;
        D.StatPrm.Mean = 3.25;
        D.StatPrm.accYcm = -0.5;
        S.FileHdrImg.LenSeries = 3;
        S.FileHdrImg.IndSeries = 2;
        // The point counts differ between most tools, so a reader that loses its place in the
        // shared point list gives wrong points to the tools that follow. The first two points of
        // the rectangle are opposite corners, 10 by 5 apart, and the cursor gets one point more
        // than it keeps on reading.
        tToolImgArr &L = S.OprHdrImg.ToolImgArr;
        L.clear();
        L.emplace_back(MakeTool(ttLine, {{1.25, 2.5}, {3.75, 4.125}, {5, 6}}));
        L.emplace_back(MakeTool(ttRectangle, {{1, 2}, {11, 7}, {11, 2}, {1, 7}}));
        L.emplace_back(MakeTool(ttMarker, {{2, 2}, {3, 3}, {4, 4}}));
        L.back()->TxtParam = "mark";
        L.emplace_back(MakeTool(ttCursor, {{3, 2}, {9, 9}}));
        L.emplace_back(MakeTool(ttPolygon, {{0, 0}, {6, 0}, {6, 4}, {0, 4}, {2.5, 1.5}}));
    }
    // Writes whatever Buff points to at the time of the call, with the pixel type image 0 has
    // then. Tests change the image or Buff itself first and call this afterwards.
    QString WritePage(int32_t Flags = ImgTiffFlagsSave, const QString &Name = "p.tif")
    {
        tTiffFile T;
        // EXPECT and not ASSERT in these helpers: a gtest ASSERT leaves the function with a plain
        // return, which does not compile where a value is returned.
        EXPECT_TRUE(TiffCreate(Dir + Name, TiffBaseWritten, T));
        EXPECT_TRUE(ImgFileWriteTiff(Buff, 0, Flags, ArrGetItemType(Buff->ImgArr[0].hImgZ), T, ImgTiffPixels));
        // Closing with true keeps the file. The RGBF32 test closes with false and then finds no
        // file.
        EXPECT_TRUE(TiffClose(T, true));
        return Dir + Name;
    }
    // A page of a 4 x 3 Word image with only the tags Set writes besides the
    // container's own.
    QString CraftPage(const std::function<void(tTiffFile &)> &Set, const QString &Name = "c.tif")
    {
        tTiffFile T;
        EXPECT_TRUE(TiffCreate(Dir + Name, TiffBaseWritten, T));
        // The page and its declared, sorted tags have to be there before the first value is set.
        TiffAddPage(T);
        TiffDeclareTags(T, 0);
        TiffSortTags(T);
        TiffSetImageTags(T, 0, 4, 3, 16);
        // The reader takes up a header only if this tag names a data type, so each crafted page
        // gets one. Set runs later and can replace it, as the case with 0x100 does.
        TiffSetTagLong(T, 7, fhiData16, true);
        Set(T);
        EXPECT_TRUE(TiffWritePage(T));
        TiffClose(T, true);
        return Dir + Name;
    }
    static TDataHdrImg ReadHeader(const QString &File, TFileHdrImg *FileHdr = nullptr)
    {
        TFileHdrImg F;
        TDataHdrImg D;
        // The reader can succeed and still leave the header untouched, as on a page without a
        // data-type bit. Preparing D first gives the checks defined values to compare with, such
        // as Xsize 0.
        ImgDataHdrInit(D);
        EXPECT_TRUE(ImgFileReadTiffFileHeader(F, D, nullptr, File, 0));
        if (FileHdr)
            *FileHdr = F;
        return D;
    }
    static tOprHdrImg ReadTools(const QString &File)
    {
        tOprHdrImg O;
        tTiffFile T;
        int32_t Pages = 0;
        EXPECT_TRUE(ImgFileOpenTiff(File, T, Pages));
        ImgFileReadTiffTools(O, T, 0);
        TiffClose(T, true);
        return O;
    }

};

// The file is taken apart by the test's own directory parser and not by the product's reader, so a
// mistake made alike in writer and reader still shows here.
TEST_F(PageTest, PageOfAFullySetImageTagByTag)
{
    FillImage();
    testutil::KeepAsSeed(WritePage(), "seed_full_page");
    const QByteArray B = ReadFileBytes(Dir + "p.tif");
    const auto Pages = TiffTestPages(B);
    ASSERT_EQ(Pages.size(), 1u);
    const auto &E = Pages[0].Entries;
    const auto Has = [&](int Tag) { return E.count(uint16_t(Tag)) > 0; };
    // at() throws for a missing tag, which gtest reports as a failure of this test, so no separate
    // check for presence is needed.
    const auto Val = [&](int Tag) { return TiffTestValues(B, E.at(uint16_t(Tag))); };
    const auto Text = [&](int Tag) {
        const tTiffTestEntry &X = E.at(uint16_t(Tag));
        // A TIFF entry holds tag, type and count in its first 8 bytes, then 4 bytes that are
        // either the value or its file offset. "abc" with its closing zero takes 4 bytes and sits
        // in the entry, "LIBRA 200" takes 10 and is found through the offset.
        const int64_t At = X.Count <= 4 ? X.At + 8 : X.Value;
        return QByteArray(B.constData() + At, qsizetype(X.Count)).chopped(1);
    };
    const auto TypeCount = [&](int Tag) { return std::pair<int, uint32_t>(E.at(uint16_t(Tag)).Type, E.at(uint16_t(Tag)).Count); };

    // In TIFF, sample format 1 is unsigned integer and 3 is IEEE floating point.
    EXPECT_EQ(Val(TiffTagSampleFormat), std::vector<uint32_t>{1});
    EXPECT_EQ(Val(P + 2), std::vector<uint32_t>{777000});
    EXPECT_EQ(Val(P + 3), std::vector<uint32_t>{3});
    EXPECT_EQ(Val(P + 7)[0], uint32_t(fhiData16 | ImgTiffFlagsSave));
    EXPECT_EQ(Text(TiffTagSoftware), ("Pictora Viewer " + ProgVersionText).toLatin1());
    EXPECT_EQ(Text(TiffTagDateTime), "2024:03:05 14:07:09");
    EXPECT_EQ(Text(TiffTagMake), "LIBRA 200");
    EXPECT_EQ(Text(TiffTagModel), "CCD-1");
    // An empty LongComment: the description is DataInfo, which then fills it.
    EXPECT_EQ(Text(TiffTagImageDescription), "abc");
    EXPECT_EQ(Buff->ImgArr[0].DataHdrImg.LongComment, "abc");
    // The first number is the TIFF field type: 2 is ASCII, 4 LONG, 7 UNDEFINED, 12 DOUBLE. These
    // text tags have a fixed length whatever the text in them.
    EXPECT_EQ(TypeCount(P + 9), std::make_pair(2, 128u));
    EXPECT_EQ(TypeCount(P + 56), std::make_pair(2, 256u));
    EXPECT_EQ(TypeCount(P + 11), std::make_pair(12, 1u));
    EXPECT_EQ(TypeCount(P + 45), std::make_pair(7, 768u));
    const auto Stripe = Val(P + 27);
    ASSERT_EQ(Stripe.size(), 128u);
    EXPECT_EQ(Stripe[1], 3u);  // first members first
    EXPECT_EQ(Stripe[65], 4u); // then the second members
    // Tag 150, the pixel count of the statistics, is not written even though statistics are set.
    // The header test still expects 35 in Num.
    EXPECT_FALSE(Has(P + 150));
    // The four blocks lie 16 tags apart, and each is probed at a LONG near its start and a DOUBLE
    // at its end: 151 and 165 for the first, 199 and 213 for the last, just before tag 214.
    for (int Base : {150, 166, 182, 198}) {
        EXPECT_EQ(TypeCount(P + Base + 1).first, 4) << Base;
        EXPECT_EQ(TypeCount(P + Base + 15).first, 12) << Base;
    }
    EXPECT_EQ(TypeCount(P + 214).first, 4);
    EXPECT_EQ(TypeCount(P + 217), std::make_pair(12, 1u));
    // Scan conditions: scrambled, the first byte undoes to "{".
    ASSERT_TRUE(Has(P + 143));
    EXPECT_EQ(char(uint8_t(B[qsizetype(E.at(P + 143).Value)]) ^ ImgScanCondKey), '{');
    // Tools: five per-tool values, 3 + 4 + 3 + 2 + 5 points.
    EXPECT_EQ(Val(P + 100), std::vector<uint32_t>{5});
    // The points of all tools lie in one run, and these counts are the only way to divide it. The
    // cursor is written with both of its points; the cut to one comes on reading.
    EXPECT_EQ(Val(P + 105), (std::vector<uint32_t>{3, 4, 3, 2, 5}));
    // Tag 106 stores a point as two 32-bit integers, 17 * 8 = 136 bytes, and tag 240 stores the
    // same points as two doubles, 17 * 16 = 272 bytes, which keeps their fractions.
    EXPECT_EQ(TypeCount(P + 106), std::make_pair(7, 17u * 8));
    EXPECT_EQ(TypeCount(P + 240), std::make_pair(7, 17u * 16));
    // Four sizes for each of the five tools, used or not, so tool i starts at value 4 * i.
    EXPECT_EQ(TypeCount(P + 110), std::make_pair(12, 20u));
    EXPECT_EQ(TypeCount(P + 111), std::make_pair(7, 5u * 255));
    EXPECT_TRUE(Has(P + 53)); // thumbnail
    EXPECT_TRUE(Has(P + 50)); // x axis
    EXPECT_FALSE(Has(P + 51));
    EXPECT_EQ(Val(P + 55), std::vector<uint32_t>{TiffLayoutVersion});
    EXPECT_EQ(Val(P + 101), std::vector<uint32_t>{TiffToolsMarker});
}

TEST_F(PageTest, SampleFormatAndResolutionFollowTypeAndCalibration)
{
    // Floating point for Single and Double, whatever their width.
    for (auto [Type, Format] : {std::pair{itFloat32, 3u}, {itFloat64, 3u}, {itRGB24, 1u}, {itByte, 1u}}) {
        // WritePage takes the type from the pixel array, so resizing with another type is enough
        // to change what is written.
        ASSERT_TRUE(ImgSetSize(Buff, 0, 7, 5, Type));
        const QByteArray B = ReadFileBytes(WritePage(0, QString("t%1.tif").arg(Type)));
        const auto E = TiffTestPages(B)[0].Entries;
        EXPECT_EQ(TiffTestValues(B, E.at(TiffTagSampleFormat))[0], Format) << Type;
        if (Type == itRGB24) {
            // Photometric 2 is RGB in TIFF.
            EXPECT_EQ(TiffTestValues(B, E.at(TiffTagPhotometric))[0], 2u);
        }
    }
    // Writes a page with the given calibration and returns numerator, denominator and unit of its
    // x resolution. The coefficient stays set in the image afterwards.
    const auto Res = [&](float Coeff) {
        Buff->ImgArr[0].DataHdrImg.MetricCoeffX = Coeff;
        const QByteArray B = ReadFileBytes(WritePage(0, "r.tif"));
        const auto E = TiffTestPages(B)[0].Entries;
        TByteReader R(B);
        // A RATIONAL is two 32-bit numbers, 8 bytes, so the entry always holds an offset to it and
        // never the value itself.
        R.Seek(E.at(TiffTagXResolution).Value);
        uint32_t N = 0, D = 0;
        R.ReadU32(N), R.ReadU32(D);
        return std::tuple{N, D, TiffTestValues(B, E.at(TiffTagResolutionUnit))[0]};
    };
    // Pixels in 10 units of length, compared below as pixels per centimetre (unit 3). The writer
    // fixes the numerator at 10^9 and rounds the denominator: 400 pixels would give 10^9 / 400 =
    // 2500000.
    const double Px = ImgMetricToPixelX(Buff, 0, 10.0, 1, -1);
    // Px is a divisor below, and a calibration that is not positive would take the writer's
    // neutral branch instead.
    ASSERT_GT(Px, 0);
    EXPECT_EQ(Res(Buff->ImgArr[0].DataHdrImg.MetricCoeffX),
              std::make_tuple(1000000000u, uint32_t(std::nearbyint(1e9 / Px)), 3u));
    // A calibration that is not positive keeps the neutral resolution.
    EXPECT_EQ(Res(-2.0f), std::make_tuple(100u, 1u, 2u));
}

TEST_F(PageTest, HeadersComeBackFromTheirPage)
{
    FillImage();
    const QString F = WritePage();
    TFileHdrImg FH;
    const TDataHdrImg R = ReadHeader(F, &FH);
    const TDataHdrImg &D = Buff->ImgArr[0].DataHdrImg;
    EXPECT_EQ(FH.FileCode, 777000);
    EXPECT_EQ(FH.IndSeries, 2);
    // Compared to the last bit, which the DateTime text with its whole seconds could not give
    // back.
    EXPECT_EQ(R.DateTime, D.DateTime);
    EXPECT_EQ(R.DataInfo, D.DataInfo);
    EXPECT_EQ(R.EMSMagnification, 31500.5);
    EXPECT_EQ(R.EMSEnergy, 12.5f);
    EXPECT_EQ(R.StripeCoord, D.StripeCoord);
    EXPECT_EQ(R.ImgPal[10].R, 1);
    EXPECT_EQ(R.ImgPal[10].B, 3);
    EXPECT_EQ(R.MicroscopeType, "LIBRA 200");
    EXPECT_EQ(R.CameraType, "CCD-1");
    EXPECT_EQ(R.Firmware, "fw 2");
    EXPECT_EQ(R.AuthorCreator, "me");
    EXPECT_EQ(R.MagnName, "31.5 kx");
    EXPECT_EQ(R.MicroscopeInfo, QStringLiteral("info \u00e9"));
    EXPECT_EQ(R.LongComment, "abc");
    EXPECT_EQ(R.IntensCalibrCoeff, 2.5);
    EXPECT_EQ(R.IntensUnitName, "<$nm$>");
    EXPECT_EQ(R.nVersionCreated, 1020010050u);
    // Nothing in FillImage sets this: a written page carries the running program's version here,
    // while nVersionCreated keeps the image's own.
    EXPECT_EQ(R.nVersionModified, uint64_t(ProgVersionNum));
    EXPECT_EQ(R.dCalibrOffsetX, -1.5);
    EXPECT_EQ(R.EMSGoniomPosT, -7);
    EXPECT_EQ(R.ScanCond, "{scan: 1}");
    EXPECT_EQ(R.ShiftedColumns, D.ShiftedColumns);
    EXPECT_EQ(R.bWasShifted, 1);
    EXPECT_EQ(R.stEftemFileData, "eftem");
    EXPECT_EQ(R.StatPrm.Xmax, 6);
    EXPECT_EQ(R.StatPrm.Mean, 3.25);
    EXPECT_EQ(R.StatPrm.accYcm, -0.5);
    // 7 x 5 pixels. FillImage sets no Num, so the value does not come from there.
    EXPECT_EQ(R.StatPrm.Num, 35u);
    // FillImage sets only MaxZ, and the upper end of the range is expected to follow it.
    EXPECT_EQ(R.rngZMax, 900);
    EXPECT_EQ(R.Xsize, 7);
}

// Each row crafts a page with a few tags and checks what the reader makes of them. Missing or odd
// values get a usable replacement: no intensity unit becomes "<$Counts$>", a bare "nm" is wrapped
// to "<$nm$>", a coefficient of 1e-9 becomes 1.0, and a pixel count of -5 becomes 4 * 3 = 12 from
// tags 14 and 15.
TEST_F(PageTest, ReaderRepairsOlderPages)
{
    struct Case {
        const char *Name;
        std::function<void(tTiffFile &)> Set;
        std::function<void(const TDataHdrImg &)> Check;
    };
    // Makes a setter for one LONG tag. It captures by value because the setter runs later, in
    // CraftPage, when Tag and V are gone.
    const auto Long = [](int Tag, int32_t V) { return [=](tTiffFile &T) { TiffSetTagLong(T, Tag, V, true); }; };
    // A magnification stored as LONG is read in two ways: 5000 is the number itself, while
    // 1148846080 is 0x447A0000, the bit pattern of the single 1000.0. The statistics flag depends
    // on the version in tag 218: 1020010044 drops it, 1020010045 keeps it.
    const std::vector<Case> Cases = {
        {"magnification LONG below 10^7", Long(11, 5000), [](auto &D) { EXPECT_EQ(D.EMSMagnification, 5000); }},
        {"magnification LONG holding a single", Long(11, 1148846080),
         [](auto &D) { EXPECT_EQ(D.EMSMagnification, 1000.0); }},
        {"magnification FLOAT", [](tTiffFile &T) { TiffSetTagFloat(T, 11, 2.5f, true); },
         [](auto &D) { EXPECT_EQ(D.EMSMagnification, 2.5); EXPECT_EQ(D.MagnName, "2.5"); }},
        {"microscope stored in Model",
         [](tTiffFile &T) {
             // Written pages hold the microscope in Make and the camera in Model. Here they are
             // the other way round, and the reader has to tell by the text in Model; "CAM" in the
             // next case must not trigger the exchange.
             TiffSetTagAnsi(T, TiffTagModel, "ZEISS912 XYZ", false);
             TiffSetTagAnsi(T, TiffTagMake, "CCD-1", false);
         },
         [](auto &D) { EXPECT_EQ(D.MicroscopeType, "ZEISS912 XYZ"); EXPECT_EQ(D.CameraType, "CCD-1"); }},
        {"camera stays in Model", [](tTiffFile &T) { TiffSetTagAnsi(T, TiffTagModel, "CAM", false); },
         [](auto &D) { EXPECT_EQ(D.CameraType, "CAM"); }},
        {"statistics flag of an old version",
         [](tTiffFile &T) { TiffSetTagLong(T, 118, 1, true); TiffSetTagInt64(T, 218, 1020010044, true); },
         [](auto &D) { EXPECT_EQ(D.bIsStatDefined, 0); }},
        {"statistics flag from the version on",
         [](tTiffFile &T) { TiffSetTagLong(T, 118, 1, true); TiffSetTagInt64(T, 218, 1020010045, true); },
         [](auto &D) { EXPECT_EQ(D.bIsStatDefined, 1); }},
        {"no intensity unit", [](tTiffFile &) {}, [](auto &D) { EXPECT_EQ(D.IntensUnitName, "<$Counts$>"); }},
        {"bare intensity unit", [](tTiffFile &T) { TiffSetTagWide(T, 137, "nm", true); },
         [](auto &D) { EXPECT_EQ(D.IntensUnitName, "<$nm$>"); }},
        {"tiny intensity coefficient", [](tTiffFile &T) { TiffSetTagDouble(T, 136, 1e-9, true); },
         [](auto &D) { EXPECT_EQ(D.IntensCalibrCoeff, 1.0); }},
        {"shift flag from drift and columns",
         [](tTiffFile &T) {
             // Only the drift and the column list are set, so bWasShifted has to be derived from
             // them.
             TiffSetTagLong(T, 40, 3, true);
             const double V[2] = {1, 2};
             TiffSetTagData(T, 222, ttDouble, 2, V, true);
         },
         [](auto &D) { EXPECT_EQ(D.bWasShifted, 1); EXPECT_EQ(D.ShiftedColumns.size(), 2u); }},
        {"scan conditions not starting with {",
         [](tTiffFile &T) {
             // Scrambled the way the writer does it, so the text is undone correctly to "scan" and
             // dropped only for its missing "{".
             const QByteArray B = ImgScanCondScramble("scan");
             TiffSetTagData(T, 143, ttByte, B.size(), B.constData(), true);
         },
         [](auto &D) { EXPECT_TRUE(D.ScanCond.isEmpty()); }},
        {"no data-type bit: the header is left as prepared", Long(7, 0x100),
         [](auto &D) { EXPECT_EQ(D.Xsize, 0); EXPECT_TRUE(D.LongComment.isEmpty()); }},
        {"negative pixel count of the statistics",
         [](tTiffFile &T) { TiffSetTagLong(T, 150, -5, true); TiffSetTagLong(T, 14, 4, true); TiffSetTagLong(T, 15, 3, true); },
         [](auto &D) { EXPECT_EQ(D.StatPrm.Num, 12u); }},
    };
    int k = 0;
    for (const Case &C : Cases) {
        // The checks share one loop, so the trace is what names the failing case in the output.
        SCOPED_TRACE(C.Name);
        const TDataHdrImg D = ReadHeader(CraftPage(C.Set, QString("c%1.tif").arg(k++)));
        C.Check(D);
    }
}

TEST_F(PageTest, ToolsComeBackWithExactPointsAndTheirTypeRepairs)
{
    FillImage();
    const tOprHdrImg O = ReadTools(WritePage());
    ASSERT_EQ(O.ToolImgArr.size(), 5u);
    const TToolImg &Line = *O.ToolImgArr[0];
    // Exact fractions show that the points came from the doubles of tag 240, since the integers of
    // tag 106 could not hold 1.25.
    EXPECT_EQ(Line.DblCoord, (TDynDoublePointArr{{1.25, 2.5}, {3.75, 4.125}, {5, 6}}));
    EXPECT_EQ(Line.Color, 0x123456u);
    EXPECT_EQ(Line.FontName, "Arial");
    EXPECT_EQ(Line.ToolUID, 1u);
    // MakeTool sets no sizes, so these follow from the corners: 11 - 1 = 10 and 7 - 2 = 5.
    EXPECT_EQ(O.ToolImgArr[1]->Params[0], 10); // from the points
    EXPECT_EQ(O.ToolImgArr[1]->Params[1], 5);
    // FillImage put the text into TxtParam; for a marker the reader hands it over in WideParam.
    EXPECT_EQ(O.ToolImgArr[2]->WideParam, "mark");
    EXPECT_EQ(O.ToolImgArr[3]->DblCoord.size(), 1u); // a Cursor has one point
    EXPECT_EQ(O.ToolImgArr[4]->DblCoord.size(), 5u);
    EXPECT_EQ(O.ToolImgArr[4]->DblCoord[4], (TDoublePoint{2.5, 1.5}));

    // No tools: nothing written, the list stays.
    Buff->ImgArr[0].OprHdrImg.ToolImgArr.clear();
    tOprHdrImg Kept = ReadTools(WritePage(0, "none.tif"));
    EXPECT_TRUE(Kept.ToolImgArr.empty());
}

// Every kind, drawn as the kind makes it, saved into a tools file and into a
// page and read back into a fresh image both ways: the same points, sizes
// and labels (a Circle keeps its edge point, a Rectangle its four corners).
TEST_F(PageTest, EveryKindComesBackTheSameFromAToolsFileAndFromAPage)
{
    // Image 0 holds the drawn tools, image 1 receives those read from the tools file. With both in
    // one buffer the original list stays untouched for the comparisons.
    PImgBuffer B = FBuffs.New("TOOLS", 2, 64, 48, itWord);
    // Kinds the image already holds (its Cursor, a scale bar, a legend) are
    // not made a second time.
    for (int32_t Type = 0; Type < ToolTypeCount; ++Type)
        if (ToolKindFind(Type))
            ImgToolCreate(B, 0, Type, 0);
    std::vector<int32_t> Types;
    for (const TToolImgPtr &E : B->ImgArr[0].OprHdrImg.ToolImgArr) {
        ASSERT_TRUE(E);
        TToolImg &X = *E;
        // Whole pixels: a tools file keeps no fractions.
        for (TDoublePoint &P : X.DblCoord)
            P = {std::nearbyint(P.X), std::nearbyint(P.Y)};
        X.Visible = -1;
        const QString N = QString::number(X.TypeTool);
        // The kind's number in each text makes labels swapped between tools show up.
        X.Tag = "tag " + N;
        X.TxtParam = "text " + N;
        X.WideParam = "wide " + N;
        Types.push_back(X.TypeTool);
    }
    for (int32_t Type = 0; Type < ToolTypeCount; ++Type) {
        // Polygons and polylines keep any number of points.
        if (ImgToolFixedPointCount(Type) > 0) {
            // Guards the test itself: a kind that ImgToolCreate did not add would otherwise go
            // uncompared without notice.
            EXPECT_NE(std::find(Types.begin(), Types.end(), Type), Types.end()) << "no tool of kind " << Type;
        }
    }
    const tToolImgArr &Drawn = B->ImgArr[0].OprHdrImg.ToolImgArr;

    const auto Same = [&](const tToolImgArr &Back, const char *Route) {
        // Stops before the loop indexes a shorter list. ASSERT leaves only this lambda, so the
        // other route is still tested.
        ASSERT_EQ(Back.size(), Drawn.size()) << Route;
        for (size_t i = 0; i < Drawn.size(); ++i) {
            const TToolImg &A = *Drawn[i], &R = *Back[i];
            const std::string What = std::string(Route) + ", kind " + std::to_string(A.TypeTool);
            EXPECT_EQ(R.TypeTool, A.TypeTool) << What;
            EXPECT_EQ(R.DblCoord, A.DblCoord) << What;
            for (size_t k = 0; k < A.Params.size(); ++k) {
                if (A.TypeTool != ttColorGrid || k != 2) { // a colour grid's node list
                    EXPECT_EQ(R.Params[k], A.Params[k]) << What << ", size " << k;
                }
            }
            EXPECT_EQ(R.RotAngle, A.RotAngle) << What;
            EXPECT_EQ(R.Tag, A.Tag) << What;
            EXPECT_EQ(R.TxtParam, A.TxtParam) << What;
            EXPECT_EQ(R.WideParam, A.WideParam) << What;
        }
    };

    QBuffer File;
    File.open(QIODevice::ReadWrite);
    int32_t Written = 0;
    ASSERT_TRUE(ImgToolWriteFile(B, 0, {}, File, Written));
    // A QBuffer has one position for reading and writing, and after the write it stands at the
    // end.
    File.seek(0);
    ASSERT_TRUE(ImgToolReadFile(B, 1, {}, false, File));
    Same(B->ImgArr[1].OprHdrImg.ToolImgArr, "tools file");

    const PImgBuffer Kept = Buff;
    // WritePage works on the fixture's Buff, so B takes its place for this one call. Buff is put
    // back before anything else uses it.
    Buff = B;
    const QString Page = WritePage();
    Buff = Kept;
    Same(ReadTools(Page).ToolImgArr, "page");
}

TEST_F(PageTest, IncompleteToolTagsOfOtherWritersAreReadSafely)
{
    // Returns a setter for the tags that announce N tools: count, marker and kinds. It sets no
    // points, so each case adds only the tags it is about.
    const auto Tools = [](int32_t N) {
        return [=](tTiffFile &T) {
            TiffSetTagShort(T, 100, uint16_t(N), true);
            TiffSetTagLong(T, 101, int32_t(TiffToolsMarker), true);
            // At most four kinds are stored, so with N = 10001 the list of kinds is far shorter
            // than the count says.
            std::vector<uint32_t> Types(size_t(std::min(N, 4)), 4); // polygons
            TiffSetTagData(T, 102, ttLong, int64_t(Types.size()), Types.data(), true);
        };
    };
    // Without tag 105 the tools have no points, whatever tag 117 holds.
    tOprHdrImg O = ReadTools(CraftPage([&](tTiffFile &T) {
        Tools(2)(T);
        // One value for each tool: the second tool must get 7, which also shows that the tag was
        // read although there are no points.
        const uint32_t Active[2] = {5, 7};
        TiffSetTagData(T, 117, ttLong, 2, Active, true);
    }, "a.tif"));
    ASSERT_EQ(O.ToolImgArr.size(), 2u);
    EXPECT_TRUE(O.ToolImgArr[0]->DblCoord.empty());
    EXPECT_EQ(O.ToolImgArr[1]->Active, 7);

    // A count the point tags cannot hold is cut to what they hold.
    O = ReadTools(CraftPage([&](tTiffFile &T) {
        Tools(1)(T);
        // Tag 106 below holds 16 bytes, which is two points of 8 bytes, so 1000000000 has to come
        // down to 2.
        const uint32_t N = 1000000000;
        TiffSetTagData(T, 105, ttLong, 1, &N, true);
        const int32_t Pts[4] = {1, 2, 3, 4};
        TiffSetTagData(T, 106, ttUndefined, 16, Pts, true);
    }, "b.tif"));
    ASSERT_EQ(O.ToolImgArr.size(), 1u);
    EXPECT_EQ(O.ToolImgArr[0]->DblCoord, (TDynDoublePointArr{{1, 2}, {3, 4}}));

    // A negative count: the page's tools are not read.
    O.ToolImgArr.clear();
    O = ReadTools(CraftPage([&](tTiffFile &T) {
        Tools(1)(T);
        const int32_t N = -3;
        TiffSetTagData(T, 105, ttLong, 1, &N, true);
    }, "c.tif"));
    EXPECT_TRUE(O.ToolImgArr.empty());

    // More than the list can hold.
    O = ReadTools(CraftPage(Tools(10001), "d.tif"));
    // The limit is 10000 tools; one more is announced and the list is cut, not refused.
    EXPECT_EQ(O.ToolImgArr.size(), 10000u);
}

// Numbers no image holds, as a damaged page gives them: the tools stay, with
// their numbers brought within the pixel range as a tools file's are.
TEST_F(PageTest, ToolNumbersBeyondThePixelRangeAreBroughtWithinIt)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN(), Inf = std::numeric_limits<double>::infinity();
    const tOprHdrImg O = ReadTools(CraftPage([&](tTiffFile &T) {
        TiffSetTagShort(T, 100, 3, true);
        TiffSetTagLong(T, 101, int32_t(TiffToolsMarker), true);
        // Seven points in all, 2 + 3 + 2, so the 14 doubles of tag 240 take 112 bytes and the
        // ellipse starts at value 4, with 1e300.
        const uint32_t Types[3] = {ttRectangle, ttEllipse, ttWaterMark}, Points[3] = {2, 3, 2};
        TiffSetTagData(T, 102, ttLong, 3, Types, true);
        TiffSetTagData(T, 105, ttLong, 3, Points, true);
        const double Pts[14] = {NaN, 1, 2, 3, 1e300, 2, 3, 4, 5, 6, -Inf, 2, 3, 4};
        TiffSetTagData(T, 240, ttUndefined, 112, Pts, true);
        const double Params[12] = {NaN, Inf, 0, 0, 1e308, 2, 3, 4, -1e308, NaN, 0, 0};
        TiffSetTagData(T, 110, ttDouble, 12, Params, true);
        const double Turns[3] = {Inf, NaN, -1e300};
        TiffSetTagData(T, 121, ttDouble, 3, Turns, true);
    }));
    ASSERT_EQ(O.ToolImgArr.size(), 3u);
    // The rule behind the expected values: NaN becomes 0, anything too large in size, infinity
    // included, becomes this limit with its sign kept, and numbers within the range stay as they
    // are.
    const double Max = ToolReadValueMax;
    const TToolImg &R = *O.ToolImgArr[0], &E = *O.ToolImgArr[1], &W = *O.ToolImgArr[2];
    EXPECT_EQ(R.TypeTool, ttRectangle);
    // Only two points were stored; a rectangle is filled up to four with zeros.
    EXPECT_EQ(R.DblCoord, (TDynDoublePointArr{{0, 1}, {2, 3}, {0, 0}, {0, 0}}));
    // The sizes here are the stored NaN and infinity after limiting. Taken from the corners (0, 1)
    // and (2, 3) they would both be 2.
    EXPECT_EQ(R.Params[0], 0);
    EXPECT_EQ(R.Params[1], Max);
    EXPECT_EQ(R.RotAngle, Max);
    EXPECT_EQ(E.DblCoord, (TDynDoublePointArr{{Max, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(E.Params, (std::array<double, 4>{Max, 2, 3, 4}));
    EXPECT_EQ(E.RotAngle, 0);
    EXPECT_EQ(W.DblCoord, (TDynDoublePointArr{{-Max, 2}, {3, 4}}));
    EXPECT_EQ(W.Params[0], -Max);
    EXPECT_EQ(W.Params[1], 0);
    EXPECT_EQ(W.RotAngle, -Max);
}

TEST_F(PageTest, ColorGridsReadFromAPageGetUnmarkedNodesBetweenTheirCorners)
{
    // Sizes 3, and 0 (no grid has it: laid out with 4).
    const tOprHdrImg O = ReadTools(CraftPage([](tTiffFile &T) {
        TiffSetTagShort(T, 100, 2, true);
        TiffSetTagLong(T, 101, int32_t(TiffToolsMarker), true);
        const uint32_t Types[2] = {19, 19}, Points[2] = {2, 2};
        TiffSetTagData(T, 102, ttLong, 2, Types, true);
        TiffSetTagData(T, 105, ttLong, 2, Points, true);
        const int32_t Pts[8] = {10, 10, 70, 70, 0, 0, 8, 8};
        TiffSetTagData(T, 106, ttUndefined, 32, Pts, true);
        // Four sizes for each tool, so the first grid has size 3 and the second, starting at value
        // 4, has size 0.
        const double Params[8] = {3, 0, 0, 0, 0, 0, 0, 0};
        TiffSetTagData(T, 110, ttDouble, 8, Params, true);
    }));
    ASSERT_EQ(O.ToolImgArr.size(), 2u);
    const TToolImg &A = *O.ToolImgArr[0];
    ASSERT_TRUE(A.ColorPoints);
    // Size 3 counts the steps, so there are 3 + 1 = 4 nodes each way and 16 in all.
    ASSERT_EQ(A.ColorPoints->ClrPoints.size(), 16u);
    // The corners (10, 10) and (70, 70) are 60 apart, in 3 steps of 20, so the node one step in on
    // both axes is at 10 + 20 = 30. Its caption counts from 1.
    EXPECT_EQ(A.ColorPoints->ClrPoints[2].Point, (TPoint{30, 30}));
    EXPECT_EQ(A.ColorPoints->ClrPoints[2].stCaption, "2,2");
    EXPECT_FALSE(A.ColorPoints->ClrPoints[2].Visible);
    EXPECT_FALSE(A.ColorPoints->bIsAddedMode);
    const TToolImg &B = *O.ToolImgArr[1];
    ASSERT_TRUE(B.ColorPoints);
    // The size used for the layout is also stored back, so Params agrees with the (4 + 1) * (4 +
    // 1) = 25 nodes.
    EXPECT_EQ(B.Params[0], 4);
    EXPECT_EQ(B.ColorPoints->ClrPoints.size(), 25u);
    // Compares the pointers: each grid must own its nodes, or marking one would change the other.
    EXPECT_NE(A.ColorPoints, B.ColorPoints);
}

TEST_F(PageTest, Rgbf32IsRefusedBeforeAnythingIsAdded)
{
    tTiffFile T;
    ASSERT_TRUE(TiffCreate(Dir + "f.tif", TiffBaseWritten, T));
    // The size before the call is kept to show that the refusal comes before any page is added to
    // T.
    const size_t Before = T.TiffsData.size();
    try {
        // The type is passed directly, so the image in Buff need not have it.
        ImgFileWriteTiff(Buff, 0, 0, itRGBF32, T, ImgTiffPixels);
        ADD_FAILURE() << "no exception";
    } catch (const EPictoraError &E) {
        // what() gives a C string, so STREQ compares the text where EXPECT_EQ would compare
        // addresses.
        EXPECT_STREQ(E.what(), "Type must be different than RGBF32!!!");
    }
    EXPECT_EQ(T.TiffsData.size(), Before);
    TiffClose(T, false);
    EXPECT_FALSE(QFile::exists(Dir + "f.tif"));
}

} // namespace
