/*
 * Checks the zoom codes that images are shown with: a negative code divides the size, a positive
 * one multiplies it. The tests pass from code to table index, factor and text, then to divisors
 * and reduced sizes, and end with the zoom kept per image in a buffer. CodeAt turns an index back
 * into a code, so the table is checked in both directions. Arrays are created only in the divisor
 * test, which frees its own.
 */
#include "imagebuffer/ImgZoom_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/Type_H.h"
#include "imagebuffer/ImgView_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

namespace {

// The percent texts of the codes -24 .. -2 and 1 .. 24, in table order.
const char *const Percents[47] = {
    "4.17%", "4.35%", "4.55%", "4.76%", "5%",    "5.26%", "5.56%", "5.88%", "6.25%", "6.67%",
    "7.14%", "7.69%", "8.33%", "9%",    "10%",   "11%",   "13%",   "14%",   "17%",   "20%",
    "25%",   "33%",   "50%",   "100%",  "200%",  "300%",  "400%",  "500%",  "600%",  "700%",
    "800%",  "900%",  "1000%", "1100%", "1200%", "1300%", "1400%", "1500%", "1600%", "1700%",
    "1800%", "1900%", "2000%", "2100%", "2200%", "2300%", "2400%",
};

// Index 22 gives -2 and index 23 gives 1, so the codes -1 and 0 have no place in the table.
int32_t CodeAt(int32_t Index) { return Index <= 22 ? Index - 24 : Index - 22; }

} // namespace

TEST(ImgZoom, EveryCodeHasItsIndexFactorAndPercentText)
{
    for (int32_t I = 0; I < 47; ++I) {
        const int32_t Code = CodeAt(I);
        SCOPED_TRACE(Code);
        EXPECT_EQ(ZoomCodeIndex(Code), I);
        EXPECT_DOUBLE_EQ(ZoomCodeToFactor(Code), Code < 0 ? 1.0 / -Code : double(Code));
        // The text cannot be had from the factor with one number format: -12 reads 8.33%, but -8
        // reads 13%.
        EXPECT_EQ(ZoomCodeToText(Code), QString::fromLatin1(Percents[I]));
    }
}

TEST(ImgZoom, CodesOutsideTheTableLookUpAsOneToOne)
{
    // INT_MIN has no positive counterpart in 32 bits, so the lookup has to cope with it without
    // negating it.
    for (int32_t Code : {0, -1, 25, -25, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(Code);
        EXPECT_EQ(ZoomCodeIndex(Code), 23);
        EXPECT_EQ(ZoomCodeToFactor(Code), 1.0);
        EXPECT_EQ(ZoomCodeToText(Code), "100%");
    }
}

TEST(ImgZoom, StepIndexMovesOneCodeAndStopsAtTheEnds)
{
    struct Case {
        int32_t Code, Direction, Index;
    };
    // Only the sign of Direction counts: -3 with 5 moves from index 21 to 22. A code outside the
    // table that steps back towards it lands on 1:1, while one that steps further out stops at the
    // nearer end.
    const Case Cases[] = {
        {1, -1, 22},  {-2, 1, 23},  {24, 1, 46}, {-24, -1, 0}, {-30, 1, 23},
        {30, -1, 23}, {-30, -1, 0}, {30, 1, 46}, {0, 1, 23},   {-1, -1, 22},
        {5, 0, 27},   {7, 0, 29},   {0, 0, 23},  {-3, 5, 22},  {3, -9, 24},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Code << " dir " << C.Direction);
        EXPECT_EQ(ZoomStepIndex(C.Code, C.Direction), C.Index);
    }
    // Stepping walks the whole table in both directions.
    int32_t Up = 0;
    int32_t Down = 46;
    for (int32_t N = 1; N < 47; ++N) {
        Up = ZoomStepIndex(CodeAt(Up), 1);
        Down = ZoomStepIndex(CodeAt(Down), -1);
        EXPECT_EQ(Up, N);
        EXPECT_EQ(Down, 46 - N);
    }
}

TEST(ImgZoom, DivisorAndReducedArraySize)
{
    int32_t D = 0;
    // The divisor is not bound to the table: -30 gives 30. Codes from -1 upwards do not reduce and
    // give 1.
    for (auto [Code, Want] : {std::pair{-2, 2}, {-24, 24}, {-30, 30}, {-1, 1}, {0, 1}, {3, 1}}) {
        ZoomDivisor(Code, D);
        EXPECT_EQ(D, Want) << Code;
    }
    EXPECT_THROW(ZoomDivisor(INT_MIN, D), EIntOverflow);

    int32_t H = -1;
    ASSERT_TRUE(ArrCreate(H, 1001, 7, 1, itByte));
    int32_t W = 0, Ht = 0;
    // Sizes are cut, not rounded: 1001 / 2 is 500, and 7 / 8 leaves a height of 0, which callers
    // must expect.
    for (auto [Code, WantW, WantH] :
         {std::tuple{-2, 500, 3}, {3, 1001, 7}, {-1, 1001, 7}, {-8, 125, 0}}) {
        ArrGetSizeZoomed(H, Code, W, Ht);
        EXPECT_EQ(W, WantW) << Code;
        EXPECT_EQ(Ht, WantH) << Code;
    }
    ArrFree(H);
    // W still holds 125 from the last case, so a zero here shows that the call writes its output
    // for a freed array too.
    ArrGetSizeZoomed(H, -2, W, Ht);
    EXPECT_EQ(W, 0);
    EXPECT_EQ(Ht, 0);
}

TEST(ImgZoom, ReduceToLimitFindsTheSmallestDivisor)
{
    struct Case {
        int32_t W, H, NewW, NewH, Code;
    };
    // The cut quotient decides: 8193 / 2 is 4096 and fits, 8194 / 2 is 4097 and needs divisor 3.
    // Likewise 98328 / 24 is 4097, which leads to -25, past the end of the table.
    const Case Cases[] = {
        {4096, 100, 4096, 100, 1}, {4097, 100, 2048, 50, -2}, {10000, 3, 3333, 1, -3},
        {100, 8193, 50, 4096, -2}, {100, 8194, 33, 2731, -3}, {4096, 4096, 4096, 4096, 1},
        {0, 0, 0, 0, 1},           {98328, 10, 3933, 1, -25},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.W << " x " << C.H);
        int32_t W = 0, H = 0, Code = 0;
        ZoomReduceToLimit(C.W, C.H, W, H, Code);
        EXPECT_EQ(W, C.NewW);
        EXPECT_EQ(H, C.NewH);
        EXPECT_EQ(Code, C.Code);
        int32_t D = 0;
        ZoomDivisor(Code, D);
        EXPECT_LE(std::max(C.W, C.H) / D, ZoomReduceLimit);
    }
    // A code beyond the table still divides, but shows as 1:1.
    EXPECT_EQ(ZoomCodeToFactor(-25), 1.0);
}

TEST(ImgZoom, ImageZoomFactorFollowsTheBuffersZoomToWindowSwitch)
{
    tImgBuff B;
    B.ImgArr.resize(2);
    // The code and the free factor are stored side by side, and setting one leaves the other
    // alone. The switch in the buffer only selects which of them ImgGetZoomFactor returns.
    ImgSetZoom(&B, 1, -4);
    ImgSetZoomFactor(&B, 1, 0.7);
    EXPECT_EQ(ImgGetZoom(&B, 1), -4);
    EXPECT_EQ(ImgGetZoomFactor(&B, 1), 0.25);
    EXPECT_EQ(ImgGetZoomCodeFactor(&B, 1), 0.25);
    ImgBuffSetZoomByWnd(&B, true);
    EXPECT_EQ(ImgGetZoomFactor(&B, 1), 0.7);
    EXPECT_EQ(ImgGetZoomCodeFactor(&B, 1), 0.25);
    // Image 0 was not touched.
    EXPECT_EQ(ImgGetZoom(&B, 0), TDataHdrImg{}.ZoomCoeffImg);

    EXPECT_THROW(ImgGetZoom(&B, 2), ERangeError);
    EXPECT_THROW(ImgSetZoom(&B, -1, 2), ERangeError);
    EXPECT_THROW(ImgGetZoomFactor(&B, 2), ERangeError);
}
