/*
 * Exercises a table of bitmap slots addressed by integer handles: making and freeing, size and
 * format, fills, palettes, copies and draws. The table is global and outlives a single test, so
 * handles made through THandles are freed when the test's scope ends. Detaching a slot moves its
 * pixels into a tBmpHandles and locks the slot; attaching gives them back and unlocks it. Much of
 * the checking is about what a locked, free or invalid slot refuses, and what such a refusal
 * leaves untouched.
 */
#include "imagebuffer/DynBitmap_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/PalBitmap_L.h"

#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Frees the handles a test made.
struct THandles {
    std::vector<int32_t> List;
    // Runs also when a failed ASSERT leaves the test early, so the global table does not keep its
    // slots occupied for later tests.
    ~THandles()
    {
        for (int32_t H : List)
            GraphResFree(H);
    }
    int32_t New(int32_t W, int32_t Hgt, int32_t Format)
    {
        int32_t H = -1;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning int32_t cannot do. After a failure the handle is still listed, which is
        // harmless because freeing an invalid handle is accepted.
        EXPECT_TRUE(GraphResNewBmp(H, W, Hgt, Format));
        List.push_back(H);
        return H;
    }
};

TEST(DynBitmap, HandlesStartAtOneAndAreReused)
{
    // Starts from a fresh table; otherwise the numbers 1 and 2 expected below would depend on
    // which tests ran before in this process.
    GraphResDone();
    GraphResInit();
    int32_t A = -1, B = -1, C = -1;
    ASSERT_TRUE(GraphResNewBmp(A, 4, 3, pf32bit));
    EXPECT_EQ(A, 1);
    ASSERT_TRUE(GraphResNewBmp(B, 1, 1, pf8bit));
    EXPECT_EQ(B, 2);
    EXPECT_TRUE(GraphResFree(1));
    EXPECT_FALSE(GraphResIsBitmap(1));
    EXPECT_TRUE(GraphResIsValid(1)); // the slot stays, free
    EXPECT_EQ(GraphResGetBmp(1), nullptr);
    ASSERT_TRUE(GraphResNewBmp(C, 2, 2, pf24bit));
    EXPECT_EQ(C, 1);
    // Index 0 is never a bitmap, so handles 1 and 2 make a size of 3; the third bitmap took slot 1
    // and did not grow the table.
    EXPECT_EQ(GraphResTable.size(), 3u);
    GraphResFree(B);
    GraphResFree(C);
}

TEST(DynBitmap, InvalidHandles)
{
    THandles Own;
    const int32_t H = Own.New(2, 2, pf24bit);
    // The smallest index beyond the end. It must be read after New, which may enlarge the table.
    const int32_t Past = static_cast<int32_t>(GraphResTable.size());
    for (int32_t Bad : {0, -5, Past}) {
        EXPECT_TRUE(GraphResFree(Bad)) << Bad;
        EXPECT_FALSE(GraphResIsValid(Bad)) << Bad;
        EXPECT_FALSE(GraphResIsBitmap(Bad)) << Bad;
        EXPECT_FALSE(GraphResIsLocked(Bad)) << Bad;
        EXPECT_FALSE(GraphResSetSize(Bad, 3, 3)) << Bad;
        EXPECT_FALSE(GraphResFill(Bad, -1, -1, clRed)) << Bad;
        EXPECT_FALSE(GraphResCopy(H, Bad)) << Bad;
        EXPECT_FALSE(GraphResCopy(Bad, H)) << Bad;
        TCanvas Some;
        // Starts non-null, so the null seen after the refused call shows that the call itself
        // cleared it.
        TCanvas *DC = &Some;
        EXPECT_FALSE(GraphResGetDC(Bad, DC)) << Bad;
        EXPECT_EQ(DC, nullptr);
    }
    // Unlike the calls above, this one raises outside the table. Handle 0 lies inside it, so it
    // gives null instead.
    EXPECT_THROW(GraphResGetBmp(-1), ERangeError);
    EXPECT_THROW(GraphResGetBmp(Past), ERangeError);
    EXPECT_EQ(GraphResGetBmp(0), nullptr);
    EXPECT_TRUE(GraphResIsBitmap(H)); // freeing bad handles touched nothing
}

TEST(DynBitmap, NewSizeAndFormat)
{
    THandles Own;
    const int32_t H = Own.New(5, 4, pf8bit);
    // This pointer is used on after the resize and the format change, so both must alter the
    // slot's bitmap in place and not replace the object.
    TBitmap *B = GraphResGetBmp(H);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Width(), 5);
    EXPECT_EQ(B->Height(), 4);
    EXPECT_EQ(B->PixelFormat(), pf8bit);

    // A negative size counts as 1, 0 is kept.
    ASSERT_TRUE(GraphResSetSize(H, -3, 0));
    EXPECT_EQ(B->Width(), 1);
    EXPECT_EQ(B->Height(), 0);
    ASSERT_TRUE(GraphResSetPixelFormat(H, pf32bit));
    EXPECT_EQ(B->PixelFormat(), pf32bit);
}

TEST(DynBitmap, FillAndScanLines)
{
    THandles Own;
    // The glyph of an image buffer: 128 x 128, 24-bit, mid grey.
    const int32_t H = Own.New(128, 128, pf24bit);
    // A size of -1 keeps the present one, hence the width of 128 below.
    ASSERT_TRUE(GraphResFill(H, -1, -1, 0x808080));
    TBitmap *B = GraphResGetBmp(H);
    EXPECT_EQ(B->Width(), 128);
    uint8_t *P = nullptr;
    ASSERT_TRUE(GraphResGetScanLine(H, 127, P));
    EXPECT_EQ(P[0], 128);
    // Three bytes a pixel: 3 * 127 + 2 = 383 is the last byte of the last pixel in the row.
    EXPECT_EQ(P[3 * 127 + 2], 128);
    EXPECT_FALSE(GraphResGetScanLine(H, 128, P));
    EXPECT_EQ(P, nullptr);

    // Explicit sizes resize before the fill.
    ASSERT_TRUE(GraphResFill(H, 3, 2, clRed));
    EXPECT_EQ(B->Width(), 3);
    EXPECT_EQ(B->Height(), 2);
    EXPECT_EQ(B->Canvas().Pixel(2, 1), clRed);
}

TEST(DynBitmap, Palettes)
{
    THandles Own;
    const int32_t H = Own.New(2, 1, pf24bit);
    tArrPal Pal{};
    PalBuild(schRainbow, &Pal, clWhite);
    // The slot was made with 24 bits; setting a palette must turn it into an 8-bit one.
    ASSERT_TRUE(GraphResSetPalette(H, Pal, false));
    TBitmap *B = GraphResGetBmp(H);
    EXPECT_EQ(B->PixelFormat(), pf8bit);
    tArrPal Got{};
    BmpGetPalette(B, Got);
    EXPECT_EQ(PalFindScheme(Got), schRainbow);

    // The schemes of the palette bitmaps, but no bands: 10 and 11 are grey.
    struct Case {
        int32_t Scheme, Found;
    };
    // Scheme 11 follows 9 on the same slot, so finding 0 there shows that grey was written over
    // the earlier palette.
    for (const Case K : {Case{2, 2}, Case{9, 9}, Case{11, 0}, Case{10, 0}, Case{42, 0}}) {
        GraphResSetPaletteScheme(H, K.Scheme);
        BmpGetPalette(B, Got);
        EXPECT_EQ(PalFindScheme(Got), K.Found) << K.Scheme;
    }
}

TEST(DynBitmap, CopiesAndDraws)
{
    THandles Own;
    const int32_t Src = Own.New(2, 2, pf24bit);
    // Differs from the source in size and format, so the copy has to take over both.
    const int32_t Dst = Own.New(1, 1, pf32bit);
    GraphResFill(Src, -1, -1, clBlue);
    ASSERT_TRUE(GraphResCopy(Dst, Src));
    TBitmap *D = GraphResGetBmp(Dst);
    EXPECT_EQ(D->Width(), 2);
    EXPECT_EQ(D->PixelFormat(), pf24bit);
    EXPECT_EQ(D->Canvas().Pixel(1, 1), clBlue);
    // A copy, not a share.
    GraphResFill(Src, -1, -1, clRed);
    EXPECT_EQ(D->Canvas().Pixel(1, 1), clBlue);

    // The right edge is exclusive: the red source is squeezed into column 0, and column 1 keeps
    // its blue.
    ASSERT_TRUE(GraphResStretchCopy(Dst, Src, TRect{0, 0, 1, 2}));
    EXPECT_EQ(D->Canvas().Pixel(0, 1), clRed);
    EXPECT_EQ(D->Canvas().Pixel(1, 1), clBlue);

    QImage Screen(4, 4, QImage::Format_RGB32);
    Screen.fill(0xFF000000);
    TCanvas DC(&Screen);
    ASSERT_TRUE(GraphResDrawToDC(DC, Src, 2, 2));
    EXPECT_EQ(DC.Pixel(3, 3), clRed);
    EXPECT_EQ(DC.Pixel(1, 1), clBlack);
    EXPECT_FALSE(GraphResIsLocked(Src)); // only for the span of the draw
    // Two columns stretched to four: x = 0 and 1 come out red, 2 and 3 blue.
    GraphResStretchToDC(DC, Dst, TRect{0, 0, 4, 4});
    EXPECT_EQ(DC.Pixel(0, 0), clRed);
    EXPECT_EQ(DC.Pixel(3, 3), clBlue);
}

// Between a detach and an attach the slot refuses whatever would change or
// expose its bitmap; a copy and the attach still act.
TEST(DynBitmap, LockRefusals)
{
    THandles Own;
    const int32_t H = Own.New(3, 2, pf24bit);
    const int32_t Other = Own.New(1, 1, pf24bit);
    GraphResFill(H, -1, -1, clLime);
    tBmpHandles Hd;
    ASSERT_TRUE(GraphResDetach(H, Hd));
    EXPECT_TRUE(GraphResIsLocked(H));
    EXPECT_EQ(Hd.Handle.size(), QSize(3, 2));
    // The refused second detach must leave Hd as it is, for the attach below still needs the
    // pixels in it.
    EXPECT_FALSE(GraphResDetach(H, Hd));

    QImage Screen(4, 4, QImage::Format_RGB32);
    TCanvas DC(&Screen);
    TCanvas *Got = nullptr;
    uint8_t *P = nullptr;
    tArrPal Pal{};
    EXPECT_FALSE(GraphResSetSize(H, 5, 5));
    EXPECT_FALSE(GraphResGetScanLine(H, 0, P));
    EXPECT_FALSE(GraphResDrawToDC(DC, H, 0, 0));
    EXPECT_FALSE(GraphResGetDC(H, Got));
    EXPECT_FALSE(GraphResSetPixelFormat(H, pf8bit));
    EXPECT_FALSE(GraphResSetPalette(H, Pal, true));
    EXPECT_FALSE(GraphResFill(H, -1, -1, clRed));
    // A stretch copy is refused with the locked slot on either side, as source here and as
    // destination next.
    EXPECT_FALSE(GraphResStretchCopy(Other, H, TRect{0, 0, 1, 1}));
    EXPECT_FALSE(GraphResStretchCopy(H, Other, TRect{0, 0, 1, 1}));
    EXPECT_TRUE(GraphResCopy(Other, H)); // the lock is not looked at

    ASSERT_TRUE(GraphResAttach(Hd, H));
    EXPECT_FALSE(GraphResIsLocked(H));
    TBitmap *B = GraphResGetBmp(H);
    EXPECT_EQ(B->Width(), 3);
    EXPECT_EQ(B->Canvas().Pixel(2, 1), clLime);
    EXPECT_TRUE(GraphResSetSize(H, 5, 5));
}

TEST(DynBitmap, FreedWhileLentSlotIsHandedOutUnlocked)
{
    THandles Own;
    int32_t H = Own.New(2, 2, pf24bit);
    tBmpHandles Hd;
    ASSERT_TRUE(GraphResDetach(H, Hd));
    GraphResFree(H);
    // The slot is about to be handed out again under the same number; without this it would be
    // listed twice.
    Own.List.clear();
    const int32_t Again = Own.New(2, 2, pf24bit);
    // Must be the very slot that was lent, or the check for a leftover lock would prove nothing.
    ASSERT_EQ(Again, H);
    EXPECT_FALSE(GraphResIsLocked(Again));
    EXPECT_TRUE(GraphResFill(Again, -1, -1, clRed));
}

TEST(DynBitmap, AssignFromAndTo)
{
    THandles Own;
    const int32_t H = Own.New(1, 1, pf32bit);
    TBitmap Src;
    Src.SetPixelFormat(pf8bit);
    Src.SetSize(4, 2);
    // A scheme other than grey and an index of 200 in the last pixel let the checks tell palette
    // and pixels apart as both travel.
    BmpSetPaletteScheme(&Src, schSolar);
    BmpSetPixelValue(3, 1, 200, &Src);
    ASSERT_TRUE(GraphResAssignFrom(H, &Src));
    TBitmap *B = GraphResGetBmp(H);
    EXPECT_EQ(B->PixelFormat(), pf8bit);
    EXPECT_EQ(B->Width(), 4);
    int32_t V = 0;
    BmpGetPixelValue(3, 1, B, V);
    EXPECT_EQ(V, 200);
    EXPECT_FALSE(GraphResIsLocked(H));

    TBitmap Dst;
    ASSERT_TRUE(GraphResAssignTo(&Dst, H));
    EXPECT_EQ(Dst.PixelFormat(), pf8bit);
    EXPECT_EQ(Dst.Width(), 4);
    tArrPal Pal{};
    BmpGetPalette(&Dst, Pal);
    EXPECT_EQ(PalFindScheme(Pal), schSolar);
    // The slot got its pixels back, unlocked.
    EXPECT_FALSE(GraphResIsLocked(H));
    EXPECT_EQ(GraphResGetBmp(H)->Width(), 4);

    QImage Pic;
    ASSERT_TRUE(GraphResAssignToPicture(Pic, H));
    EXPECT_EQ(Pic.size(), QSize(4, 2));
    EXPECT_EQ(Pic.pixelIndex(3, 1), 200);
    EXPECT_FALSE(GraphResIsLocked(H));
}

// The copies out of a slot go through a detach: when it is refused (a free,
// invalid or locked slot) nothing is copied and the destination stays as it
// was.
TEST(DynBitmap, AssignToRefusedLeavesDestinationAlone)
{
    THandles Own;
    const int32_t H = Own.New(3, 3, pf24bit);
    const int32_t Freed = Own.New(3, 3, pf24bit);
    GraphResFree(Freed);
    tBmpHandles Hd;
    ASSERT_TRUE(GraphResDetach(H, Hd));

    // In turn: a locked slot, a freed one, the reserved 0 and a negative handle.
    for (int32_t Bad : {H, Freed, 0, -1}) {
        TBitmap Dst;
        Dst.SetPixelFormat(pf24bit);
        Dst.SetSize(2, 1);
        Dst.Canvas().SetPixel(1, 0, clRed);
        EXPECT_FALSE(GraphResAssignTo(&Dst, Bad)) << Bad;
        EXPECT_EQ(Dst.Width(), 2) << Bad;
        EXPECT_EQ(Dst.Canvas().Pixel(1, 0), clRed) << Bad;

        QImage Pic(5, 5, QImage::Format_RGB32);
        Pic.fill(0xFF123456);
        EXPECT_FALSE(GraphResAssignToPicture(Pic, Bad)) << Bad;
        EXPECT_EQ(Pic.size(), QSize(5, 5)) << Bad;
        EXPECT_EQ(Pic.pixel(4, 4), 0xFF123456u) << Bad;
    }
    // The lent pixels stay lent.
    EXPECT_TRUE(GraphResIsLocked(H));
    EXPECT_TRUE(GraphResAttach(Hd, H));
    // The slot is unlocked by now, so the refusal comes from the null destination alone.
    EXPECT_FALSE(GraphResAssignTo(nullptr, H));
}

TEST(DynBitmap, ReleaseAndAttachHandles)
{
    TBitmap B;
    B.SetPixelFormat(pf8bit);
    B.SetSize(2, 2);
    B.Mask = QImage(2, 2, QImage::Format_Mono);
    tBmpHandles Hd;
    BmpReleaseHandles(B, Hd);
    EXPECT_TRUE(B.Empty());
    EXPECT_TRUE(B.Mask.isNull());
    EXPECT_EQ(Hd.Handle.format(), QImage::Format_Indexed8);
    EXPECT_EQ(Hd.Palette.size(), 256);
    EXPECT_FALSE(Hd.MaskHandle.isNull());

    TBitmap C;
    // C starts as an empty 32-bit bitmap, so its format, size and mask can only have come from Hd.
    BmpAttachHandles(C, Hd);
    EXPECT_EQ(C.PixelFormat(), pf8bit);
    EXPECT_EQ(C.Width(), 2);
    EXPECT_FALSE(C.Mask.isNull());
}

} // namespace
