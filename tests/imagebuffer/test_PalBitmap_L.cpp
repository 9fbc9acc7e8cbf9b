/*
 * Checks the 8-bit palette builders and the bitmap routines that create, recolour, copy, convert,
 * mask and blend bitmaps, through their return values and the pixels they leave. A typical test
 * lets a routine create a bitmap through the null pointer in a TOwned, writes pixels by value,
 * runs one operation, then reads back values or canvas colours. Palettes come from Built and are
 * recognised again with PalFindScheme, so a fault in that pair shows up in the bitmap tests too.
 * NonZero and Block turn masks into coordinate sets that can be compared whole.
 */
#include "imagebuffer/PalBitmap_L.h"

#include "core/Errors_L.h"

#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

struct TPalBitmapRGB {
    int R, G, B;
    bool operator==(const TPalBitmapRGB &) const = default;
};

TPalBitmapRGB At(const tArrPal &Pal, int I)
{
    return TPalBitmapRGB{Pal[I].R, Pal[I].G, Pal[I].B};
}

// Uses EXPECT_TRUE because the function returns a value, which the ASSERT macros do not allow. If
// the build is refused, the caller still gets the zeroed array and its own comparisons go on.
tArrPal Built(int32_t Scheme, TColor Color = clWhite)
{
    tArrPal Pal{};
    EXPECT_TRUE(PalBuild(Scheme, &Pal, Color));
    return Pal;
}

// Owns a bitmap that the routines create through a TBitmap *&.
struct TOwned {
    // Null asks the routine to make a new bitmap. Several routines treat a bitmap that is already
    // there differently, so tests of creation need a fresh TOwned.
    TBitmap *P = nullptr;
    ~TOwned() { delete P; }
    TBitmap *operator->() const { return P; }
};

TEST(PalBuild, SchemeEntries)
{
    struct Case {
        int32_t Scheme;
        TColor Color;
        int Index;
        TPalBitmapRGB Entry;
    };
    // Entries sit at the ends of each ramp and where it changes slope. Scheme 2, for instance,
    // climbs by 1.5 per entry: entry 85 gives 127.5, rounded to red 128 with blue 127. Scheme 11
    // spans about a tenth either side of the colour: 128 runs from 115 to 141.
    const Case Cases[] = {
        {0, clWhite, 0, {0, 0, 0}},
        {0, clWhite, 200, {200, 200, 200}},
        {1, clWhite, 0, {0, 0, 0}},
        {1, clWhite, 31, {81, 0, 0}},
        {1, clWhite, 32, {83, 0, 0}},
        {1, clWhite, 33, {86, 1, 0}},
        {1, clWhite, 98, {255, 72, 0}},
        {1, clWhite, 99, {255, 73, 0}},
        {1, clWhite, 255, {255, 244, 255}},
        {2, clWhite, 0, {0, 0, 255}},
        {2, clWhite, 85, {128, 0, 127}},
        {2, clWhite, 86, {129, 0, 126}},
        {2, clWhite, 171, {255, 128, 0}},
        {2, clWhite, 255, {255, 254, 0}},
        {3, clWhite, 0, {252, 0, 255}},
        {3, clWhite, 64, {0, 3, 254}},
        {3, clWhite, 128, {3, 255, 126}},
        {3, clWhite, 255, {255, 0, 0}},
        {4, clWhite, 77, {77, 0, 0}},
        {5, clWhite, 77, {0, 77, 0}},
        {6, clWhite, 77, {0, 0, 77}},
        {9, clWhite, 0, {255, 255, 255}},
        {11, 0x808080, 0, {115, 115, 115}},
        {11, 0x808080, 128, {128, 128, 128}},
        {11, 0x808080, 255, {141, 141, 141}},
        {11, 0x0A6480, 0, {115, 90, 9}}, // red 128, green 100, blue 10 each their own band
        {11, clWhite, 0, {229, 229, 229}},
        {11, clWhite, 128, {255, 255, 255}},
        {10, 0x808080, 0, {141, 141, 141}},
        // Codes without a rule of their own give the grey ramp.
        {7, clWhite, 9, {9, 9, 9}},
        {8, clWhite, 9, {9, 9, 9}},
        {12, clWhite, 9, {9, 9, 9}},
        {-1, clWhite, 9, {9, 9, 9}},
    };
    for (const Case &K : Cases)
        EXPECT_EQ(At(Built(K.Scheme, K.Color), K.Index), K.Entry)
            << "scheme " << K.Scheme << " entry " << K.Index;
}

TEST(PalBuild, BandsAndRefusal)
{
    // Scheme 10 is scheme 11 read backwards: entry 0 of Down equals entry 255 of Up, 141 for this
    // grey.
    const tArrPal Up = Built(11, 0x808080), Down = Built(10, 0x808080);
    for (int I = 0; I < 256; ++I)
        ASSERT_EQ(At(Down, 255 - I), At(Up, I)) << I;
    // A white band reaches 255 in the middle and stays there.
    const tArrPal White = Built(11, clWhite);
    for (int I = 128; I < 256; ++I)
        ASSERT_EQ(At(White, I), (TPalBitmapRGB{255, 255, 255})) << I;
    // A system colour is resolved first.
    EXPECT_EQ(At(Built(11, clWindow), 255), (TPalBitmapRGB{255, 255, 255}));

    EXPECT_FALSE(PalBuild(0, nullptr, clWhite));
}

TEST(PalBuild, FindScheme)
{
    // These codes survive the round trip. The next loop's codes build the grey ramp as well, so
    // they come back as 0, the code of that ramp.
    for (int32_t Code : {0, 1, 2, 3, 4, 5, 6, 9})
        EXPECT_EQ(PalFindScheme(Built(Code)), Code) << Code;
    for (int32_t Code : {7, 8, 12})
        EXPECT_EQ(PalFindScheme(Built(Code)), 0) << Code;
    // 7 is the answer for a palette that matches no scheme. It cannot be confused with a palette
    // built from code 7, which is found as 0.
    EXPECT_EQ(PalFindScheme(Built(11, clWhite)), 7);
    tArrPal Almost = Built(3);
    // One flipped bit in one channel of one entry is enough to lose the match, so the comparison
    // has no tolerance.
    Almost[200].G ^= 1;
    EXPECT_EQ(PalFindScheme(Almost), 7);
}

TEST(PalBitmap, CreateAndPalettes)
{
    TOwned B;
    // A refused size must leave the pointer null, so the same B.P can be used for the valid call
    // that follows.
    EXPECT_FALSE(BmpCreate8(B.P, -1, 3, 0));
    EXPECT_EQ(B.P, nullptr);
    ASSERT_TRUE(BmpCreate8(B.P, 4, 3, schRainbow));
    EXPECT_EQ(B->PixelFormat(), pf8bit);
    EXPECT_EQ(B->Width(), 4);
    tArrPal Pal{};
    ASSERT_TRUE(BmpGetPalette(B.P, Pal));
    EXPECT_EQ(PalFindScheme(Pal), schRainbow);

    // The rectangle's sides are inclusive.
    TOwned R;
    // Width is 6 - 2 + 1 = 5 and height 4 - 3 + 1 = 2. The refused rectangle below, from 5 to 2,
    // would come out at -2 columns.
    ASSERT_TRUE(BmpCreate8Rect(R.P, TRect{2, 3, 6, 4}, schRed));
    EXPECT_EQ(R->Width(), 5);
    EXPECT_EQ(R->Height(), 2);
    EXPECT_FALSE(BmpCreate8Rect(R.P, TRect{5, 0, 2, 0}, schRed));

    TOwned C24, C32;
    ASSERT_TRUE(BmpCreate24(C24.P, 2, 2));
    ASSERT_TRUE(BmpCreate32(C32.P, 2, 2));
    EXPECT_EQ(C24->PixelFormat(), pf24bit);
    EXPECT_EQ(C32->PixelFormat(), pf32bit);
    EXPECT_FALSE(BmpGetPalette(C24.P, Pal));
    // BmpSetPalette refuses a 24-bit bitmap, whereas BmpSetPaletteScheme converts it to 8 bits, as
    // the next test shows.
    EXPECT_FALSE(BmpSetPalette(C24.P, Pal, true));
    EXPECT_FALSE(BmpCreate24(C24.P, 1, -1));
}

TEST(PalBitmap, SetPaletteKeepsIndexes)
{
    TOwned B;
    BmpCreate8(B.P, 3, 1, schGrey);
    BmpSetPixelValue(1, 0, 200, B.P);
    ASSERT_TRUE(BmpSetPaletteScheme(B.P, schRed));
    int32_t V = -1;
    BmpGetPixelValue(1, 0, B.P, V);
    // The stored index stays 200 while the colour it stands for changes from grey to red, so a
    // palette change never remaps pixels here.
    EXPECT_EQ(V, 200);
    EXPECT_EQ(B->Canvas().Pixel(1, 0), ColorFromRGB(200, 0, 0));

    // Without Direct a bitmap without pixels is left alone.
    TOwned E;
    BmpCreate8(E.P, 0, 0, schGrey);
    const tArrPal Blue = Built(schBlue);
    // The result is true even though the palette stays grey, so success does not prove that the
    // palette was replaced.
    EXPECT_TRUE(BmpSetPalette(E.P, Blue, false));
    tArrPal Pal{};
    BmpGetPalette(E.P, Pal);
    EXPECT_EQ(PalFindScheme(Pal), schGrey);
    EXPECT_TRUE(BmpSetPalette(E.P, Blue, true));
    BmpGetPalette(E.P, Pal);
    EXPECT_EQ(PalFindScheme(Pal), schBlue);

    EXPECT_FALSE(BmpSetPaletteScheme(nullptr, 0));
    // Another format is switched to 8 bits.
    TOwned C;
    BmpCreate24(C.P, 2, 2);
    EXPECT_TRUE(BmpSetPaletteScheme(C.P, schGreen));
    EXPECT_EQ(C->PixelFormat(), pf8bit);
}

TEST(PalBitmap, PixelValues)
{
    TOwned B8, B24, B32;
    BmpCreate8(B8.P, 3, 2, 0);
    BmpCreate24(B24.P, 3, 2);
    BmpCreate32(B32.P, 3, 2);
    // 77 is a marker: a null bitmap leaves V as it was, while a position outside an existing
    // bitmap sets it to 0. Both return false.
    int32_t V = 77;

    EXPECT_FALSE(BmpGetPixelValue(0, 0, nullptr, V));
    EXPECT_EQ(V, 77);
    EXPECT_FALSE(BmpGetPixelValue(3, 0, B8.P, V));
    EXPECT_EQ(V, 0);

    struct Case {
        int32_t In, Out;
    };
    // An 8-bit write clamps to 0..255, so 300 is stored as 255 and -5 as 0, and the call still
    // succeeds.
    for (const Case K : {Case{300, 255}, Case{-5, 0}, Case{17, 17}}) {
        ASSERT_TRUE(BmpSetPixelValue(2, 1, K.In, B8.P));
        ASSERT_TRUE(BmpGetPixelValue(2, 1, B8.P, V));
        EXPECT_EQ(V, K.Out) << K.In;
    }

    ASSERT_TRUE(BmpSetPixelValue(1, 1, 0x123456, B24.P));
    ASSERT_TRUE(BmpGetPixelValue(1, 1, B24.P, V));
    EXPECT_EQ(V, 0x123456);
    // Pixel 1 starts at byte 3 of the row, and its first byte is blue, the high byte of the TColor
    // 0x123456.
    EXPECT_EQ(B24->ScanLine(1)[3], 0x12); // stored B, G, R
    EXPECT_EQ(B24->Canvas().Pixel(1, 1), 0x123456u);
    // Unlike the 8-bit case, a negative value is not clamped for 24 bits but raises an exception.
    EXPECT_THROW(BmpSetPixelValue(0, 0, -1, B24.P), ERangeError);

    // The 32-bit format has no access by value: reading fails and clears V, and writing fails.
    V = 5;
    EXPECT_FALSE(BmpGetPixelValue(0, 0, B32.P, V));
    EXPECT_EQ(V, 0);
    EXPECT_FALSE(BmpSetPixelValue(0, 0, 1, B32.P));
    EXPECT_FALSE(BmpSetPixelValue(-1, 0, 1, B8.P));
}

TEST(PalBitmap, FillCoversEveryPixel)
{
    TOwned B24, B8;
    BmpCreate24(B24.P, 5, 4);
    // The three channels differ, so a fill that swapped red and blue would be noticed.
    BmpFill(B24.P, 0x102030);
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 5; ++X)
            ASSERT_EQ(B24->Canvas().Pixel(X, Y), 0x102030u) << X << "," << Y;
    BmpCreate8(B8.P, 3, 3, schGrey);
    // On the grey ramp this colour is exactly entry 0x40, so the index read back can be predicted.
    BmpFill(B8.P, 0x404040);
    int32_t V = 0;
    BmpGetPixelValue(2, 2, B8.P, V);
    EXPECT_EQ(V, 0x40);
    BmpFill(nullptr, clRed);
}

TEST(PalBitmap, StretchCopySizesANewDestination)
{
    TOwned Src;
    BmpCreate24(Src.P, 2, 2);
    BmpFill(Src.P, clRed);

    // Made here: as large as the target rectangle, with Src stretched in.
    TOwned Dst;
    ASSERT_TRUE(BmpStretchCopy(Src.P, Dst.P, TRect{0, 0, 6, 4}));
    EXPECT_EQ(Dst->PixelFormat(), pf24bit);
    EXPECT_EQ(Dst->Width(), 6);
    EXPECT_EQ(Dst->Height(), 4);
    // The far corner shows that the stretch reached the last column and row, not just the 2 x 2
    // size of the source.
    EXPECT_EQ(Dst->Canvas().Pixel(5, 3), clRed);

    // An existing destination keeps its size.
    TOwned Old;
    BmpCreate24(Old.P, 3, 3);
    // The target rectangle is larger than this bitmap, so what falls beyond 3 x 3 is cut off
    // instead of enlarging it.
    ASSERT_TRUE(BmpStretchCopy(Src.P, Old.P, TRect{0, 0, 6, 4}));
    EXPECT_EQ(Old->Width(), 3);
    EXPECT_EQ(Old->Canvas().Pixel(2, 2), clRed);

    // An 8-bit source passes on its palette.
    TOwned S8, D8;
    BmpCreate8(S8.P, 2, 2, schSolar);
    ASSERT_TRUE(BmpStretchCopy(S8.P, D8.P, TRect{0, 0, 4, 4}));
    tArrPal Pal{};
    ASSERT_TRUE(BmpGetPalette(D8.P, Pal));
    EXPECT_EQ(PalFindScheme(Pal), schSolar);

    TOwned None;
    EXPECT_FALSE(BmpStretchCopy(nullptr, None.P, TRect{0, 0, 1, 1}));
}

TEST(PalBitmap, ToPalette8IntoANewBitmapUsesThePalette)
{
    TOwned Src;
    BmpCreate24(Src.P, 3, 1);
    BmpSetPixelValue(0, 0, ColorFromRGB(200, 0, 0), Src.P);
    BmpSetPixelValue(1, 0, ColorFromRGB(10, 0, 0), Src.P);
    BmpSetPixelValue(2, 0, ColorFromRGB(0, 255, 0), Src.P);

    TOwned Dst;
    // Pure green is equally far in green from each red entry, and a larger red only adds distance,
    // so entry 0 wins.
    ASSERT_TRUE(BmpToPalette8(Src.P, Dst.P, Built(schRed)));
    EXPECT_EQ(Dst->Width(), 3);
    tArrPal Pal{};
    BmpGetPalette(Dst.P, Pal);
    EXPECT_EQ(PalFindScheme(Pal), schRed);
    std::vector<int32_t> V(3);
    for (int X = 0; X < 3; ++X)
        BmpGetPixelValue(X, 0, Dst.P, V[X]);
    // Nearest entries; pure green is nearest to black.
    EXPECT_EQ(V, (std::vector<int32_t>{200, 10, 0}));

    TOwned Not8;
    BmpCreate24(Not8.P, 1, 1);
    // An existing destination must already be 8-bit here. BmpToGrey8 instead converts and resizes
    // the one it is given.
    EXPECT_FALSE(BmpToPalette8(Src.P, Not8.P, Pal));
}

TEST(PalBitmap, ToGrey8)
{
    // 8-bit: the integer grey of each palette entry.
    TOwned S8, G8;
    BmpCreate8(S8.P, 2, 1, schSolar);
    BmpSetPixelValue(0, 0, 255, S8.P); // (255, 244, 255)
    BmpSetPixelValue(1, 0, 98, S8.P);  // (255, 72, 0)
    ASSERT_TRUE(BmpToGrey8(S8.P, G8.P));
    int32_t V = 0;
    BmpGetPixelValue(0, 0, G8.P, V);
    // Integer division drops the fraction: 24851 / 100 is 248, and the second pixel gives 11898 /
    // 100 = 118.
    EXPECT_EQ(V, (30 * 255 + 59 * 244 + 11 * 255) / 100);
    BmpGetPixelValue(1, 0, G8.P, V);
    EXPECT_EQ(V, (30 * 255 + 59 * 72) / 100);

    // 24-bit: drawn onto the grey ramp, an existing destination resized.
    TOwned S24, G24;
    BmpCreate24(S24.P, 2, 2);
    BmpSetPixelValue(1, 1, 0x505050, S24.P);
    BmpCreate24(G24.P, 7, 7);
    ASSERT_TRUE(BmpToGrey8(S24.P, G24.P));
    EXPECT_EQ(G24->PixelFormat(), pf8bit);
    EXPECT_EQ(G24->Width(), 2);
    BmpGetPixelValue(1, 1, G24.P, V);
    EXPECT_EQ(V, 0x50);

    TOwned None;
    EXPECT_FALSE(BmpToGrey8(nullptr, None.P));
}

using TPalBitmapPixels = std::set<std::pair<int, int>>;

// Collects the positions whose index is not 0. This works as a mask check because the tests start
// from bitmaps whose pixels are 0 and draw with a nonzero index.
TPalBitmapPixels NonZero(const TBitmap *B)
{
    TPalBitmapPixels S;
    for (int Y = 0; Y < B->Height(); ++Y)
        for (int X = 0; X < B->Width(); ++X) {
            int32_t V = 0;
            BmpGetPixelValue(X, Y, B, V);
            if (V)
                S.insert({X, Y});
        }
    return S;
}

// All four sides are inclusive, so Block(1, 1, 4, 3) holds 4 x 3 = 12 positions, matching a
// polygon drawn with its outline.
TPalBitmapPixels Block(int L, int T, int R, int B)
{
    TPalBitmapPixels S;
    for (int Y = T; Y <= B; ++Y)
        for (int X = L; X <= R; ++X)
            S.insert({X, Y});
    return S;
}

TEST(PalBitmapPolygon, MaskCoversThePolygonAndItsOutline)
{
    const std::vector<TPoint> Quad = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
    TOwned M;
    BmpCreate8(M.P, 8, 6, schGrey);
    // The 3 is the index of the last point, not the number of points: taken as a count it would
    // leave out (1, 3) and the expected block would not be filled.
    ASSERT_TRUE(BmpCombinePolygon8(M.P, 0, 0, Quad, 3, 1, 0));
    EXPECT_EQ(NonZero(M.P), Block(1, 1, 4, 3));
    int32_t V = 0;
    BmpGetPixelValue(2, 2, M.P, V);
    EXPECT_EQ(V, 1);

    // The bitmap's pixel (0, 0) is the plane's (DX, DY).
    TOwned S;
    BmpCreate8(S.P, 8, 6, schGrey);
    // A plane point lands at (X - DX, Y - DY), so the corner (1, 1) goes to (1 + 2, 1 - 1) = (3,
    // 0).
    ASSERT_TRUE(BmpCombinePolygon8(S.P, -2, 1, Quad, 3, 1, 0));
    EXPECT_EQ(NonZero(S.P), Block(3, 0, 6, 2));

    // A polygon partly outside the bitmap marks only what lies inside.
    TOwned P;
    BmpCreate8(P.P, 3, 3, schGrey);
    const std::vector<TPoint> Big = {{-5, -5}, {1, -5}, {1, 1}, {-5, 1}};
    ASSERT_TRUE(BmpCombinePolygon8(P.P, 0, 0, Big, 3, 9, 0));
    EXPECT_EQ(NonZero(P.P), Block(0, 0, 1, 1));

    // An outline alone.
    TOwned O;
    BmpCreate8(O.P, 8, 6, schGrey);
    ASSERT_TRUE(BmpDrawPolygon8(O.P, 0, 0, Quad, 3, 5, false));
    EXPECT_TRUE(NonZero(O.P).count({1, 1}));
    EXPECT_FALSE(NonZero(O.P).count({2, 2}));
}

TEST(PalBitmapPolygon, CombineOps)
{
    struct Case {
        int32_t Op, Before, Index, After;
    };
    // Op 0 is a bitwise or, 1 an and, 2 a sum held at 255 (250 + 10 gives 255), 3 an exclusive or,
    // and 7 simply stores the index.
    const Case Cases[] = {
        {0, 0x0C, 0x03, 0x0F}, {1, 0x0C, 0x06, 0x04}, {2, 250, 10, 255},
        {2, 5, 10, 15},        {3, 0x0C, 0x06, 0x0A}, {7, 100, 10, 10},
    };
    const std::vector<TPoint> Quad = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (const Case &K : Cases) {
        TOwned B;
        BmpCreate8(B.P, 4, 4, schGrey);
        for (int Y = 0; Y < 4; ++Y)
            for (int X = 0; X < 4; ++X)
                BmpSetPixelValue(X, Y, K.Before, B.P);
        ASSERT_TRUE(BmpCombinePolygon8(B.P, 0, 0, Quad, 3, K.Index, K.Op));
        // (1, 1) lies inside the polygon and (3, 3) just beyond its outline at 2, so the second
        // value shows that the operation leaves outside pixels alone.
        int32_t In = 0, Out = 0;
        BmpGetPixelValue(1, 1, B.P, In);
        BmpGetPixelValue(3, 3, B.P, Out);
        EXPECT_EQ(In, K.After) << "op " << K.Op;
        EXPECT_EQ(Out, K.Before) << "op " << K.Op;
    }
}

TEST(PalBitmapPolygon, Refusals)
{
    const std::vector<TPoint> Quad = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    TOwned B8, B24, Empty;
    BmpCreate8(B8.P, 4, 4, schGrey);
    BmpCreate24(B24.P, 4, 4);
    BmpCreate8(Empty.P, 0, 4, schGrey);
    // A last index of 0 describes a single point, which is refused as a polygon.
    EXPECT_FALSE(BmpCombinePolygon8(B8.P, 0, 0, Quad, 0, 1, 0));
    EXPECT_FALSE(BmpCombinePolygon8(B24.P, 0, 0, Quad, 3, 1, 0));
    EXPECT_FALSE(BmpCombinePolygon8(Empty.P, 0, 0, Quad, 3, 1, 0));
    EXPECT_FALSE(BmpCombinePolygon8(nullptr, 0, 0, Quad, 3, 1, 0));
    // 256 is one more than the largest index an 8-bit pixel can hold. It is refused, not clamped
    // as BmpSetPixelValue would do.
    EXPECT_FALSE(BmpDrawPolygon8(B8.P, 0, 0, Quad, 3, 256, true));
    EXPECT_FALSE(BmpDrawPolygon8(B24.P, 0, 0, Quad, 3, 1, true));
    // The refused calls must not have drawn anything before giving up.
    EXPECT_TRUE(NonZero(B8.P).empty());
}

TEST(PalBitmap, DrawBar)
{
    TOwned B;
    BmpCreate24(B.P, 12, 6);
    TCanvas &C = B->Canvas();
    PalDrawBar(Built(schGrey), TRect{0, 0, 10, 4}, C, 0);
    // Column x shows entry Round(x * 255 / 10), halves to even.
    EXPECT_EQ(C.Pixel(0, 0), 0x000000u);
    EXPECT_EQ(C.Pixel(1, 2), 0x1A1A1Au);  // Round(25.5) = 26
    EXPECT_EQ(C.Pixel(5, 2), 0x808080u);  // Round(127.5) = 128
    EXPECT_EQ(C.Pixel(10, 0), 0xFFFFFFu); // the right side itself is drawn
    EXPECT_EQ(C.Pixel(5, 4), 0x000000u);  // the end point of each line is not
    EXPECT_EQ(C.Pixel(11, 0), 0x000000u);

    TOwned V;
    BmpCreate24(V.P, 6, 12);
    PalDrawBar(Built(schRed), TRect{0, 0, 4, 10}, V->Canvas(), 1);
    // With direction 1 the entries run down the rows: row 5 of 10 shows entry 128, whose red sits
    // in the low byte of a TColor.
    EXPECT_EQ(V->Canvas().Pixel(0, 5), 0x000080u);

    TOwned N;
    BmpCreate24(N.P, 4, 4);
    // A direction other than 0 or 1 draws nothing, and neither does the next call, whose rectangle
    // has no width to spread the entries over.
    PalDrawBar(Built(schWhite), TRect{0, 0, 4, 4}, N->Canvas(), 2);
    PalDrawBar(Built(schWhite), TRect{0, 0, 0, 4}, N->Canvas(), 0);
    EXPECT_EQ(N->Canvas().Pixel(1, 1), 0u);
}

TEST(PalBitmap, AlphaBlend)
{
    TOwned S, D;
    BmpCreate32(S.P, 2, 1);
    BmpFill(S.P, clWhite);
    struct Case {
        int32_t Alpha;
        TColor Expected;
    };
    for (const Case K : {Case{0, 0x000000}, Case{128, 0x808080}, Case{255, 0xFFFFFF}}) {
        // The destination is made and blackened anew in each round, so one blend does not build on
        // the last. With white over black the result equals the alpha: 128 gives 0x80 per channel.
        BmpCreate24(D.P, 3, 1);
        BmpFill(D.P, clBlack);
        CanvasAlphaBlend(D->Canvas(), 1, 0, 2, 1, S->Canvas(), 0, 0, K.Alpha);
        EXPECT_EQ(D->Canvas().Pixel(1, 0), K.Expected) << K.Alpha;
        EXPECT_EQ(D->Canvas().Pixel(0, 0), 0u);
    }
    // The source's own alpha takes part: a fully transparent source changes nothing.
    TBitmap A;
    QImage Clear(1, 1, QImage::Format_ARGB32);
    // White with alpha 0: if the source's own alpha were ignored, the full constant alpha of 255
    // would turn the black pixel white.
    Clear.fill(0x00FFFFFF);
    A.SetImage(Clear);
    CanvasAlphaBlend(D->Canvas(), 0, 0, 1, 1, A.Canvas(), 0, 0, 255);
    EXPECT_EQ(D->Canvas().Pixel(0, 0), 0u);

    // An alpha just outside 0..255 raises an exception on either side and is not clamped.
    EXPECT_THROW(CanvasAlphaBlend(D->Canvas(), 0, 0, 1, 1, S->Canvas(), 0, 0, 256), ERangeError);
    EXPECT_THROW(CanvasAlphaBlend(D->Canvas(), 0, 0, 1, 1, S->Canvas(), 0, 0, -1), ERangeError);
}

} // namespace
