// The pixel drawing context: options, colour values, line stepping, burning
// with its exact restore, and burns that reach outside the array.
#include "imagebuffer/BufPxl_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "BufPxlFixture.h"
#include "services/XMLConfig_L.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A context with a canvas (a small image, so that the pen has somewhere to
// live), freed with the object.
struct TCtx {
    QImage Img{16, 16, QImage::Format_RGB32};
    TCanvas Canvas{&Img};
    tBufPxl Bp;
    explicit TCtx(TColor Pen = clRed)
    {
        Img.fill(Qt::white);
        Canvas.Pen.Color = Pen;
        BufPxlInit(Bp);
        BufPxlSetCanvas(Bp, &Canvas);
    }
    ~TCtx() { BufPxlDone(Bp); }
    std::vector<std::pair<int32_t, int32_t>> Saved() const
    {
        std::vector<std::pair<int32_t, int32_t>> V;
        for (int32_t i = 0; i < Bp.NumPxl; ++i)
            V.emplace_back(Bp.PxlArr[size_t(i)].pxlX, Bp.PxlArr[size_t(i)].pxlY);
        return V;
    }
};

// The options back to their start values after each test.
class BufPxlTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        BufPxlDone();
        BufPxlInit();
    }
};

using TPts = std::vector<std::pair<int32_t, int32_t>>;

// The stepping rule, walked point by point from end to end.
TPts ReferenceLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    TPts V;
    const int32_t SX = X2 < X1 ? -1 : 1, SY = Y2 < Y1 ? -1 : 1;
    const int32_t DX = std::abs(X2 - X1), DY = std::abs(Y2 - Y1);
    int32_t X = X1, Y = Y1;
    V.emplace_back(X, Y);
    if (DY < DX) {
        int32_t E = 2 * DY - DX;
        while (X != X2) {
            X += SX;
            if (E < 0)
                E += 2 * DY;
            else {
                Y += SY;
                E += 2 * DY - 2 * DX;
            }
            V.emplace_back(X, Y);
        }
    } else {
        int32_t E = 2 * DX - DY;
        while (Y != Y2) {
            Y += SY;
            if (E < 0)
                E += 2 * DX;
            else {
                X += SX;
                E += 2 * DX - 2 * DY;
            }
            V.emplace_back(X, Y);
        }
    }
    return V;
}

TEST_F(BufPxlTest, ContextStartsEmptyAndGrowsItsSavedPixelsBy1024)
{
    TCtx C;
    EXPECT_EQ(C.Bp.PxlArr.size(), 1u);
    EXPECT_EQ(C.Bp.NumPxl, 0);
    EXPECT_NE(C.Bp.PaintPxl, 0);
    EXPECT_EQ(C.Bp.SavePxl, 0);
    EXPECT_EQ(C.Bp.BurnPxl, 0);
    EXPECT_EQ(C.Bp.hBurnImg, -1);

    C.Bp.SavePxl = -1;
    const std::vector<std::pair<int32_t, size_t>> Steps = {{1, 1}, {2, 1025}, {1025, 1025}, {1026, 2049}};
    for (const auto &[N, Len] : Steps) {
        while (C.Bp.NumPxl < N)
            BufPxlPutPixel(C.Bp, 0, 0);
        EXPECT_EQ(C.Bp.PxlArr.size(), Len) << N;
    }
    BufPxlForget(C.Bp);
    EXPECT_EQ(C.Bp.NumPxl, 0);
    EXPECT_EQ(C.Bp.PxlArr.size(), 2049u);
    BufPxlDone(C.Bp);
    EXPECT_TRUE(C.Bp.PxlArr.empty());
    EXPECT_EQ(C.Bp.bpCanvas, nullptr);
}

TEST_F(BufPxlTest, OptionsStartValuesAndLegendClamp)
{
    tBufPxlOptions O;
    O.IsFillTools = false;
    O.LegendTransparency = -9;
    BufPxlGetOptions(O);
    EXPECT_TRUE(O.IsFillTools);
    EXPECT_FALSE(O.IsThickTools);
    EXPECT_EQ(O.FillToolsColor, 0x0000FFFFu);
    EXPECT_EQ(O.ThickToolsColor, 0u);
    EXPECT_EQ(O.LegendTransparency, 1);
    EXPECT_EQ(BufPxlFillTransparency, 75);

    for (const auto &[In, Out] : std::vector<std::pair<int32_t, int32_t>>{{7, 3}, {-1, 0}, {2, 2}, {0, 0}}) {
        BufPxlSetLabelTransparency(In);
        EXPECT_EQ(BufPxlLabelTransparency, Out) << In;
    }
}

TEST_F(BufPxlTest, OptionsGoThroughTheSettingsFileByName)
{
    const QString Root = "Pictora//ImageBuffer";
    TXMLConfig Cfg;
    ASSERT_TRUE(Cfg.NewConfig("Pictora"));
    BufPxlTranslucentFill = false;
    BufPxlFillTransparency = 40;
    IsThickTools = true;
    EXPECT_TRUE(BufPxlWriteOptions(Cfg, Root));
    bool B = true;
    int32_t I = 0;
    EXPECT_TRUE(Cfg.GetData(Root, "IsFillTools", "", B, true));
    EXPECT_FALSE(B);
    EXPECT_TRUE(Cfg.GetData(Root, "FillToolsTransparency", "", I, 0));
    EXPECT_EQ(I, 40);
    EXPECT_TRUE(Cfg.GetData(Root, "IsThickTools", "", B, false));
    EXPECT_TRUE(B);

    BufPxlTranslucentFill = true;
    BufPxlFillTransparency = 75;
    IsThickTools = false;
    EXPECT_TRUE(BufPxlReadOptions(Cfg, Root));
    EXPECT_FALSE(BufPxlTranslucentFill);
    EXPECT_EQ(BufPxlFillTransparency, 40);
    EXPECT_TRUE(IsThickTools);

    // Missing entries: the fill on, thick tools off, the transparency kept;
    // a percentage beyond 100 is taken as 100.
    TXMLConfig Empty;
    ASSERT_TRUE(Empty.NewConfig("Pictora"));
    EXPECT_FALSE(BufPxlReadOptions(Empty, Root));
    EXPECT_TRUE(BufPxlTranslucentFill);
    EXPECT_FALSE(IsThickTools);
    EXPECT_EQ(BufPxlFillTransparency, 40);
    ASSERT_TRUE(Empty.PutData(Root, "FillToolsTransparency", "", int32_t(150), true));
    BufPxlReadOptions(Empty, Root);
    EXPECT_EQ(BufPxlFillTransparency, 100);
}

TEST_F(BufPxlTest, ColourToItemValueByArrayType)
{
    struct TCase {
        int32_t ArrType;
        double Min, Max;
        TColor Color;
        TRGBF32 Want; // b, g, r
    };
    const float Half = float(128.0 / 255.0);
    const TCase Cases[] = {
        {itByte, 0, 255, clRed, {76.5f, 76.5f, 76.5f}},       // the grey of red
        {itWord, 100, 355, clRed, {176.5f, 176.5f, 176.5f}},  // mapped onto Min..Max
        {itFloat32, 0, 1, clWhite, {1, 1, 1}},
        {itRGB24, 0, 1, 0x00336699, {0x33, 0x66, 0x99}},      // bytes, not scaled
        {itRGB48, 0, 65535, clRed, {0, 0, 65535}},        // channels span the range
        {itRGBF32, 0, 1, 0x00808080, {Half, Half, Half}},
        {itRGBF32, -1, 1, clBlue, {1, -1, -1}},
    };
    for (const TCase &T : Cases) {
        tBufPxl Bp;
        BufPxlInit(Bp);
        Bp.ArrType = T.ArrType;
        Bp.MinVal = T.Min;
        Bp.MaxVal = T.Max;
        TRGBF32 V{};
        BufPxlColorToValue(V, Bp, T.Color);
        EXPECT_FLOAT_EQ(V.b, T.Want.b) << T.ArrType;
        EXPECT_FLOAT_EQ(V.g, T.Want.g) << T.ArrType;
        EXPECT_FLOAT_EQ(V.r, T.Want.r) << T.ArrType;
    }
}

TEST_F(BufPxlTest, LineVisitsBothEndsSteppingAlongTheLongerAxis)
{
    struct TCase {
        int32_t X1, Y1, X2, Y2;
        TPts Want;
    };
    const TCase Cases[] = {
        {5, 5, 5, 5, {{5, 5}}},
        {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
    };
    for (const TCase &T : Cases) {
        TCtx C;
        C.Bp.SavePxl = -1;
        BufPxlLine(C.Bp, T.X1, T.Y1, T.X2, T.Y2, false, false);
        EXPECT_EQ(C.Saved(), T.Want) << T.X1 << "," << T.Y1 << " " << T.X2 << "," << T.Y2;
    }
}

TEST_F(BufPxlTest, LongLinesVisitExactlyTheirPointsNearTheTarget)
{
    // The part of a line inside the target is found without walking the
    // rest; it must be the same points the walk would give.
    const int32_t Lines[][4] = {{-1000, -400, 1000, 400}, {1000, 403, -1000, -397}, {-37, 900, 25, -800},
                                {7, -5000, 9, 5000},      {-300, 8, 300, 8},        {20, 20, -5, -5},
                                {-50, 3, 60, 14}};
    for (const auto &L : Lines) {
        TCtx C;
        C.Bp.SavePxl = -1;
        BufPxlLine(C.Bp, L[0], L[1], L[2], L[3], false, false);
        TPts Want;
        for (const auto &P : ReferenceLine(L[0], L[1], L[2], L[3]))
            if (P.first >= -1 && P.first <= 16 && P.second >= -1 && P.second <= 16)
                Want.push_back(P);
        EXPECT_EQ(C.Saved(), Want) << L[0] << "," << L[1] << " " << L[2] << "," << L[3];
    }
}

TEST_F(BufPxlTest, SaveModeRecordsCanvasColoursAndPaintsOnlyWithPaintPxl)
{
    TCtx C(clBlue);
    C.Img.setPixel(2, 3, qRgb(1, 2, 3));
    C.Bp.SavePxl = -1;
    C.Bp.PaintPxl = 0;
    BufPxlPutPixel(C.Bp, 2, 3);
    EXPECT_EQ(C.Bp.PxlArr[0].pxlC, 0x00030201u);
    EXPECT_EQ(C.Img.pixel(2, 3), qRgb(1, 2, 3));
    C.Bp.PaintPxl = -1;
    BufPxlPutPixel(C.Bp, 2, 3);
    EXPECT_EQ(C.Bp.PxlArr[1].pxlC, 0x00030201u);
    EXPECT_EQ(C.Img.pixel(2, 3), qRgb(0, 0, 255));
    // Canvas mode: painted, nothing saved.
    C.Bp.SavePxl = 0;
    BufPxlPutPixel(C.Bp, 4, 4);
    EXPECT_EQ(C.Bp.NumPxl, 2);
    EXPECT_EQ(C.Img.pixel(4, 4), qRgb(0, 0, 255));
}

TEST_F(BufPxlTest, CanvasLineIgnoresHaloAndLaysThickBorderUnderIt)
{
    TCtx C;
    BufPxlLine(C.Bp, 0, 5, 6, 5, true, false);
    EXPECT_EQ(C.Img.pixel(2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(C.Img.pixel(2, 4), qRgb(255, 255, 255));
    EXPECT_EQ(C.Bp.NumPxl, 0);

    IsThickTools = true;
    C.Canvas.Brush = TCanvasBrush{clLime, bsClear};
    BufPxlLine(C.Bp, 0, 10, 6, 10, false, false);
    EXPECT_EQ(C.Img.pixel(2, 9), qRgb(0, 0, 0));
    EXPECT_EQ(C.Img.pixel(2, 11), qRgb(0, 0, 0));
    EXPECT_EQ(C.Img.pixel(2, 10), qRgb(255, 0, 0));
    EXPECT_EQ(C.Canvas.Pen.Color, clRed);
    EXPECT_EQ(C.Canvas.Brush.Color, clLime);
    EXPECT_EQ(C.Canvas.Brush.Style, bsClear);
}

TEST_F(BufPxlTest, BurnsHaloThenCoreAndRestoresEveryItem)
{
    TBpArr A(10, 10, itByte, 100);
    const auto Before = A.Bytes();
    TCtx C;
    ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itByte, 0, 255));
    EXPECT_EQ(C.Bp.ArrType, itByte);
    BufPxlLineTo(C.Bp, TPoint{0, 5}, TPoint{3, 5});
    BufPxlEndBurn(C.Bp);
    EXPECT_EQ(C.Bp.BurnPxl, 0);
    EXPECT_EQ(C.Bp.hBurnImg, -1);

    // 4 halo blocks of 3 x 3 (column -1 saved but not written), then the core.
    ASSERT_EQ(C.Bp.NumPxl, 40);
    int Outside = 0;
    for (int i = 0; i < 36; ++i)
        Outside += C.Bp.PxlArr[size_t(i)].pxlX == -1;
    EXPECT_EQ(Outside, 3);
    EXPECT_EQ(C.Bp.PxlArr[0].pxlX, -1);
    EXPECT_EQ(C.Bp.PxlArr[0].pxlY, 4);
    EXPECT_EQ(C.Bp.PxlArr[36].pxlX, 0);
    EXPECT_EQ(C.Bp.PxlArr[39].pxlX, 3);
    // The grey output gets a black core; the first write saved the old value.
    EXPECT_EQ(C.Bp.PxlArr[1].pxlV.valB8, 100);
    EXPECT_EQ(C.Bp.PxlArr[36].pxlV.valB8, 255);
    EXPECT_FLOAT_EQ(C.Bp.WriteClr.r, 0);

    for (int32_t Y = 0; Y < 10; ++Y)
        for (int32_t X = 0; X < 10; ++X) {
            uint8_t Want = 100;
            if (Y >= 4 && Y <= 6 && X <= 4)
                Want = 255;
            if (Y == 5 && X <= 3)
                Want = 0;
            EXPECT_EQ(A.At<uint8_t>(X, Y), Want) << X << "," << Y;
        }

    Restore(A, C.Bp);
    EXPECT_EQ(C.Bp.NumPxl, 0);
    EXPECT_EQ(A.Bytes(), Before);
}

TEST_F(BufPxlTest, HaloAloneAndCoreAlone)
{
    TBpArr A(10, 10, itByte, 100);
    const auto Before = A.Bytes();
    TCtx C;
    ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itByte, 0, 255));
    BufPxlLine(C.Bp, 0, 5, 3, 5, true, false);
    EXPECT_EQ(C.Bp.NumPxl, 36);
    EXPECT_EQ(A.At<uint8_t>(2, 5), 255);
    // A later core alone starts again from the pen colour: the grey of red.
    BufPxlLine(C.Bp, 0, 5, 3, 5, false, true);
    EXPECT_EQ(C.Bp.NumPxl, 40);
    EXPECT_FLOAT_EQ(C.Bp.WriteClr.g, 76.5f);
    EXPECT_EQ(A.At<uint8_t>(2, 5), 76);
    EXPECT_EQ(A.At<uint8_t>(2, 4), 255);
    Restore(A, C.Bp);
    EXPECT_EQ(A.Bytes(), Before);
}

TEST_F(BufPxlTest, CoreColourFollowsOutputAndArrayTypes)
{
    struct TCase {
        int32_t DstType;
        TRGB24 Core;
    };
    // Red core only when both the output and the array are colour types.
    const TCase Cases[] = {{itRGB24, {0, 0, 255}}, {itRGBF32, {0, 0, 255}}, {itByte, {0, 0, 0}}};
    for (const TCase &T : Cases) {
        TBpArr A(8, 8, itRGB24, 7);
        const auto Before = A.Bytes();
        TCtx C;
        ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, T.DstType, 0, 255));
        BufPxlLineTo(C.Bp, TPoint{1, 3}, TPoint{5, 3});
        const auto Core = A.At<TRGB24>(3, 3), Halo = A.At<TRGB24>(3, 2);
        EXPECT_EQ(Core.r, T.Core.r) << T.DstType;
        EXPECT_EQ(Core.g, T.Core.g) << T.DstType;
        EXPECT_EQ(Core.b, T.Core.b) << T.DstType;
        EXPECT_EQ(Halo.r, 255);
        EXPECT_EQ(Halo.g, 255);
        EXPECT_EQ(Halo.b, 255);
        Restore(A, C.Bp);
        EXPECT_EQ(A.Bytes(), Before);
    }
}

TEST_F(BufPxlTest, BurnNeverWritesOutsideTheArrayWhateverItsRangeChecking)
{
    // Without its own bounds a burn would wrap item -1 of a line onto the end
    // of the line above, write past the first plane and before the data.
    for (const bool Checking : {true, false}) {
        TBpArr A(10, 6, itWord, -1, 2);
        ArrSetRangeChecking(A.Handle, Checking);
        const auto Before = A.Bytes();
        TCtx C;
        ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itWord, 0, 65535));
        // Single pixels just past the start of the data, the end of line 2
        // and the last line of plane 0: all saved, none written.
        ArrOpenSession(A.Handle, ArrSessionRead | ArrSessionWrite);
        for (const TPoint P : {TPoint{-1, 0}, TPoint{10, 2}, TPoint{3, 6}, TPoint{-5, -5}})
            BufPxlPutPixel(C.Bp, P.X, P.Y);
        ArrCloseSession(A.Handle, ArrSessionRead | ArrSessionWrite);
        EXPECT_EQ(C.Bp.NumPxl, 4);
        EXPECT_EQ(A.Bytes(), Before) << "checking " << Checking;

        BufPxlLineTo(C.Bp, TPoint{-1, 0}, TPoint{-1, 5}); // along the left edge, outside
        BufPxlLineTo(C.Bp, TPoint{10, 0}, TPoint{10, 5}); // along the right edge, outside
        BufPxlLineTo(C.Bp, TPoint{0, 6}, TPoint{9, 6});   // just below the last row

        // Only the halo's inner columns and last row of plane 0 changed.
        const auto After = A.Bytes();
        const size_t Line = 10 * 2;
        for (size_t i = 0; i < After.size(); ++i) {
            const size_t Row = i / Line, Col = (i % Line) / 2;
            const bool MayChange = Row < 6 && (Col == 0 || Col == 9 || Row == 5);
            if (!MayChange) {
                EXPECT_EQ(After[i], Before[i]) << "checking " << Checking << " byte " << i;
            }
        }
        EXPECT_EQ(A.At<uint16_t>(0, 2), 65535);
        Restore(A, C.Bp);
        EXPECT_EQ(A.Bytes(), Before);
        EXPECT_EQ(ArrGetRangeChecking(A.Handle), Checking);
    }
}

TEST_F(BufPxlTest, LinesFarOutsideCostOnlyTheirPartNearTheArray)
{
    TBpArr A(10, 10, itByte, 50);
    const auto Before = A.Bytes();
    TCtx C;
    ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itByte, 0, 255));
    BufPxlLineTo(C.Bp, TPoint{-2000000000, 5}, TPoint{2000000000, 5});
    // Points x = -1 .. 10: 9 halo entries and 1 core entry each.
    EXPECT_EQ(C.Bp.NumPxl, 12 * 10);
    for (int32_t X = 0; X < 10; ++X) {
        EXPECT_EQ(A.At<uint8_t>(X, 5), 0);
        EXPECT_EQ(A.At<uint8_t>(X, 4), 255);
    }
    BufPxlLineTo(C.Bp, TPoint{INT_MIN, INT_MIN}, TPoint{INT_MAX, INT_MAX});
    EXPECT_EQ(A.At<uint8_t>(7, 7), 0);
    BufPxlLineTo(C.Bp, TPoint{INT_MIN, 3}, TPoint{INT_MIN + 5, -3});
    Restore(A, C.Bp);
    EXPECT_EQ(A.Bytes(), Before);
}

// Burning into a keep walks each row of a line's white band once; the pixels
// it leaves and puts back must be those of the point-by-point burn, for any
// slope, direction and clipping.
TEST_F(BufPxlTest, AKeptBurnLeavesThePixelsOfThePointByPointBurn)
{
    const struct {
        int32_t X1, Y1, X2, Y2;
    } Lines[] = {
        {2, 5, 9, 5},    {5, 1, 5, 10},   {1, 1, 10, 10},  {10, 1, 1, 10},  {0, 2, 11, 5},   {11, 5, 0, 2},
        {3, 0, 6, 11},   {6, 11, 3, 0},   {4, 4, 4, 4},    {-5, -3, 3, 20}, {-9, 6, 30, 7},  {0, 0, 11, 0},
        {11, 11, 11, 0}, {-1, -1, -1, 12}, {12, 3, -7, 9}, {-20, -20, -2, -2},
    };
    for (const auto &L : Lines) {
        SCOPED_TRACE(testing::Message() << L.X1 << "," << L.Y1 << " -> " << L.X2 << "," << L.Y2);
        TBpArr Plain(12, 12, itByte), Kept(12, 12, itByte);
        const auto Before = Kept.Bytes();
        ASSERT_EQ(Plain.Bytes(), Before);
        TCtx C1, C2;
        ASSERT_TRUE(BufPxlBeginBurn(C1.Bp, Plain.Handle, itByte, 0, 255));
        BufPxlLine(C1.Bp, L.X1, L.Y1, L.X2, L.Y2, true, true);
        TBurnKeep K;
        ASSERT_TRUE(BufPxlBeginBurn(C2.Bp, Kept.Handle, itByte, 0, 255, &K));
        BufPxlLine(C2.Bp, L.X1, L.Y1, L.X2, L.Y2, true, true);
        BufPxlEndBurn(C2.Bp);
        EXPECT_EQ(C2.Bp.NumPxl, 0) << "kept, not in the context";
        EXPECT_EQ(Kept.Bytes(), Plain.Bytes());
        // Each pixel kept once.
        std::vector<std::pair<int32_t, int32_t>> Where;
        BufPxlKeptRuns(K.Where, K.Items, 1, [&](int32_t X, int32_t Y, size_t N, const uint8_t *) {
            for (size_t i = 0; i < N; ++i)
                Where.emplace_back(X + int32_t(i), Y);
        });
        std::sort(Where.begin(), Where.end());
        EXPECT_EQ(std::adjacent_find(Where.begin(), Where.end()), Where.end());
        {
            const TArrSession S(Kept.Handle, ArrSessionRead | ArrSessionWrite);
            BufPxlRestoreSaved(Kept.Handle, K.Where, K.Items);
        }
        EXPECT_EQ(Kept.Bytes(), Before);
        BufPxlEndBurn(C1.Bp);
        Restore(Plain, C1.Bp);
    }
}

// Long rows of a band are written in blocks with an overlapping tail, short
// spans item by item: every item size and span length must leave the pixels
// of the point-by-point burn and come back exactly.
TEST_F(BufPxlTest, AKeptBurnOfAnySpanAndItemSizeLeavesThePlainPixels)
{
    for (const int32_t Type : {itByte, itWord, itFloat32, itFloat64, itRGB24}) {
        for (const int32_t Len : {0, 1, 3, 7, 8, 15, 16, 17, 31, 33, 40, 63, 64, 65, 78}) {
            SCOPED_TRACE(testing::Message() << "type " << Type << ", length " << Len);
            TBpArr Plain(80, 9, Type), Kept(80, 9, Type);
            const auto Before = Kept.Bytes();
            TCtx C1, C2;
            TBurnKeep K;
            ASSERT_TRUE(BufPxlBeginBurn(C1.Bp, Plain.Handle, Type, 0, 255));
            ASSERT_TRUE(BufPxlBeginBurn(C2.Bp, Kept.Handle, Type, 0, 255, &K));
            // Along a row, then a steep stroke over it.
            for (tBufPxl *Bp : {&C1.Bp, &C2.Bp}) {
                BufPxlLine(*Bp, 1, 2, 1 + Len, 2, true, true);
                BufPxlLine(*Bp, 1 + Len / 2, 0, 2 + Len / 2, 8, true, true);
            }
            BufPxlEndBurn(C2.Bp);
            EXPECT_EQ(Kept.Bytes(), Plain.Bytes());
            {
                const TArrSession S(Kept.Handle, ArrSessionRead | ArrSessionWrite);
                BufPxlKeepClose(K);
                BufPxlRestoreSaved(Kept.Handle, K.Pieces);
            }
            EXPECT_EQ(Kept.Bytes(), Before);
            BufPxlEndBurn(C1.Bp);
            Restore(Plain, C1.Bp);
        }
    }
}

// Many lines of every slope over each other and past the edges, for each
// item size: the band rows between a line's ends take a shorter way than its
// end rows and the rows that meet earlier lines. The pixels must be those of
// the point-by-point burn, each overwritten item kept once with its former
// value, and the array must come back exactly.
TEST_F(BufPxlTest, ManyCrossingLinesKeepEachItemOnceAndComeBack)
{
    constexpr int32_t W = 61, H = 47;
    std::mt19937 Rng(5);
    std::uniform_int_distribution<int32_t> X(-6, W + 5), Y(-6, H + 5);
    std::vector<std::array<int32_t, 4>> Lines(120);
    for (auto &L : Lines)
        L = {X(Rng), Y(Rng), X(Rng), Y(Rng)};
    // Steep and flat ones along the edges and through the corners.
    Lines.push_back({-1, -1, W, H});
    Lines.push_back({0, H - 1, 1, 0});
    Lines.push_back({W - 1, 0, W - 1, H - 1});
    Lines.push_back({-1, 3, W, 5});
    for (const int32_t Type : {itByte, itWord, itFloat32, itFloat64, itRGB24}) {
        SCOPED_TRACE(testing::Message() << "type " << Type);
        TBpArr Plain(W, H, Type), Kept(W, H, Type);
        const auto Before = Kept.Bytes();
        const size_t Size = Before.size() / (size_t(W) * H);
        TCtx C1, C2;
        TBurnKeep K;
        ASSERT_TRUE(BufPxlBeginBurn(C1.Bp, Plain.Handle, Type, 0, 255));
        ASSERT_TRUE(BufPxlBeginBurn(C2.Bp, Kept.Handle, Type, 0, 255, &K));
        for (size_t i = 0; i < Lines.size(); ++i) {
            const auto &L = Lines[i];
            // Now and then a line without its core or without its band.
            const bool Halo = i % 7 != 3, Core = i % 11 != 5;
            BufPxlLine(C1.Bp, L[0], L[1], L[2], L[3], Halo, Core);
            BufPxlLine(C2.Bp, L[0], L[1], L[2], L[3], Halo, Core);
        }
        BufPxlEndBurn(C2.Bp);
        ASSERT_EQ(Kept.Bytes(), Plain.Bytes());
        BufPxlKeepClose(K);
        const auto Burnt = Kept.Bytes();
        std::vector<std::pair<int32_t, int32_t>> Where;
        for (const TBurnKeep::TPiece &P : K.Pieces)
            BufPxlKeptRuns(P.Where, P.Items, Size, [&](int32_t X0, int32_t Y0, size_t N, const uint8_t *Item) {
                for (size_t i = 0; i < N; ++i) {
                    Where.emplace_back(X0 + int32_t(i), Y0);
                    const size_t At = (size_t(Y0) * W + size_t(X0) + i) * Size;
                    EXPECT_EQ(std::memcmp(Item + i * Size, Before.data() + At, Size), 0) << X0 + i << "," << Y0;
                }
            });
        std::sort(Where.begin(), Where.end());
        EXPECT_EQ(std::adjacent_find(Where.begin(), Where.end()), Where.end()) << "an item kept twice";
        size_t Changed = 0;
        for (size_t i = 0; i < Burnt.size(); i += Size)
            Changed += std::memcmp(Burnt.data() + i, Before.data() + i, Size) != 0;
        EXPECT_GE(Where.size(), Changed);
        {
            const TArrSession S(Kept.Handle, ArrSessionRead | ArrSessionWrite);
            BufPxlRestoreSaved(Kept.Handle, K.Pieces);
        }
        EXPECT_TRUE(Kept.Bytes() == Before);
        BufPxlEndBurn(C1.Bp);
        Restore(Plain, C1.Bp);
        EXPECT_TRUE(Plain.Bytes() == Before);
    }
}

// A keep larger than one piece: every item is kept once across the pieces,
// the closed keep holds its items and places and no more, and the items go
// back exactly. The second burn takes the blocks the first gave back, with
// what they held: nothing of it may count as seen or kept.
TEST_F(BufPxlTest, AKeepOfSeveralPiecesPutsEveryItemBack)
{
    constexpr int32_t W = 1500, H = 1500; // more items than one piece takes
    static_assert(size_t(W) * H > TBurnKeep::MaxPieceItems);
    TBpArr A(W, H, itWord);
    const auto Before = A.Bytes();
    for (const bool Across : {true, false}) {
        SCOPED_TRACE(Across ? "rows" : "columns");
        TCtx C;
        TBurnKeep K;
        ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itWord, 0, 65535, &K));
        for (int32_t V = 0; V < H; V += 2)
            if (Across)
                BufPxlLine(C.Bp, 0, V, W - 1, V, true, true);
            else
                BufPxlLine(C.Bp, V, 0, V, H - 1, true, true);
        BufPxlEndBurn(C.Bp);
        EXPECT_NE(A.Bytes(), Before);
        BufPxlKeepClose(K);
        EXPECT_TRUE(K.Seen.empty());
        ASSERT_EQ(K.Pieces.size(), 2u);
        size_t Items = 0, Bytes = 0;
        for (const TBurnKeep::TPiece &P : K.Pieces) {
            const size_t N = BufPxlKeptItems(P, 2);
            EXPECT_EQ(P.Items.size(), N * 2);
            Items += N;
            Bytes += BufPxlKeptBytes(P);
        }
        EXPECT_EQ(Items, size_t(W) * H) << "the halos cover every item";
        EXPECT_LE(Bytes, Items * (2 + 8)) << "no more than the items and 8 bytes each";
        {
            const TArrSession S(A.Handle, ArrSessionRead | ArrSessionWrite);
            BufPxlRestoreSaved(A.Handle, K.Pieces);
        }
        EXPECT_EQ(A.Bytes(), Before);
    }
}

// Places are kept in a short word while x and y fit in 24 bits and a run in
// 15 bits of count, in a long word beyond: rows wider than either limit, and
// lines that cross the first and overlap earlier ones, keep each item once
// and put it back.
TEST_F(BufPxlTest, KeptRunsPastTheShortFormStillComeBackExactly)
{
    constexpr int32_t Past = int32_t(TBurnKeep::ShortLimit);
    const struct {
        int32_t W, H;
        std::vector<std::array<int32_t, 5>> Lines; // x1, y1, x2, y2, with the white band
    } Cases[] = {
        // A row of more than ShortCount items: one run split in two words.
        {40000, 3, {{0, 1, 39999, 1, 1}}},
        // Runs across x = 2^24, a steep stroke, a line over those before it
        // that starts a run past 2^24, and single items there, the second
        // growing the first into a run.
        {Past + 10,
         4,
         {{Past - 5, 1, Past + 5, 1, 1},
          {Past - 2, 0, Past - 1, 3, 1},
          {Past - 8, 2, Past + 5, 2, 1},
          {Past + 8, 0, Past + 8, 0, 0},
          {Past + 9, 0, Past + 9, 0, 0}}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.W);
        TBpArr A(C.W, C.H, itByte);
        const auto Before = A.Bytes();
        TCtx Ctx;
        TBurnKeep K;
        ASSERT_TRUE(BufPxlBeginBurn(Ctx.Bp, A.Handle, itByte, 0, 255, &K));
        for (const auto &L : C.Lines)
            BufPxlLine(Ctx.Bp, L[0], L[1], L[2], L[3], L[4] != 0, true);
        BufPxlEndBurn(Ctx.Bp);
        BufPxlKeepClose(K);
        const auto Burnt = A.Bytes();
        size_t Changed = 0;
        for (size_t i = 0; i < Before.size(); ++i)
            Changed += Burnt[i] != Before[i];
        std::vector<std::pair<int32_t, int32_t>> Where;
        size_t Items = 0, Bytes = 0;
        for (const TBurnKeep::TPiece &P : K.Pieces) {
            BufPxlKeptRuns(P.Where, P.Items, 1, [&](int32_t X, int32_t Y, size_t N, const uint8_t *Item) {
                for (size_t i = 0; i < N; ++i) {
                    Where.emplace_back(X + int32_t(i), Y);
                    EXPECT_EQ(Item[i], Before[size_t(Y) * size_t(C.W) + size_t(X) + i]);
                }
            });
            Items += BufPxlKeptItems(P, 1);
            Bytes += BufPxlKeptBytes(P);
        }
        EXPECT_EQ(Items, Where.size());
        EXPECT_GE(Items, Changed);
        EXPECT_LE(Bytes, Items * (1 + 8));
        std::sort(Where.begin(), Where.end());
        EXPECT_EQ(std::adjacent_find(Where.begin(), Where.end()), Where.end()) << "an item kept twice";
        {
            const TArrSession S(A.Handle, ArrSessionRead | ArrSessionWrite);
            BufPxlRestoreSaved(A.Handle, K.Pieces);
        }
        EXPECT_TRUE(A.Bytes() == Before);
    }
}

// An array whose swap file cannot be written when the line's write session
// closes: the failure is raised, the burnt pixels stay in memory and saved,
// and no session stays open.
// A text surface is burnt where its pixels are at least half opaque, kept or
// not; clear pixels are passed over in blocks, so the opaque ones sit at
// every place of a block, at the row's ends and past the array's edge.
TEST_F(BufPxlTest, SurfaceBurnsItsHalfOpaquePixelsWhereverTheyLie)
{
    constexpr int32_t W = 37, Left = 3, Top = 1, ArrW = 38;
    QImage S(W, 3, QImage::Format_ARGB32);
    S.fill(0);
    const auto Put = [&](int32_t X, int32_t Y, int32_t Alpha) { S.setPixel(X, Y, qRgba(255, 255, 255, Alpha)); };
    for (const int32_t X : {0, 7, 8, 9, 15, 16, 23, 31, 32, 36})
        Put(X, 0, 255);
    Put(3, 0, 127);
    Put(20, 0, 128);
    for (int32_t X = 10; X <= 25; ++X)
        Put(X, 2, 200);
    Put(26, 2, 127);
    Put(33, 2, 128); // column 36 of the array
    Put(35, 2, 255); // column 38: past the array
    for (const bool Keep : {false, true}) {
        SCOPED_TRACE(Keep ? "kept" : "saved in the context");
        TBpArr A(ArrW, 5, itByte, 7);
        const auto Before = A.Bytes();
        TCtx C;
        TBurnKeep K;
        ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itByte, 0, 255, Keep ? &K : nullptr));
        BufPxlBurnSurface(C.Bp, Left, Top, S);
        BufPxlEndBurn(C.Bp);
        const auto After = A.Bytes();
        for (int32_t Y = 0; Y < 5; ++Y)
            for (int32_t X = 0; X < ArrW; ++X) {
                const int32_t SX = X - Left, SY = Y - Top;
                const bool Opaque = SX >= 0 && SX < W && SY >= 0 && SY < 3 && qAlpha(S.pixel(SX, SY)) >= 128;
                EXPECT_EQ(After[size_t(Y * ArrW + X)], Opaque ? 255 : 7) << X << "," << Y;
            }
        if (Keep) {
            const TArrSession Hold(A.Handle, ArrSessionRead | ArrSessionWrite);
            BufPxlKeepClose(K);
            BufPxlRestoreSaved(A.Handle, K.Pieces);
        } else {
            Restore(A, C.Bp);
        }
        EXPECT_EQ(A.Bytes(), Before);
    }
}

TEST_F(BufPxlTest, FailedWriteCloseOfALineIsRaised)
{
    testutil::TBlockedSwap Swap;
    TBpArr A(10, 10, itByte, 100);
    Swap.Block(A.Handle);
    TCtx C;
    ASSERT_TRUE(BufPxlBeginBurn(C.Bp, A.Handle, itByte, 0, 255));
    try {
        BufPxlLine(C.Bp, 0, 5, 3, 5, false, true);
        ADD_FAILURE() << "no failure raised";
    } catch (const EPictoraError &E) {
        EXPECT_STREQ(E.what(), "Can not get cache file!");
    }
    EXPECT_FALSE(ArrTable[A.Handle].AnySessionOpened());
    EXPECT_EQ(C.Bp.NumPxl, 4);
    EXPECT_NE(A.At<uint8_t>(3, 5), 100);
    BufPxlEndBurn(C.Bp);
}

TEST_F(BufPxlTest, BurnRefusesArraysItCannotPutBack)
{
    TCtx C;
    TBpArr Int16(4, 4, itInt16);
    EXPECT_FALSE(BufPxlBeginBurn(C.Bp, Int16.Handle, itByte, 0, 255));
    EXPECT_FALSE(BufPxlBeginBurn(C.Bp, -1, itByte, 0, 255));
    EXPECT_EQ(C.Bp.BurnPxl, 0);
    EXPECT_EQ(C.Bp.hBurnImg, -1);
}

} // namespace
