/*
 * Runs ImgBuffCalculate on small image buffers and checks pixels, type, size, header fields, names
 * and messages of the result slot. Each test makes a buffer, refills chosen slots with a per-pixel
 * function, calculates, then reads the result back. The call takes the first operand, the second
 * operand or -1, the result slot, the operation, a flag that selects an image rather than a
 * constant as second operand, and the constant. Slots count from 0, and the result may be one of
 * the operands.
 */
#include "gallery/ImgBuff_U.h"

#include "GalleryFixture.h"
#include "TestUtil.h"

#include "core/Img_H.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"

#include <gtest/gtest.h>

namespace {

using testutil::TMessageCatcher;

class ImgCalcTest : public testutil::TBuffersWndTest {};

TEST_F(ImgCalcTest, ByteAddWordGivesWordWithTheSecondsBitsAndKeepsTheImageType)
{
    PImgBuffer B = Make(3, 4, 4, itByte);
    Fill(B, 0, 5, 3, itByte, [](int32_t x, int32_t y) { return 10 * x + y; });
    Fill(B, 1, 5, 3, itWord, [](int32_t x, int32_t) { return 1000.0 * x; });
    // The second operand uses 12 of its 16 bits, so the result must report 12 and not the full
    // width of its type.
    ImgSetNumBits(B, 1, 12);
    // A diffraction result stays one: only the pixel-width bits change.
    ImgSetFileFlags(B, 2, ImgGetFileFlags(B, 2) | fhiFFTCentred);
    Events.Delivered();

    ASSERT_TRUE(ImgBuffCalculate(B, 0, 1, 2, icoAdd, true, 0));
    EXPECT_EQ(Type(B, 2), itWord);
    EXPECT_EQ(ImgGetFileFlags(B, 2) & fhiDataBits, fhiData16);
    EXPECT_NE(ImgGetFileFlags(B, 2) & fhiFFTCentred, 0);
    EXPECT_EQ(ImgGetNumBits(B, 2), 12);
    int32_t W = 0, H = 0;
    // Slot 2 was made 4 by 4, so 5 by 3 shows that the calculation resized it to the operands'
    // size.
    ImgGetSize(B, 2, W, H);
    EXPECT_EQ(W, 5);
    EXPECT_EQ(H, 3);
    // At x=4, y=2 the operands hold 42 and 4000; the sum of 4042 would not fit in a byte.
    EXPECT_EQ(Value(B, 2, 4, 2), 4000 + 42);
    EXPECT_EQ(ImgBuffGetActive(B), 2);
    const std::vector<intptr_t> Ids = PostedFor(B, 2);
    // Each of these events must be among those posted for the result slot; their order and any
    // further events are left open.
    for (const intptr_t Id : {EvtBufImgResized, EvtBufHistRefresh, EvtBufImgCleared})
        EXPECT_NE(std::find(Ids.begin(), Ids.end(), Id), Ids.end()) << Id;
}

TEST_F(ImgCalcTest, AResultThatIsAnOperandIsReadBeforeItChangesType)
{
    PImgBuffer B = Make(2, 3, 2, itByte);
    Fill(B, 0, 3, 2, itRGB24, [](int32_t x, int32_t) { return 200.0 + x; });
    Fill(B, 1, 3, 2, itFloat64, [](int32_t x, int32_t) { return 50.5 * (x + 1); });
    // RGB24 SUB Double written into the Double image itself.
    ASSERT_TRUE(ImgBuffCalculate(B, 0, 1, 1, icoSub, true, 0));
    EXPECT_EQ(Type(B, 1), itRGB24);
    const TRGBF32 C = Colour(B, 1, 2, 1);
    EXPECT_EQ(C.r, 50); // 202 - 151.5, truncated
    EXPECT_EQ(C.g, 50);
    EXPECT_EQ(C.b, 50);
    EXPECT_EQ(ImgSlot(B, 1).DataHdrImg.IndexPalette, ImgPaletteRGB);
}

TEST_F(ImgCalcTest, DivisionByZeroPixelsGivesZero)
{
    PImgBuffer B = Make(3, 2, 1, itWord);
    Fill(B, 0, 2, 1, itWord, [](int32_t, int32_t) { return 90; });
    // The divisor is 0 at x=0 and 3 at x=1, so one row covers both the zero rule and 90 / 3 = 30.
    Fill(B, 1, 2, 1, itWord, [](int32_t x, int32_t) { return 3.0 * x; });
    ASSERT_TRUE(ImgBuffCalculate(B, 0, 1, 2, icoDiv, true, 0));
    EXPECT_EQ(Value(B, 2, 0, 0), 0);
    EXPECT_EQ(Value(B, 2, 1, 0), 30);
}

TEST_F(ImgCalcTest, ConstantsKeepTheTypeUnlessFractionalAndNameTheResult)
{
    PImgBuffer B = Make(4, 2, 2, itWord);
    Fill(B, 2, 2, 2, itWord, [](int32_t x, int32_t y) { return 7 + x + 2 * y; });
    ImgSetNameText(B, 2, QStringLiteral("Image3"));

    // The source pixel at (1, 1) is 7 + 1 + 2 = 10, doubled to 20. The name gains the source's
    // number counted from 1, so slot 2 gives "(3)".
    ASSERT_TRUE(ImgBuffCalculate(B, 2, -1, 0, icoMul, false, 2));
    EXPECT_EQ(Type(B, 0), itWord);
    EXPECT_EQ(Value(B, 0, 1, 1), 20);
    EXPECT_EQ(ImgGetName(B, 0), QStringLiteral("Image3(3)"));

    // A factor of 0.5 turns the result into doubles, which keeps 7 * 0.5 = 3.5 from being cut to
    // 3.
    ASSERT_TRUE(ImgBuffCalculate(B, 2, -1, 1, icoMul, false, 0.5));
    EXPECT_EQ(Type(B, 1), itFloat64);
    EXPECT_EQ(ImgGetFileFlags(B, 1) & fhiDataBits, fhiFloat64);
    EXPECT_EQ(Value(B, 1, 0, 0), 3.5);

    // A name that already carries a number is not numbered twice; in place
    // the name stays.
    ImgSetNameText(B, 2, QStringLiteral("Image3(3)"));
    ASSERT_TRUE(ImgBuffCalculate(B, 2, -1, 3, icoAdd, false, 1));
    EXPECT_EQ(ImgGetName(B, 3), QStringLiteral("Image3(3)"));
    ASSERT_TRUE(ImgBuffCalculate(B, 2, -1, 2, icoAdd, false, 1));
    EXPECT_EQ(ImgGetName(B, 2), QStringLiteral("Image3(3)"));
    // The earlier results went to other slots, so the source still held 7 before this addition of
    // 1.
    EXPECT_EQ(Value(B, 2, 0, 0), 8);
}

TEST_F(ImgCalcTest, NegInvertsWithinTheRangeAndCopiesTheHeaders)
{
    PImgBuffer B = Make(3, 2, 2, itWord);
    Fill(B, 0, 20, 1, itByte, [](int32_t x, int32_t) { return 10 + 10 * x; });
    ImgSetNumBits(B, 0, 8);
    ImgSetFileFlags(B, 0, ImgGetFileFlags(B, 0) | fhiFFT);
    // Inversion mirrors values between the image's own minimum and maximum: with 10 to 200, a
    // pixel v becomes 210 - v, so 10 gives 200. Mirroring over the whole byte range would give
    // 245.
    ASSERT_TRUE(ImgBuffCalculate(B, 0, -1, 1, icoNeg, true, 0));
    EXPECT_EQ(Type(B, 1), itByte);
    EXPECT_EQ(Value(B, 1, 0, 0), 200);
    EXPECT_EQ(Value(B, 1, 19, 0), 10);
    EXPECT_NE(ImgGetFileFlags(B, 1) & fhiFFT, 0);
    EXPECT_EQ(ImgGetNumBits(B, 1), 8);

    // In place, and a flat image gives its own values.
    ASSERT_TRUE(ImgBuffCalculate(B, 0, -1, 0, icoNeg, true, 0));
    EXPECT_EQ(Value(B, 0, 0, 0), 200);
    // Here minimum and maximum are both 77, and 77 + 77 - 77 leaves the pixel as it was.
    Fill(B, 2, 3, 3, itWord, [](int32_t, int32_t) { return 77; });
    ASSERT_TRUE(ImgBuffCalculate(B, 2, -1, 2, icoNeg, true, 0));
    EXPECT_EQ(Value(B, 2, 1, 1), 77);
}

TEST_F(ImgCalcTest, RefusalsSayWhyWhereTheUserCanAct)
{
    PImgBuffer B = Make(3, 4, 4, itByte);
    Fill(B, 0, 4, 4, itByte, [](int32_t, int32_t) { return 1; });
    Fill(B, 1, 5, 4, itByte, [](int32_t, int32_t) { return 1; });
    ImgSetLocked(B, 2, true);
    struct TCase {
        int32_t Img1, Img2, Result, Op;
        // Null means that the call is refused without a message.
        const char *Message;
    };
    // Some rows break two rules and so fix the order of the checks. Slots 0 and 1 differ in width,
    // yet the locked result is reported first, and the unknown operation 6 is refused silently
    // instead of with the size message. Indexes 7 and 3 lie beyond the three slots.
    const TCase Cases[] = {
        {0, -1, 0, icoCopy, "Can not copy image to itself."},
        {0, 1, 2, icoAdd, "Locked image can not be modified."},
        {0, 1, 0, icoAdd, "Sizes of arguments are not equal!"},
        {0, 7, 1, icoAdd, nullptr},
        {-1, 1, 1, icoNeg, nullptr},
        {0, 1, 3, icoNeg, nullptr},
        {0, 1, 1, 6, nullptr},
    };
    for (const TCase &C : Cases) {
        // A new catcher for each case keeps messages of earlier cases out of the comparison, which
        // demands exactly the one expected text or none.
        TMessageCatcher Catch;
        EXPECT_FALSE(ImgBuffCalculate(B, C.Img1, C.Img2, C.Result, C.Op, true, 0)) << C.Result;
        EXPECT_EQ(Catch.Messages, C.Message ? QStringList{QString::fromLatin1(C.Message)} : QStringList());
    }
    // Slot 1 was the result of several refused calls, so its unchanged type and width show that a
    // refusal leaves the target alone.
    EXPECT_EQ(Type(B, 1), itByte);
    int32_t W = 0, H = 0;
    ImgGetSize(B, 1, W, H);
    EXPECT_EQ(W, 5);
}

TEST_F(ImgCalcTest, CopyTakesTheWholeImage)
{
    PImgBuffer B = Make(2, 4, 4, itByte);
    // Values from 300 up need the word type, so a copy that kept the target's byte type would
    // fail.
    Fill(B, 0, 6, 2, itWord, [](int32_t x, int32_t) { return 300 + x; });
    ASSERT_TRUE(ImgBuffCalculate(B, 0, -1, 1, icoCopy, true, 0));
    EXPECT_EQ(Type(B, 1), itWord);
    EXPECT_EQ(Value(B, 1, 5, 1), 305);
}

// A result of operands of one pixel size measures as they do, with an image
// or a constant as the second; operands of two sizes leave the result's own.
TEST_F(ImgCalcTest, AResultOfOneCalibrationKeepsIt)
{
    PImgBuffer B = Make(4, 4, 3, itWord);
    const auto Calibrate = [&](int32_t I, double Size) {
        ImgSetPixelSizeX(B, I, Size);
        ImgSetPixelSizeY(B, I, Size);
        ImgSetUnitX(B, I, 3);
        ImgSetUnitY(B, I, 3);
    };
    Calibrate(0, 5e-7); // 0.5 nm a pixel
    Calibrate(1, 5e-7);
    const struct {
        const char *What;
        int32_t Second, Operation;
        bool WithImage;
        // Before is the result slot's pixel size ahead of the call. After passes through float
        // because the comparison is exact and the size comes back in single precision.
        double Before, After;
    } Cases[] = {
        {"SUB of two images of one size", 1, icoSub, true, 1.0, double(float(5e-7))},
        {"ADD of a constant", -1, icoAdd, false, 1.0, double(float(5e-7))},
        {"MUL by a fraction", -1, icoMul, false, 2e-3, double(float(5e-7))},
        {"two sizes: the result's own", 3, icoAdd, true, 2e-3, double(float(2e-3))},
    };
    // Must precede the loop: it gives slot 3 twice the pixel size of slot 0, which the last case
    // relies on.
    Calibrate(3, 1e-6);
    for (const auto &C : Cases) {
        // Set anew for each case, since the previous one may have left the operands' size in the
        // slot.
        ImgSetPixelSizeX(B, 2, C.Before);
        ImgSetPixelSizeY(B, 2, C.Before);
        ASSERT_TRUE(ImgBuffCalculate(B, 0, C.Second, 2, C.Operation, C.WithImage, 0.5)) << C.What;
        EXPECT_EQ(ImgGetPixelSizeX(B, 2), C.After) << C.What;
        EXPECT_EQ(ImgGetPixelSizeY(B, 2), C.After) << C.What;
        EXPECT_TRUE(ImgIsCalibrated(B, 2)) << C.What;
    }
    // Its 4 pixels are 2 nm wide, as the operands'.
    Calibrate(2, 1);
    ASSERT_TRUE(ImgBuffCalculate(B, 0, 1, 2, icoSub, true, 0));
    const testutil::TKeep<int32_t> Unit(DefMetricUnit, 3);
    EXPECT_NEAR(ImgPixelToMetricX(B, 2, 4, -1), 2, 1e-6);
}

} // namespace
