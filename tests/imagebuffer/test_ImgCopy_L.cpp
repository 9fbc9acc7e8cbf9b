/*
 * Checks how images are converted between pixel types, turned grey, copied, pasted from the
 * clipboard and moved back after a drift shift. A fixture supplies two small buffers whose events
 * go to a recorder. Tests write known pixels, run one operation, then read back the pixels, header
 * fields, flags and posted events. Two things are shared between steps: the global ActImgBuff,
 * which decides whether statistics are recomputed at once, and the event queue, which has to be
 * drained before an operation so that what arrives afterwards belongs to it. Refused operations
 * are held to a stricter standard: return false, leave the pixels as they were and post nothing.
 */
#include "imagebuffer/ImgCopy_L.h"

#include "EventRecorder.h"
#include "MessageCatcher.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "TestArray.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using testutil::TRecEvent;

using testutil::TMessageCatcher;

// Channel values as doubles, wide enough to hold the integer and floating pixel types used here
// without loss. For a grey image R alone carries the value.
struct TRGB {
    double R = 0, G = 0, B = 0;
};

// Two buffers A and B on one recorded buffer channel.
class ImgCopyTest : public ::testing::Test {
public:
    // The recorder has to be attached before Make runs, because Make routes each buffer to
    // FEvents.BufSrv. ActImgBuff is cleared so that neither A nor B counts as the current buffer
    // unless a test says so.
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
        FSavedAct = ActImgBuff;
        ActImgBuff = nullptr;
        Make(A, 2, 7, 5, itWord, "COPYA");
        Make(B, 2, 7, 5, itWord, "COPYB");
    }
    void TearDown() override
    {
        // ActImgBuff is put back before the buffers go, since a test may have pointed it at B,
        // which is about to be destroyed.
        ActImgBuff = FSavedAct;
        ImgBuffDestroy(&A);
        ImgBuffDestroy(&B);
        // Drains what the destruction posted, so that nothing is left in the queue for the next
        // test. The clipboard is cleared for the same reason: it belongs to the application and
        // outlives the fixture.
        Events();
        QGuiApplication::clipboard()->clear();
    }
    void Make(tImgBuff &Buf, int32_t Count, int32_t W, int32_t H, int32_t Type, const char *Name)
    {
        // A failed ASSERT returns from Make alone and the calling test goes on, so look at the
        // first reported failure. Some tests call Make again on a live A to get other sizes or
        // types.
        ASSERT_TRUE(ImgBuffCreate(&Buf, Count, W, H, QString::fromLatin1(Name), Type, false));
        Buf.BufferServerID = FEvents.BufSrv;
        // Throws away the events of the creation, so that a test starts with an empty queue.
        Events();
    }
    // Delivers the queue and returns what arrived.
    std::vector<TRecEvent> Events()
    {
        FEvents.Take();
        return FEvents.Delivered();
    }
    static bool Posted(const std::vector<TRecEvent> &E, intptr_t Id, PImgBuffer Buf, int32_t Index)
    {
        // True if at least one event matches on id, buffer and index. Order and repeats are not
        // checked; the paste test compares a whole list for that.
        return std::any_of(E.begin(), E.end(), [&](const TRecEvent &R) {
            return R.Id == Id && R.P1 == reinterpret_cast<intptr_t>(Buf) && R.P2 == Index;
        });
    }

    static int32_t Handle(tImgBuff &Buf, int32_t I) { return Buf.ImgArr[size_t(I)].hImgZ; }
    static TDataHdrImg &Hdr(tImgBuff &Buf, int32_t I) { return Buf.ImgArr[size_t(I)].DataHdrImg; }

    // Image I becomes W x H of Type with grey F(x, y) (all channels for colour).
    void Fill(tImgBuff &Buf, int32_t I, int32_t W, int32_t H, int32_t Type, int32_t NumBits,
              const std::function<double(int32_t, int32_t)> &F)
    {
        // Sizing comes first because FillColour takes width, height and item type from the array
        // itself.
        ASSERT_TRUE(ImgSetSize(&Buf, I, W, H, Type));
        FillColour(Buf, I, [&](int32_t x, int32_t y) {
            const double V = F(x, y);
            return TRGB{V, V, V};
        });
        // FillColour ends by setting NumBits to 8, so the wanted depth has to be written after it.
        Hdr(Buf, I).NumBits = NumBits;
    }
    void FillColour(tImgBuff &Buf, int32_t I, const std::function<TRGB(int32_t, int32_t)> &F)
    {
        const int32_t Hd = Handle(Buf, I);
        int32_t W = 0, H = 0;
        ArrGetSize(Hd, W, H);
        // Item addresses are used for writing below, so the write session has to span the whole
        // loop.
        ASSERT_TRUE(ArrOpenSession(Hd, ArrSessionWrite));
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const TRGB C = F(x, y);
                void *P = nullptr;
                int32_t T = 0;
                ArrItemAddress(Hd, P, T, x, y, 0);
                // The item type reported with the address selects the cast. Grey types store R and
                // ignore G and B; integer types drop the fraction, so 153.5 would be stored as
                // 153.
                switch (T) {
                case itByte: *static_cast<uint8_t *>(P) = uint8_t(C.R); break;
                case itWord: *static_cast<uint16_t *>(P) = uint16_t(C.R); break;
                case itFloat32: *static_cast<float *>(P) = float(C.R); break;
                case itFloat64: *static_cast<double *>(P) = C.R; break;
                // The colour structs are initialised blue first, hence the reversed order of the
                // channels here and in the two other colour cases.
                case itRGB24: *static_cast<TRGB24 *>(P) = TRGB24{uint8_t(C.B), uint8_t(C.G), uint8_t(C.R)}; break;
                case itRGB48:
                    *static_cast<TRGB48 *>(P) = TRGB48{uint16_t(C.B), uint16_t(C.G), uint16_t(C.R)};
                    break;
                case itRGBF32: *static_cast<TRGBF32 *>(P) = TRGBF32{float(C.B), float(C.G), float(C.R)}; break;
                default: FAIL() << "type " << T;
                }
            }
        ArrCloseSession(Hd, ArrSessionWrite);
        // The pixels were written straight through their addresses, so earlier statistics and
        // histograms no longer describe them. Both are marked undefined; tests that need them call
        // ImgUpdateStat themselves.
        ImgSetStatDefined(&Buf, I, false);
        ImgSetHistDefined(&Buf, I, false);
        Hdr(Buf, I).NumBits = 8;
    }
    static double Grey(tImgBuff &Buf, int32_t I, int32_t x, int32_t y)
    {
        // The start value of -1 lies outside the expected results, so a read that stores nothing
        // shows up as a mismatch.
        double V = -1;
        ArrOpenSession(Handle(Buf, I), ArrSessionRead);
        ArrGetDoubleXY(Handle(Buf, I), x, y, V);
        ArrCloseSession(Handle(Buf, I), ArrSessionRead);
        return V;
    }
    static TRGB Colour(tImgBuff &Buf, int32_t I, int32_t x, int32_t y)
    {
        // Also starts at -1 in all channels. The result is reordered by name from the blue-first
        // struct into R, G, B.
        TRGBF32 C{-1, -1, -1};
        ArrOpenSession(Handle(Buf, I), ArrSessionRead);
        ArrGetRGBF32XY(Handle(Buf, I), x, y, C);
        ArrCloseSession(Handle(Buf, I), ArrSessionRead);
        return TRGB{C.r, C.g, C.b};
    }
    // The stored bytes of image I (empty without data).
    static QByteArray Bytes(tImgBuff &Buf, int32_t I)
    {
        const int32_t Hd = Handle(Buf, I);
        // An array without data has no bytes to point at, so the empty result is returned before a
        // session is opened.
        if (ArrIsEmpty(Hd))
            return {};
        ArrOpenSession(Hd, ArrSessionRead);
        // QByteArray makes its own copy of the bytes, so the snapshot stays valid after the
        // session closes and after the array is converted or cleared.
        const QByteArray B(static_cast<const char *>(ArrGetData(Hd)), qsizetype(ArrGetDataSize(Hd)));
        ArrCloseSession(Hd, ArrSessionRead);
        return B;
    }
    // Every pixel of image I as doubles (grey), for before/after comparisons.
    static std::vector<double> Pixels(tImgBuff &Buf, int32_t I)
    {
        // Values are collected row by row with x running fastest, so expected lists are written in
        // the same order. The size is not part of the result: a 6 x 4 and a 4 x 6 image with equal
        // sequences would compare equal.
        std::vector<double> V;
        int32_t W = 0, H = 0;
        ArrGetSize(Handle(Buf, I), W, H);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                V.push_back(Grey(Buf, I, x, y));
        return V;
    }
    // A Rectangle tool with the given corners, active and the current type.
    static void PutRectTool(tImgBuff &Buf, int32_t I, double X1, double Y1, double X2, double Y2)
    {
        const int32_t T = ImgToolCreate(&Buf, I, ttRectangle, 0);
        ASSERT_GE(T, 0);
        ImgToolSetDblPoint(&Buf, I, T, 0, X1, Y1);
        ImgToolSetDblPoint(&Buf, I, T, 1, X2, Y2);
        ImgToolActivate(&Buf, I, T);
        ImgToolSetCurrTypeGroup(&Buf, I, ttRectangle, 0);
        // Reads the rectangle back to prove the tool is in effect. The corners return in the order
        // given, also when reversed, so putting them in order is left to the copy.
        TPoint P1, P2;
        int32_t Tool = -1;
        ASSERT_TRUE(ImgToolGetActiveRect(&Buf, I, Tool, P1, P2));
        ASSERT_EQ(P1.X, int32_t(X1));
        ASSERT_EQ(P2.Y, int32_t(Y2));
    }
    static void PutClipboardText(const QString &Ref)
    {
        // Two bytes per UTF-16 unit, taken from the string's own storage; the byte array copies
        // them before Ref can go away.
        QByteArray Data(reinterpret_cast<const char *>(Ref.utf16()), Ref.size() * 2);
        Data.append(4, '\0'); // a zero character and one more, as the copy writes it
        auto *Mime = new QMimeData;
        Mime->setData(QString::fromLatin1(ImgClipboardFormat), Data);
        // The clipboard takes ownership of Mime, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(Mime);
    }

    tImgBuff A, B;
    testutil::TEventRecorder FEvents;

private:
    // The value of the global before the test, held from SetUp to TearDown.
    PImgBuffer FSavedAct = nullptr;
};

// ---------------------------------------------------------------------------
// Conversion rules by target type.

struct TTargetCase {
    // Both the type asked of the conversion and the switch in ExpectPixels between reading colour
    // and reading grey.
    int32_t Type;
    std::vector<TRGB> Expected; // per source pixel, grey targets in R
};

// Integers exactly; singles to their precision.
double Tolerance(double V) { return V == std::trunc(V) ? 0.0 : 1e-6 * std::fabs(V) + 1e-9; }

void ExpectPixels(tImgBuff &Buf, int32_t I, const TTargetCase &C, const char *What)
{
    // Pixel k is read at (k, 0), so the image needs at least as many columns as there are expected
    // values. Further columns or rows are not looked at.
    for (size_t k = 0; k < C.Expected.size(); ++k) {
        SCOPED_TRACE(testing::Message() << What << " -> type " << C.Type << ", pixel " << k);
        if (ImgItemTypeIsRGB(C.Type)) {
            const TRGB V = ImgCopyTest::Colour(Buf, I, int32_t(k), 0);
            EXPECT_NEAR(V.R, C.Expected[k].R, Tolerance(C.Expected[k].R));
            EXPECT_NEAR(V.G, C.Expected[k].G, Tolerance(C.Expected[k].G));
            EXPECT_NEAR(V.B, C.Expected[k].B, Tolerance(C.Expected[k].B));
        } else {
            EXPECT_NEAR(ImgCopyTest::Grey(Buf, I, int32_t(k), 0), C.Expected[k].R,
                        Tolerance(C.Expected[k].R));
        }
    }
}

// Three equal channels let one expected value serve grey targets, which look at R, and colour
// targets, which look at all three.
TRGB G3(double V) { return {V, V, V}; }

TEST_F(ImgCopyTest, MonochromeSourcesConvertByTargetType)
{
    // A 12-bit Word image: 0, 2000, 4095.
    const std::vector<double> Word12{0, 2000, 4095};
    // Byte and RGB24 have too few values for the data and are scaled; the other targets can hold
    // 4095 and get the values unchanged.
    const std::vector<TTargetCase> FromWord{
        {itByte, {G3(0), G3(125), G3(255)}}, // 2000 * 256 / 4095 = 125.03; 4095 -> 256 saturates
        {itWord, {G3(0), G3(2000), G3(4095)}},
        {itFloat32, {G3(0), G3(2000), G3(4095)}},
        {itFloat64, {G3(0), G3(2000), G3(4095)}},
        {itRGB24, {G3(0), G3(125), G3(255)}}, // scaled by 256 / 4095 into all channels
        {itRGB48, {G3(0), G3(2000), G3(4095)}},
        {itRGBF32, {G3(0), G3(2000), G3(4095)}},
    };
    // Filled once for the whole list of targets, so a conversion that altered its source would
    // also spoil the cases after it.
    Fill(A, 0, 3, 1, itWord, 12, [&](int32_t x, int32_t) { return Word12[size_t(x)]; });
    for (const TTargetCase &C : FromWord) {
        ASSERT_TRUE(ImgCopyConvertFrom(&B, &A, 0, 0, C.Type, false));
        EXPECT_EQ(ArrGetItemType(Handle(B, 0)), C.Type);
        ExpectPixels(B, 0, C, "Word");
    }

    // Singles beyond the Word range: the top of the data lands on the top of
    // the target's range, whatever the target's value count.
    const std::vector<double> Big{0, 35001, 70000};
    // Rounded to single precision, as the floating colour target stores it. The integer targets
    // drop the fraction: 35001 * 256 / 70000 = 128.004 gives 128 and 32768.94 gives 32768.
    const double Mid = float(35001 * 65536.0 / 70000); // 32768.94
    const std::vector<TTargetCase> FromSingle{
        {itByte, {G3(0), G3(128), G3(255)}},
        {itWord, {G3(0), G3(32768), G3(65535)}},
        {itRGB24, {G3(0), G3(128), G3(255)}},
        {itRGB48, {G3(0), G3(32768), G3(65535)}},
        {itRGBF32, {G3(0), G3(Mid), G3(65536)}},
        {itFloat64, {G3(0), G3(35001), G3(70000)}},
    };
    // The top value 70000 scales to exactly 256 or 65536, one more than an integer target holds,
    // so it is cut to 255 or 65535. Floating colour keeps 65536, and Float64 is not scaled at all.
    Fill(A, 0, 3, 1, itFloat32, 16, [&](int32_t x, int32_t) { return Big[size_t(x)]; });
    for (const TTargetCase &C : FromSingle) {
        ASSERT_TRUE(ImgCopyConvertFrom(&B, &A, 0, 0, C.Type, false));
        ExpectPixels(B, 0, C, "Single");
    }

    // Byte to Word copies the values.
    Fill(A, 0, 2, 1, itByte, 8, [](int32_t x, int32_t) { return x ? 200 : 3; });
    ASSERT_TRUE(ImgConvertDataType(&A, 0, itWord, false, false));
    ExpectPixels(A, 0, {itWord, {G3(3), G3(200)}}, "Byte");
}

TEST_F(ImgCopyTest, ColourSourcesConvertByTargetType)
{
    // RGB48 with channels 1000..3000: scaled by 255 / 2000 into RGB24, so
    // that a saturated red stays red.
    const std::vector<TRGB> Rgb48{{3000, 1000, 1000}, {2000, 1000, 1000}, {1000, 3000, 1000}};
    // The lowest channel value, 1000, maps to 0 and 3000 to 255, so the second red becomes 1000 *
    // 255 / 2000 = 127.5, stored as 127. Grey weighs the channels 0.3, 0.59 and 0.11: the first
    // pixel gives 900 + 590 + 110 = 1600, the third 300 + 1770 + 110 = 2180.
    const std::vector<TTargetCase> FromRgb48{
        {itRGB24, {{255, 0, 0}, {127, 0, 0}, {0, 255, 0}}},
        {itRGB48, Rgb48},
        {itRGBF32, Rgb48},
        // Grey value of the scaled colour: 0.3 * 255 = 76.5, 0.3 * 127.5 = 38.25.
        {itByte, {G3(76), G3(38), G3(150)}},
        // The range fits a Word: unshifted, the grey of the colour.
        {itWord, {G3(1600), G3(1300), G3(2180)}},
        {itFloat32, {G3(1600), G3(1300), G3(2180)}},
        {itFloat64, {G3(1600), G3(1300), G3(2180)}},
    };
    ASSERT_TRUE(ImgSetSize(&A, 0, 3, 1, itRGB48));
    FillColour(A, 0, [&](int32_t x, int32_t) { return Rgb48[size_t(x)]; });
    for (const TTargetCase &C : FromRgb48) {
        ASSERT_TRUE(ImgCopyConvertFrom(&B, &A, 0, 0, C.Type, false));
        EXPECT_EQ(ArrGetItemType(Handle(B, 0)), C.Type);
        ExpectPixels(B, 0, C, "RGB48");
    }

    // Floating colour -10..100 into RGB48 is shifted up by 10; into RGB24
    // likewise, the range fitting 256 values.
    const std::vector<TRGB> Float{{-10, 50, 100}, {0, 0, 0}};
    ASSERT_TRUE(ImgSetSize(&A, 0, 2, 1, itRGBF32));
    FillColour(A, 0, [&](int32_t x, int32_t) { return Float[size_t(x)]; });
    // The lowest value decides the shift for all channels: -10 becomes 0, 50 becomes 60 and the
    // black pixel (0, 0, 0) becomes 10. The span of 110 is not stretched, so both targets expect
    // the same numbers.
    for (const TTargetCase &C : std::vector<TTargetCase>{{itRGB48, {{0, 60, 110}, {10, 10, 10}}},
                                                         {itRGB24, {{0, 60, 110}, {10, 10, 10}}}}) {
        ASSERT_TRUE(ImgCopyConvertFrom(&B, &A, 0, 0, C.Type, false));
        ExpectPixels(B, 0, C, "RGBF32");
    }

    // RGB24 to floating colour keeps the values.
    ASSERT_TRUE(ImgSetSize(&A, 0, 1, 1, itRGB24));
    FillColour(A, 0, [](int32_t, int32_t) { return TRGB{100, 200, 50}; });
    ASSERT_TRUE(ImgConvertDataType(&A, 0, itRGBF32, false, false));
    ExpectPixels(A, 0, {itRGBF32, {{100, 200, 50}}}, "RGB24");
}

TEST_F(ImgCopyTest, ConvertingToByteFollowsTheChosenRange)
{
    // The four pixels are 500, 1200, 1900 and 2600, so the display range set next has one value
    // below it, two inside and one above.
    Fill(A, 0, 4, 1, itWord, 12, [](int32_t x, int32_t) { return 500.0 + 700 * x; }); // 500..2600
    // Through the display range 1000..2000: 500 below it, 1200 -> 51.2, 1900 -> 230.4, 2600 above.
    ImgSetVisRange(&A, 0, 1000, 2000);
    // The last argument makes the conversion use the display range: 1200 gives (1200 - 1000) * 256
    // / 1000 = 51.2, stored as 51. Values outside are cut to 0 and 255 instead of wrapping round.
    ASSERT_TRUE(ImgConvertDataType(&A, 0, itByte, false, true));
    ExpectPixels(A, 0, {itByte, {G3(0), G3(51), G3(230), G3(255)}}, "display range");
    EXPECT_EQ(Hdr(A, 0).NumBits, 8);
    // Both bits are masked in, so the test also fails if the 16-bit flag of the former Word data
    // survives next to the new one.
    EXPECT_EQ(A.ImgArr[0].FileHdrImg.Flags & (fhiData8 | fhiData16), fhiData8);

    // Auto contrast: 1000 pixels, k = round(4.5) = 4. Three dark outliers at
    // 0 and three bright ones at 2550 are cut: the low bin is the one before
    // bin 100 where the count reaches 4, the high bin the one after bin 200.
    Fill(A, 0, 40, 25, itWord, 12, [](int32_t x, int32_t y) {
        // Running pixel number from 0 to 999. As i stays below 1001 the remainder is i itself, so
        // the middle pixels hold 1003 to 1996, each value once.
        const int32_t i = y * 40 + x;
        return i < 3 ? 0.0 : i >= 997 ? 2550.0 : 1000.0 + (i % 1001);
    });
    ImgUpdateStat(&A, 0);
    double Lo = 0, Hi = 2550;
    // Marks any earlier histogram undefined before one is built over 0..2550 in steps of 10.
    ImgSetHistDefined(&A, 0, false);
    ImgBuildHistogram(&A, 0, Lo, Hi, 1);
    // Lo and Hi go in as the full range and come back narrowed, here to 990 and 2010. The
    // conversion below is then checked against these limits.
    ImgHistCutBins(&A, 0, Lo, Hi, ImgConvertCutPercent);
    EXPECT_NEAR(Lo, 99 * 10.0, 1e-9);          // bin 100 holds value 1000
    EXPECT_NEAR(Hi, 2550 - 54 * 10.0, 1e-9);   // 1996 lies in bin 200; 201 kept
    ASSERT_TRUE(ImgCopyConvertFrom(&B, &A, 0, 0, itByte, true));
    EXPECT_EQ(Grey(B, 0, 0, 0), 0);                         // dark outlier
    // Pixel (10, 10) has number 410 and value 1410: 420 * 256 / 1020 = 105.4, stored as 105.
    EXPECT_EQ(Grey(B, 0, 10, 10), std::trunc((1410 - Lo) * 256 / (Hi - Lo))); // pixel 410
    EXPECT_EQ(Grey(B, 0, 39, 24), 255);                     // bright outlier
}

// Long lines go through the fast paths; every pixel must still follow the
// rules, also pixels that fall outside the range the statistics promised.
TEST_F(ImgCopyTest, WideImagesFollowTheSameRules)
{
    // 61 is a multiple of neither 16 nor 8: three steps of sixteen and one of eight would leave
    // five pixels, so the end of a line is tested along with its wide part.
    const int32_t W = 61, H = 3;
    // Spreads values over 0..4095, well past both ends of the display range 1000..2000, so
    // clamping occurs in the middle of lines too.
    const auto Word = [](int32_t x, int32_t y) { return double((x * 977 + y * 131) % 4096); };
    Fill(A, 0, W, H, itWord, 12, Word);
    ImgSetVisRange(&A, 0, 1000, 2000);
    ASSERT_TRUE(ImgConvertDataType(&A, 0, itByte, false, true));
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(Grey(A, 0, x, y), std::clamp(std::trunc((Word(x, y) - 1000) / (1000 / 256.0)), 0.0, 255.0))
                << x << ", " << y;

    // RGB48 over 1000..3000, scaled by 255 / 2000; then two pixels leave that
    // range behind the statistics' back: a channel above it turns the pixel
    // white, one below it black. The outliers fall inside the wide steps of
    // sixteen pixels and the narrow ones of eight.
    const auto Rgb = [](int32_t x, int32_t y) {
        // The remainder of 2001 keeps the channels within 1000..3000. Red reaches 3000 at x = 54,
        // y = 2, where 54 * 37 + 2 = 2000.
        return TRGB{1000.0 + (x * 37 + y) % 2001, 1000.0 + (x * 91) % 2001, 1000.0 + (y * 500 + x) % 2001};
    };
    // The product is rounded to single precision before the fraction is dropped. In double
    // precision a value close to a whole number could land on the other side of it.
    const auto Scaled = [](double V) { return std::trunc(float((V - 1000) * (255.0 / 2000))); };
    testutil::ForBothVectorWidths([&] {
        // The image is rebuilt in each run, because the conversion at the end leaves it as RGB24.
        ASSERT_TRUE(ImgSetSize(&A, 1, W, H, itRGB48));
        FillColour(A, 1, Rgb);
        A.ImgArr[1].DataHdrImg.NumBits = 12;
        // Has to come before the two outliers are written: the conversion takes its scale from
        // these statistics, and measuring later would widen the range to 900..3500.
        ImgUpdateStat(&A, 1);
        ASSERT_FLOAT_EQ(Hdr(A, 1).StatPrm.R.Max, 3000);
        ASSERT_FLOAT_EQ(Hdr(A, 1).StatPrm.G.Min, 1000);
        ArrOpenSession(Handle(A, 1), ArrSessionWrite);
        // Only green leaves the range in both pixels, so a conversion that clamped channel by
        // channel would give a coloured pixel instead of white or black.
        const TRGB48 Above{1500, 3500, 1500}, Below{2500, 900, 2500};
        ArrPutItemXY(Handle(A, 1), 20, 1, &Above);
        ArrPutItemXY(Handle(A, 1), 45, 2, &Below);
        ArrCloseSession(Handle(A, 1), ArrSessionWrite);
        ASSERT_TRUE(ImgConvertDataType(&A, 1, itRGB24, false, false));
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const TRGB C = Colour(A, 1, x, y);
                const TRGB E = x == 20 && y == 1   ? TRGB{255, 255, 255}
                               : x == 45 && y == 2 ? TRGB{0, 0, 0}
                                                   : TRGB{Scaled(Rgb(x, y).R), Scaled(Rgb(x, y).G),
                                                          Scaled(Rgb(x, y).B)};
                ASSERT_TRUE(C.R == E.R && C.G == E.G && C.B == E.B) << x << ", " << y;
            }
    });
}

// ---------------------------------------------------------------------------
// Faults of the conversions.

TEST_F(ImgCopyTest, ConversionThatCannotRunLeavesTheImageAlone)
{
    // Sets up the untouched Word image so that its header flags can be noted; the loop fills it
    // again for each case.
    Fill(A, 0, 7, 5, itWord, 12, [](int32_t x, int32_t y) { return 100.0 * x + y; });
    Fill(B, 0, 3, 2, itFloat32, 12, [](int32_t x, int32_t) { return x + 0.5; });
    const std::vector<double> OtherBefore = Pixels(B, 0);
    const int32_t FlagsBefore = A.ImgArr[0].FileHdrImg.Flags;

    // Each entry takes away one condition the conversion to Byte needs: a bit depth, pixel data,
    // or a source type it can handle.
    const std::vector<std::pair<const char *, std::function<void()>>> Cases{
        {"NumBits 0", [&] { Hdr(A, 0).NumBits = 0; }},
        {"no data", [&] { ArrClear(Handle(A, 0)); }},
        {"another item type", [&] { ImgSetItemType(&A, 0, itInt16); }},
    };
    for (const auto &[What, Spoil] : Cases) {
        SCOPED_TRACE(What);
        // Undoes the damage of the previous case, so that one fault at a time is tested.
        Fill(A, 0, 7, 5, itWord, 12, [](int32_t x, int32_t y) { return 100.0 * x + y; });
        Spoil();
        // Type and bytes are noted after the spoiling, because the conversion has to preserve the
        // spoiled state, not the original one.
        const int32_t Type = ArrGetItemType(Handle(A, 0));
        const QByteArray Before = Bytes(A, 0);
        // Spoiling may post events of its own; they are dropped so that the check at the end sees
        // the conversion alone.
        Events();
        EXPECT_FALSE(ImgConvertDataType(&A, 0, itByte, false, false));
        EXPECT_EQ(ArrGetItemType(Handle(A, 0)), Type);
        EXPECT_EQ(Bytes(A, 0), Before);
        EXPECT_EQ(A.ImgArr[0].FileHdrImg.Flags, FlagsBefore);
        // The copying form is tried while the source still reports Word. The target must keep its
        // former type and pixels, so the refusal has to come before the target is resized.
        if (Type == itWord) {
            EXPECT_FALSE(ImgCopyConvertFrom(&B, &A, 0, 0, itByte, false));
            EXPECT_EQ(ArrGetItemType(Handle(B, 0)), itFloat32);
            EXPECT_EQ(Pixels(B, 0), OtherBefore);
        }
        EXPECT_TRUE(Events().empty());
    }
    // Converting to the type it has is no conversion either.
    Fill(A, 0, 7, 5, itWord, 12, [](int32_t x, int32_t y) { return 100.0 * x + y; });
    // This holds for converting in place. ImgCopyConvertFrom accepts equal types and then acts as
    // a copy, as the Word to Word cases elsewhere show.
    EXPECT_FALSE(ImgConvertDataType(&A, 0, itWord, false, false));
}

TEST_F(ImgCopyTest, ConvertingLeavesTheSourceRangeAlone)
{
    Fill(A, 0, 3, 1, itWord, 12, [](int32_t x, int32_t) { return 100.0 + 1900 * x; }); // 100..3900
    ImgUpdateStat(&A, 0);
    // RGB24 forces scaling, so the conversion works with the range 100..3900. The source's own
    // MinZ, MaxZ and defined flag must come through unchanged.
    ASSERT_TRUE(ImgCopyConvertFrom(&B, &A, 0, 0, itRGB24, false));
    EXPECT_FLOAT_EQ(Hdr(A, 0).MinZ, 100);
    EXPECT_FLOAT_EQ(Hdr(A, 0).MaxZ, 3900);
    EXPECT_TRUE(ImgIsStatDefined(&A, 0));
}

// Every operation that changes pixels leaves statistics that are measured
// from the new pixels (or marked stale) and posts 1013 for the image.
TEST_F(ImgCopyTest, EveryPixelChangeRefreshesStatisticsAndPosts1013)
{
    // One operation with the image it changes. Buf and Index name the target, which is not always
    // the source; Max is the largest value the new pixels hold.
    struct TCase {
        const char *What;
        std::function<bool()> Run;
        tImgBuff *Buf;
        int32_t Index;
        double Max; // expected maximum once measured
    };
    const auto Rgb = [&] {
        ASSERT_TRUE(ImgSetSize(&A, 1, 2, 1, itRGB24));
        FillColour(A, 1, [](int32_t x, int32_t) { return x ? TRGB{100, 200, 50} : TRGB{0, 0, 0}; });
        ImgUpdateStat(&A, 1);
    };
    // The row 10, 20, 30, 40 with a shift of 1 becomes 20, 30, 40, 77 when undone. The saved 77 is
    // the new maximum, so statistics kept from before would still say 40.
    const auto Drift = [&] {
        Fill(B, 1, 4, 1, itWord, 12, [](int32_t x, int32_t) { return 10.0 * (x + 1); });
        ImgUpdateStat(&B, 1);
        ImgSetDriftShift(&B, 1, 1, 0);
        Hdr(B, 1).ShiftedColumns = {77};
    };
    // Expected maxima: to Byte, the data's own top of 4000 scales to 256 and is cut to 255, where
    // the 12-bit limit of 4095 would give 250. The grey of (100, 200, 50) is 30 + 118 + 5.5 =
    // 153.5, stored as 153.
    const std::vector<TCase> Cases{
        {"convert in place", [&] { return ImgConvertDataType(&A, 0, itByte, false, false); }, &A, 0, 255},
        {"convert into another buffer", [&] { return ImgCopyConvertFrom(&B, &A, 0, 0, itFloat64, false); },
         &B, 0, 4000},
        {"colour to grey", [&] { Rgb(); return ImgColorToGray(&A, 1); }, &A, 1, 153},
        {"undo drift", [&] { Drift(); return ImgUndoDriftShift(&B, 1); }, &B, 1, 77},
        {"copy", [&] { return ImgCopyFrom(&B, &A, 1, 0); }, &B, 1, 4000},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        // Refilled for each case because the first one converts this image to Byte in place.
        Fill(A, 0, 3, 1, itWord, 12, [](int32_t x, int32_t) { return 1000.0 * (x + 2); }); // 2000..4000
        ImgUpdateStat(&A, 0);
        // A histogram and statistics of whatever the target held before.
        ImgUpdateStat(C.Buf, C.Index);
        ImgBuildHistogram(C.Buf, C.Index, 0, 1, 1);
        Events();
        ASSERT_TRUE(C.Run());
        EXPECT_TRUE(Posted(Events(), 1013, C.Buf, C.Index));
        EXPECT_FALSE(ImgIsHistDefined(C.Buf, C.Index));
        // An operation may leave the statistics undefined or measure them at once; both are
        // accepted. Defined statistics with the old maximum are not.
        if (ImgIsStatDefined(C.Buf, C.Index)) {
            EXPECT_FLOAT_EQ(Hdr(*C.Buf, C.Index).MaxZ, float(C.Max));
        }
        ImgUpdateStat(C.Buf, C.Index);
        EXPECT_FLOAT_EQ(Hdr(*C.Buf, C.Index).MaxZ, float(C.Max));
    }
}

TEST_F(ImgCopyTest, ConvertingIntoAnotherBufferRecomputesOnlyForTheCurrentBuffer)
{
    Fill(A, 0, 3, 1, itWord, 12, [](int32_t x, int32_t) { return 10.0 * x; });
    // ActImgBuff is still null from SetUp, so B is not the current buffer: its statistics stay
    // undefined and no histogram refresh is posted, but 1013 is.
    ASSERT_TRUE(ImgCopyConvertFrom(&B, &A, 0, 0, itWord, false));
    std::vector<TRecEvent> E = Events();
    EXPECT_FALSE(ImgIsStatDefined(&B, 0));
    EXPECT_FALSE(Posted(E, EvtBufHistRefresh, &B, 0));
    EXPECT_TRUE(Posted(E, 1013, &B, 0));

    // TearDown restores the global, so the pointer to B does not outlive the test.
    ActImgBuff = &B;
    ASSERT_TRUE(ImgCopyConvertFrom(&B, &A, 0, 0, itWord, false));
    E = Events();
    EXPECT_TRUE(ImgIsStatDefined(&B, 0));
    EXPECT_FLOAT_EQ(Hdr(B, 0).MaxZ, 20);
    EXPECT_TRUE(Posted(E, EvtBufHistRefresh, &B, 0));
    EXPECT_TRUE(Posted(E, 1013, &B, 0));
}

TEST_F(ImgCopyTest, ColourToGreyByChannelType)
{
    struct TCase {
        int32_t Src, Grey;
        double Expected; // of (100, 200, 50): 153.5 as a single
        int32_t Flag;
    };
    // Each colour type maps to the grey type with the same channel width. The integer types drop
    // the half of 153.5; the single keeps it.
    for (const TCase &C : {TCase{itRGB24, itByte, 153, fhiData8}, TCase{itRGB48, itWord, 153, fhiData16},
                           TCase{itRGBF32, itFloat32, 153.5, fhiFloat32}}) {
        SCOPED_TRACE(C.Src);
        ASSERT_TRUE(ImgSetSize(&A, 0, 2, 1, C.Src));
        FillColour(A, 0, [](int32_t x, int32_t) { return x ? TRGB{100, 200, 50} : TRGB{255, 255, 255}; });
        // 11 differs from the 8 that FillColour writes and from a full 16, so finding it in the
        // result proves that it was taken over from the source.
        Hdr(A, 0).NumBits = 11;
        ASSERT_TRUE(ImgColorToGrayFrom(&B, &A, 1, 0));
        EXPECT_EQ(ArrGetItemType(Handle(B, 1)), C.Grey);
        EXPECT_DOUBLE_EQ(Grey(B, 1, 1, 0), C.Expected);
        EXPECT_DOUBLE_EQ(Grey(B, 1, 0, 0), 255); // grey of white stays white
        EXPECT_EQ(Hdr(B, 1).IndexPalette, 0);
        EXPECT_EQ(Hdr(B, 1).NumBits, 11);
        EXPECT_EQ(B.ImgArr[1].FileHdrImg.Flags, C.Flag);
    }
    // A monochrome source has no grey image to give.
    const std::vector<double> Before = Pixels(B, 1);
    // The source is image 0 of B, still the Word image from SetUp. The grey image in B's slot 1
    // must survive the refusal.
    EXPECT_FALSE(ImgColorToGrayFrom(&B, &B, 1, 0));
    EXPECT_EQ(Pixels(B, 1), Before);
}

// ---------------------------------------------------------------------------
// Copying.

TEST_F(ImgCopyTest, CopyTakesPixelsHeadersAndName)
{
    // Recreates A with a size and type that differ from B's, so that the copy has to change both
    // in the target.
    Make(A, 2, 6, 4, itFloat32, "COPYA");
    Fill(A, 1, 6, 4, itFloat32, 16, [](int32_t x, int32_t y) { return x * 0.5 + y * 100; });
    ImgSetNameText(&A, 1, QStringLiteral("grid(7)"));
    Hdr(A, 1).LongComment = QStringLiteral("specimen 12");
    // The two zoom factors differ on purpose: the copy brings the comment, size and bit depth
    // along, but the target keeps its own zoom of 2.
    Hdr(A, 1).ZoomCoeffImg = 4;
    Hdr(B, 0).ZoomCoeffImg = 2;
    Events();

    ASSERT_TRUE(ImgCopyFrom(&B, &A, 0, 1));
    EXPECT_EQ(ArrGetItemType(Handle(B, 0)), itFloat32);
    EXPECT_EQ(Pixels(B, 0), Pixels(A, 1));
    EXPECT_EQ(Hdr(B, 0).Xsize, 6);
    EXPECT_EQ(Hdr(B, 0).NumBits, 16);
    EXPECT_EQ(Hdr(B, 0).LongComment, QStringLiteral("specimen 12"));
    EXPECT_EQ(Hdr(B, 0).ZoomCoeffImg, 2);
    // The base name is taken over, while the number in brackets is replaced.
    EXPECT_EQ(ImgGetName(&B, 0), QStringLiteral("grid(2)"));
    const std::vector<TRecEvent> E = Events();
    EXPECT_TRUE(Posted(E, EvtBufImgResized, &B, 0));
    EXPECT_TRUE(Posted(E, EvtBufHistRefresh, &B, 0));

    // Onto itself: nothing (once what the windows' client posts in turn
    // for the resize has been delivered).
    Events();
    EXPECT_FALSE(ImgCopyFrom(&A, &A, 1, 1));
    EXPECT_TRUE(Events().empty());
}

TEST_F(ImgCopyTest, RectangleCopyNormalisesAndClipsTheCorners)
{
    Make(A, 1, 200, 100, itWord, "COPYA");
    // With x below 200 and a step of 300 per row, each value occurs once and identifies its pixel.
    // The largest, 29899, fits a Word.
    Fill(A, 0, 200, 100, itWord, 16, [](int32_t x, int32_t y) { return 300.0 * y + x; });
    struct TCase {
        const char *What;
        double X1, Y1, X2, Y2;
        int32_t W, H, Left, Top;
    };
    // Both corners belong to the rectangle: 10..109 is 100 columns and 20..69 is 50 rows. The last
    // case starts at (150, 80) and is cut at column 199 and row 99, leaving 50 x 20.
    for (const TCase &C : {TCase{"in order", 10, 20, 109, 69, 100, 50, 10, 20},
                           TCase{"reversed", 109, 69, 10, 20, 100, 50, 10, 20},
                           TCase{"past the edge", 150, 80, 250, 130, 50, 20, 150, 80}}) {
        SCOPED_TRACE(C.What);
        // Removes the rectangle of the previous case, so that the new one is the only tool on the
        // image.
        ImgToolDeleteAll(&A, 0);
        PutRectTool(A, 0, C.X1, C.Y1, C.X2, C.Y2);
        ASSERT_TRUE(ImgCopyFrom(&B, &A, 0, 0));
        int32_t W = 0, H = 0;
        ImgGetSize(&B, 0, W, H);
        EXPECT_EQ(W, C.W);
        EXPECT_EQ(H, C.H);
        // For the first case the corners must hold 300 * 20 + 10 = 6010 and 300 * 69 + 109 =
        // 20809. The latter is also the maximum expected below, against 29899 for the whole
        // source.
        EXPECT_EQ(Grey(B, 0, 0, 0), 300.0 * C.Top + C.Left);
        EXPECT_EQ(Grey(B, 0, W - 1, H - 1), 300.0 * (C.Top + H - 1) + C.Left + W - 1);
        // The statistics are those of the part, not of the source.
        EXPECT_FLOAT_EQ(Hdr(B, 0).MaxZ, float(300.0 * (C.Top + H - 1) + C.Left + W - 1));
    }
}

TEST_F(ImgCopyTest, LockedDestinationsAreRefused)
{
    Fill(A, 0, 7, 5, itWord, 12, [](int32_t x, int32_t) { return x; });
    Fill(B, 0, 3, 2, itWord, 12, [](int32_t, int32_t) { return 9; });
    const std::vector<double> Before = Pixels(B, 0);
    // Locked after filling, because filling resizes the image and writes its pixels.
    ImgSetLocked(&B, 0, true);
    Events();
    // Collects the message texts, so that they can be compared in order: the copy reports first,
    // then the paste with a different text.
    TMessageCatcher Box;
    EXPECT_FALSE(ImgCopyFrom(&B, &A, 0, 0));
    QImage Picture(4, 4, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(Picture);
    EXPECT_FALSE(ImgPasteFromClipboard(&B, 0));
    EXPECT_EQ(Box.Messages, (QStringList{QStringLiteral("Locked image can not be modified."),
                                         QStringLiteral("Can not resize locked image!")}));
    EXPECT_EQ(Pixels(B, 0), Before);
    EXPECT_EQ(ArrGetItemType(Handle(B, 0)), itWord);
    EXPECT_TRUE(Events().empty());
}

// ---------------------------------------------------------------------------
// Pasting.

TEST_F(ImgCopyTest, PastingAPictureMakesAnRgb24ImageAndPostsInOrder)
{
    QImage Picture(640, 480, QImage::Format_ARGB32);
    Picture.fill(QColor(10, 20, 30));
    // A different colour in the last pixel shows up mistakes in row length, row order or channel
    // order that a uniform picture would hide.
    Picture.setPixelColor(639, 479, QColor(200, 150, 100));
    QGuiApplication::clipboard()->setImage(Picture);
    Events();

    ASSERT_TRUE(ImgPasteFromClipboard(&B, 1));
    int32_t W = 0, H = 0;
    ImgGetSize(&B, 1, W, H);
    EXPECT_EQ(W, 640);
    EXPECT_EQ(H, 480);
    EXPECT_EQ(ArrGetItemType(Handle(B, 1)), itRGB24);
    EXPECT_EQ(Hdr(B, 1).NumBits, 8);
    EXPECT_EQ(Hdr(B, 1).IndexPalette, ImgPaletteRGB);
    const TRGB P0 = Colour(B, 1, 0, 0), P1 = Colour(B, 1, 639, 479);
    EXPECT_EQ(P0.R, 10);
    EXPECT_EQ(P0.G, 20);
    EXPECT_EQ(P0.B, 30);
    EXPECT_EQ(P1.R, 200);
    EXPECT_EQ(P1.B, 100);
    EXPECT_TRUE(ImgIsStatDefined(&B, 1));

    // Keeps the events for image 1 of B and leaves out EvtBufStatusChanged. Comparing the whole
    // list then fixes the order and rejects missing, extra or repeated events among the rest.
    std::vector<intptr_t> Order;
    for (const TRecEvent &E : Events())
        if (E.P1 == reinterpret_cast<intptr_t>(&B) && E.P2 == 1 && E.Id != EvtBufStatusChanged)
            Order.push_back(E.Id);
    EXPECT_EQ(Order, (std::vector<intptr_t>{1003, 1013, 1008, 1009, 1007, 1011, 1025}));
}

TEST_F(ImgCopyTest, PastingAReferenceCopiesTheFirstImage)
{
    Fill(A, 1, 4, 3, itWord, 12, [](int32_t x, int32_t y) { return 10.0 * x + y; });
    Fill(A, 0, 2, 2, itWord, 12, [](int32_t, int32_t) { return 5; });
    // The reference lists image 1 before image 0. The two differ in size and content, so the
    // result shows that the first listed one is pasted, not the one with the lowest index.
    PutClipboardText(ImgRefWrite(&A, {1, 0}));
    ASSERT_TRUE(ImgPasteFromClipboard(&B, 0));
    EXPECT_EQ(Pixels(B, 0), Pixels(A, 1));
}

// A reference that does not name a live buffer and images inside it is
// ignored before anything is touched.
TEST_F(ImgCopyTest, ForgedReferencesChangeNothing)
{
    Fill(A, 1, 4, 3, itWord, 12, [](int32_t x, int32_t) { return x; });
    const QString Good = ImgRefWrite(&A, {1});
    tImgBuff Gone;
    Make(Gone, 1, 3, 3, itWord, "GONE");
    // Written while the buffer still exists, so the text is well formed and fails solely because
    // its buffer is destroyed before the paste.
    const QString Dead = ImgRefWrite(&Gone, {0});
    ImgBuffDestroy(&Gone);
    // Takes the third field, the buffer's id, so that the altered references below can name a live
    // buffer and be wrong in just one other respect.
    const QString Id = Good.section(QLatin1Char(';'), 2, 2);

    Fill(B, 0, 3, 2, itWord, 12, [](int32_t, int32_t) { return 9; });
    const std::vector<double> Before = Pixels(B, 0);
    Events();
    // After the dead buffer come index 2 of a buffer with images 0 and 1, a negative index, an
    // unknown id, the buffer's address used as an id, a count of 2 with one index, and text that
    // is no reference.
    for (const QString &Ref :
         {Dead, QStringLiteral("IMG;1;%1;2;").arg(Id), QStringLiteral("IMG;1;%1;-1;").arg(Id),
          QStringLiteral("IMG;1;$7FFFFFF0;0;"), QStringLiteral("IMG;1;$%1;0;").arg(quintptr(&A), 0, 16),
          QStringLiteral("IMG;2;%1;1;").arg(Id), QStringLiteral("garbage")}) {
        SCOPED_TRACE(Ref.toStdString());
        PutClipboardText(Ref);
        EXPECT_FALSE(ImgPasteFromClipboard(&B, 0));
        EXPECT_EQ(Pixels(B, 0), Before);
        EXPECT_TRUE(Events().empty());
    }
    // The well-formed reference still pastes.
    PutClipboardText(Good);
    // Shows that the refusals above come from the altered fields: the same clipboard format and
    // the same live buffer do work.
    EXPECT_TRUE(ImgPasteFromClipboard(&B, 0));
    EXPECT_EQ(Pixels(B, 0), Pixels(A, 1));
}

// ---------------------------------------------------------------------------
// Drift shift.

TEST_F(ImgCopyTest, UndoingADriftShiftRestoresTheSavedEdges)
{
    Make(A, 1, 100, 80, itWord, "COPYA");
    // The value spells out the position, 100 * row + column, so a moved pixel tells where it came
    // from: 503 at (0, 5) came from column 3.
    Fill(A, 0, 100, 80, itWord, 16, [](int32_t x, int32_t y) { return 100.0 * y + x; });
    ImgSetDriftShift(&A, 0, 3, 0);
    ImgSetWasShifted(&A, 0, true);
    // One saved value per uncovered pixel, 3 columns of 80 rows, stored column by column. The
    // value 50000 + k lies above the image's maximum of 7999, so restored pixels cannot be
    // mistaken for moved ones.
    Hdr(A, 0).ShiftedColumns.resize(3 * 80);
    for (size_t k = 0; k < Hdr(A, 0).ShiftedColumns.size(); ++k)
        Hdr(A, 0).ShiftedColumns[k] = 50000.0 + double(k);
    ASSERT_TRUE(ImgUndoDriftShift(&A, 0));
    EXPECT_EQ(Grey(A, 0, 0, 5), 503);          // moved 3 to the left
    EXPECT_EQ(Grey(A, 0, 96, 5), 599);
    EXPECT_EQ(Grey(A, 0, 97, 5), 50005);       // column k, row y: value k * 80 + y
    // Column 99 is the third restored one, so its last row takes entry 2 * 80 + 79 = 239.
    EXPECT_EQ(Grey(A, 0, 99, 79), 50000 + 2 * 80 + 79);
    EXPECT_EQ(Hdr(A, 0).nDriftShiftX, 0);
    EXPECT_EQ(Hdr(A, 0).bWasShifted, 0);

    // Rows above: a shift of (0, -2) writes rows 0 and 1.
    Make(A, 1, 4, 3, itWord, "COPYA");
    Fill(A, 0, 4, 3, itWord, 16, [](int32_t x, int32_t y) { return 10.0 * y + x; });
    ImgSetDriftShift(&A, 0, 0, -2);
    // Two rows of four values, stored row by row. Undoing moves the image down by two, so the old
    // row 0 ends up as row 2 behind the saved rows.
    Hdr(A, 0).ShiftedRows = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(ImgUndoDriftShift(&A, 0));
    EXPECT_EQ(Pixels(A, 0), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3}));

    // Saved values that do not match the shift: nothing written, shift kept.
    Fill(A, 0, 4, 3, itWord, 16, [](int32_t x, int32_t y) { return 10.0 * y + x; });
    ImgSetDriftShift(&A, 0, 1, 0);
    // A shift of one column on an image 3 rows high needs three values, and two are given. The
    // length has to be checked before the first pixel is written, or the edge would be half
    // restored.
    Hdr(A, 0).ShiftedColumns = {1, 2};
    Hdr(A, 0).ShiftedRows.clear();
    EXPECT_FALSE(ImgRestoreShiftedEdges(&A, 0));
    EXPECT_EQ(Grey(A, 0, 3, 0), 3);
    // The shift stays in the header, as the edges it describes have not been restored.
    EXPECT_EQ(Hdr(A, 0).nDriftShiftX, 1);
    // No shift, nothing to undo.
    ImgSetDriftShift(&A, 0, 0, 0);
    EXPECT_FALSE(ImgUndoDriftShift(&A, 0));
}


// Targets whose swap file cannot be written when their write session closes:
// the conversion and the restore of shifted edges raise the close's failure
// (they used to end the program from a destructor) and leave no session open.
TEST_F(ImgCopyTest, FailedWriteCloseIsRaised)
{
    testutil::TBlockedSwap Swap;
    Fill(A, 0, 4, 3, itWord, 16, [](int32_t x, int32_t y) { return 10.0 * y + x; });
    // A bare target array that belongs to no buffer, so the conversion routine is called directly
    // with its handle.
    const TArrOwner Dst(4, 3, 1, itFloat32);
    Swap.Block(Dst.Handle());
    EXPECT_THROW(ImgConvertMonoArray(&A, 0, Dst.Handle(), itFloat32, false, false), EPictoraError);
    // Both sides are checked, as the exception must also release the session on the source, not
    // just the one whose closing failed.
    EXPECT_FALSE(ArrTable[Dst.Handle()].AnySessionOpened());
    EXPECT_FALSE(ArrTable[Handle(A, 0)].AnySessionOpened());

    // Now the image's own array is blocked, since the restore writes in place.
    Swap.Block(Handle(A, 0));
    ImgSetDriftShift(&A, 0, 0, -1);
    Hdr(A, 0).ShiftedRows = {1, 2, 3, 4};
    EXPECT_THROW(ImgRestoreShiftedEdges(&A, 0), EPictoraError);
    EXPECT_FALSE(ArrTable[Handle(A, 0)].AnySessionOpened());
    // The failure comes at closing, after the pixels were written: row 0 already holds the saved
    // values. Rows 1 and 2 are unchanged because this call fills in the edge without moving the
    // image.
    EXPECT_EQ(Pixels(A, 0), (std::vector<double>{1, 2, 3, 4, 10, 11, 12, 13, 20, 21, 22, 23}));
}

} // namespace
