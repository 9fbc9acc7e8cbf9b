/*
 * Checks how pixel positions turn into metric lengths and back for plain, Fourier and centred
 * images, how a line of known length gives a pixel size, and how units, magnification and the
 * angle unit are stored. A fixture builds a small buffer on an event channel of its own; the tests
 * write the header of image 0 directly and compare what the conversion functions return. In the
 * case tables a pixel size of -1 asks for the image's own size and a unit of -1 for the default
 * unit. Default unit, FFT quantization and magnification table are program-wide variables, so the
 * fixture holds a keeper for each.
 */
#include "imagebuffer/ImgMetric_L.h"

#include "TestUtil.h"
#include "app/Main_U.h"
#include "core/Errors_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "measure/ImgCalibr_L.h"
#include "services/EventProc_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// The kinds stand for the four combinations of the two header flags that Shape sets, and the kind
// decides which conversion rule applies.
enum TKind { Plain, FFT, Centred, FFTCentred };

const char *KindName(TKind K)
{
    switch (K) {
    case Plain: return "plain";
    case FFT: return "FFT";
    case Centred: return "centred";
    case FFTCentred: return "FFT+centred";
    }
    return "?";
}

// Buffer events of the test's own channel, so that clients of other tests
// never answer.
std::function<bool(intptr_t, intptr_t, intptr_t, intptr_t)> g_onEvent;

// The callback looks at g_onEvent at the moment of the event, so a test can change its handler
// without registering again. With no handler set it answers true, which lets events outside a
// test's interest pass.
intptr_t TestServer()
{
    const intptr_t Srv = EvtRegisterServer(QStringLiteral("ImgMetricTestServer"));
    EvtRegisterClient(Srv, QStringLiteral("ImgMetricTest"),
                      [](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t P3, intptr_t, double,
                         double, uint32_t) { return g_onEvent ? g_onEvent(Id, P1, P2, P3) : true; });
    return Srv;
}

// The tolerance is relative only for expected values above 1 in size. Below that it is absolute:
// 10000 with the default Rel may be off by 0.01, but 5e-7 with Rel 1e-12 by 1e-12, so tests of
// tiny pixel sizes must pass a small Rel.
void ExpectRel(double Actual, double Expected, const std::string &What, double Rel = 1e-6)
{
    EXPECT_NEAR(Actual, Expected, Rel * std::max(1.0, std::fabs(Expected))) << What;
}

// Two 40 x 30 images; image 0 is shaped by each test.
class ImgMetricTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The channel is chosen before the buffer is created, so that events from the creation
        // already go to the test's own server.
        Buff.BufferServerID = TestServer();
        ASSERT_TRUE(ImgBuffCreate(&Buff, 2, 40, 30, QStringLiteral("METRICTEST"), itWord, false));
        // Events still queued from the creation are delivered here, while no handler is set, and
        // cannot turn up in a test's own list.
        EvtDispatch();
    }
    void TearDown() override
    {
        g_onEvent = nullptr; // it may hold references to the test's locals
        ImgBuffDestroy(&Buff);
        EvtDispatch();
    }
    TDataHdrImg &Hdr() { return Buff.ImgArr[0].DataHdrImg; }
    // Image 0 as one kind, with the x axis set up; the y axis is left alone.
    void Shape(TKind K, float CoeffX, int32_t BinX, int32_t OriginX, double OffsetX)
    {
        int32_t &Flags = Buff.ImgArr[0].FileHdrImg.Flags;
        // Both bits are cleared first because tests call this repeatedly on the same image;
        // without it a plain case after an FFT case would still count as FFT.
        Flags &= ~(fhiFFT | fhiFFTCentred);
        if (K == FFT || K == FFTCentred)
            Flags |= fhiFFT;
        if (K == Centred || K == FFTCentred)
            Flags |= fhiFFTCentred;
        Hdr().MetricCoeffX = CoeffX;
        Hdr().HorzGrpImg = BinX;
        Hdr().OriginDX = OriginX;
        Hdr().dCalibrOffsetX = OffsetX;
    }

    tImgBuff Buff;
    // Tests overwrite these three globals. The keepers are members, so they are constructed before
    // SetUp and the test body change anything.
    testutil::TKeep<int32_t> FKeepDefUnit{DefMetricUnit};
    testutil::TKeep<int32_t> FKeepQuant{FFTQuantization};
    testutil::TKeep<TMagnTable> FKeepTable{MagnTable};
};

// ---------------------------------------------------------------------------
// Pixel size

TEST_F(ImgMetricTest, PixelSizeIsTheImagesOwnOrTheMagnificationTables)
{
    // Size times magnification is constant over the two entries, so 5000 lies between them and
    // either entry leads to the same size: 2.0 * 1000 / 5000 = 0.4 and 0.2 * 10000 / 5000 = 0.4.
    MagnTable.Items = {MagnItemMake("1000", "mm", 2.0, false),
                       MagnItemMake("10000", "mm", 0.2, false)};
    // A coefficient of 1, 0 or the smallest denormal counts as no size of its own and sends the
    // lookup to the table; with no magnification, or one of 1.0, the result is 1. The first row
    // expects double(0.0005f) rather than 0.0005, because the header holds a float and the two
    // differ by about 2.4e-11, more than the 1e-12 allowed.
    const struct {
        float Coeff;
        const char *Magn;
        double Expected;
    } Cases[] = {
        {0.0005f, "5000", double(0.0005f)},
        {1.0f, "5000", 0.4},
        {0.0f, "5000", 0.4},
        {std::numeric_limits<float>::denorm_min(), "5000", 0.4},
        {1.0f, "", 1.0},
        {1.0f, "1.0", 1.0},
    };
    for (const auto &C : Cases) {
        Hdr().MetricCoeffX = C.Coeff;
        Hdr().MetricCoeffY = C.Coeff;
        Hdr().MagnName = QString::fromLatin1(C.Magn);
        ExpectRel(ImgGetPixelSizeX(&Buff, 0), C.Expected, "x " + std::to_string(C.Coeff), 1e-12);
        ExpectRel(ImgGetPixelSizeY(&Buff, 0), C.Expected, "y " + std::to_string(C.Coeff), 1e-12);
    }

    // With an empty table even a valid magnification gives no size, and the result falls back to
    // 1.
    MagnTable.Items.clear();
    Hdr().MetricCoeffX = 1.0f;
    Hdr().MagnName = QStringLiteral("25000");
    EXPECT_EQ(ImgGetPixelSizeX(&Buff, 0), 1.0);

    // The setters narrow to float, hence the float literals below: 0.00125 has no exact binary
    // form, so comparing with the double would fail.
    ImgSetPixelSizeX(&Buff, 0, 0.00125);
    ImgSetPixelSizeY(&Buff, 0, 0.5);
    EXPECT_EQ(Hdr().MetricCoeffX, 0.00125f);
    EXPECT_EQ(Hdr().MetricCoeffY, 0.5f);
}

// An image is calibrated by a pixel size of its own or one the table knows for
// its magnification; until then its lengths are pixels, whatever unit the
// program shows calibrated images in, unless a pixel size is given.
TEST_F(ImgMetricTest, AnUncalibratedImageMeasuresInPixels)
{
    DefMetricUnit = 3;
    // The size in an entry is in millimetres even though its unit text is "nm": 10 pixels * 0.0004
    // mm * 1e6 = 4000 nm, as the row for 25000 expects.
    MagnTable.Items = {MagnItemMake("25000", "nm", 0.0004, false)};
    // Calibrated tells whether the image knows its size, not whether a size was passed in. The row
    // with 0.001 therefore converts to 10 * 0.001 * 1e6 = 10000 nm and is still reported as
    // uncalibrated. A table with a single entry is not scaled to another magnification, so 50000
    // stays unknown.
    const struct {
        float CoeffX, CoeffY;
        const char *Magn;
        int32_t Unit;
        double PixelSize;
        bool Calibrated;
        double Expected; // x of pixel 10
        const char *What;
    } Cases[] = {
        {1.0f, 1.0f, "", -1, -1, false, 10, "no calibration: pixels"},
        {1.0f, 1.0f, "", 3, -1, false, 10, "nm asked: still pixels"},
        {1.0f, 1.0f, "", 4, -1, false, 10, "A asked: still pixels"},
        {0.0f, 0.0f, "", -1, -1, false, 10, "a size of 0 is none"},
        {1.0f, 1.0f, "", 3, 0.001, false, 10000, "a given pixel size measures"},
        {1.0f, 1.0f, "50000", -1, -1, false, 10, "a magnification the table does not know"},
        {1.0f, 1.0f, "25000", -1, -1, true, 4000, "the table's size for the magnification"},
        {0.0005f, 0.0005f, "", -1, -1, true, 5000, "its own size"},
        {0.0005f, 0.0005f, "", 0, -1, true, 10, "pixels asked"},
    };
    for (const auto &C : Cases) {
        Shape(Plain, C.CoeffX, 1, 0, 0);
        Hdr().MetricCoeffY = C.CoeffY;
        Hdr().MagnName = QString::fromLatin1(C.Magn);
        EXPECT_EQ(ImgIsCalibrated(&Buff, 0), C.Calibrated) << C.What;
        // The unit for lengths is DefMetricUnit, here 3, once the image is calibrated, and 0
        // (pixels) until then.
        EXPECT_EQ(ImgLengthUnit(&Buff, 0), C.Calibrated ? 3 : 0) << C.What;
        ExpectRel(ImgPixelToMetricXF(&Buff, 0, 10, C.PixelSize, C.Unit), C.Expected, C.What);
        // ImgMetricDistance takes no pixel size, so a row with a given size has nothing to compare
        // there. Origin and offset are 0 and the line runs along x, which makes the distance equal
        // to the position of pixel 10.
        if (C.PixelSize < 0) {
            ExpectRel(ImgMetricDistance(&Buff, 0, {0, 0}, {10, 0}, C.Unit, C.Unit), C.Expected, C.What);
            // Typed back, the shown value gives its pixel again.
            ExpectRel(ImgMetricToPixelPosX(&Buff, 0, C.Expected, C.Unit, -1), 10, C.What);
        }
    }
}

// ---------------------------------------------------------------------------
// Pixel to metric

TEST_F(ImgMetricTest, PixelToMetricXByUnitAndImageKind)
{
    DefMetricUnit = 3;
    // The plain rule is ((X - Origin) * Bin * size + Offset) * factor, with factor 1 for mm (unit
    // 1), 1e3 for um, 1e6 for nm and 1e7 for A. The row "um with offset" gives (10 * 2 * 0.0005 +
    // 0.01) * 1000 = 20. Unit 0 skips binning and size: 130 - 100 + 1.5 = 31.5.
    const struct {
        TKind K;
        int32_t Quant;
        float Coeff;
        int32_t Bin, Origin;
        double Offset;
        int32_t Unit;
        double X, PixelSize, Expected;
        const char *What;
    } Cases[] = {
        {Plain, 0, 0.0005f, 2, 100, 0, 0, 130, -1, 30, "pixels from the origin"},
        {Plain, 0, 0.0005f, 2, 100, 1.5, 0, 130, -1, 31.5, "pixel offset unscaled"},
        {Centred, 0, 0.0005f, 2, 100, 0, 0, 130, -1, 30, "pixels ignore the kind"},
        {FFT, 0, 0.0005f, 2, 100, 0, 0, 130.5, -1, 30.5, "fractional pixels"},
        {Plain, 0, 0.0005f, 2, 0, 0, 3, 10, -1, 10000, "nm"},
        {Plain, 0, 0.0005f, 2, 0, 0, -1, 10, -1, 10000, "default unit"},
        {Plain, 0, 0.0005f, 2, 0, 0.01, 2, 10, -1, 20, "um with offset"},
        {Plain, 0, 0.0005f, 2, 0, 0, 4, 10, -1, 100000, "A"},
        {Plain, 0, 0.0005f, 2, 0, 0, 7, 10, -1, 100000, "above the table: A"},
        {Plain, 0, 0.0005f, 2, 0, 0, -2, 10, -1, 0.01, "negative code: factor 1"},
        {Plain, 0, 0.0005f, 2, 0, 0, 3, 10, 0.001, 20000, "given pixel size"},
        {FFT, 0, 0.001f, 1, 4, 0, 1, 14, -1, 250, "FFT reciprocal"},
        {FFT, 1, 0.001f, 1, 4, 0, 1, 14, -1, 0.01, "FFT index"},
        {FFT, 2, 0.001f, 1, 4, 0, 1, 14, -1, 0.01, "FFT percent"},
        {FFTCentred, 0, 0.001f, 1, 4, 0, 1, 14, -1, 250, "FFT rule first"},
        {Centred, 0, 0.001f, 2, 4, 0, 3, 14, -1, 50, "centred"},
        {Centred, 0, 0.001f, 2, 4, 0.002, 3, 4, -1, 2000, "centred at the origin"},
        // A binning of 0 or below from a damaged file means no binning.
        {FFT, 0, 0.001f, 0, 4, 0, 1, 14, -1, 250, "FFT binning 0"},
        {Plain, 0, 0.0005f, 0, 0, 0, 3, 10, -1, 5000, "binning 0"},
        {Centred, 0, 0.001f, -3, 4, 0, 3, 14, -1, 100, "negative binning"},
        {FFT, 0, 0.001f, 1, 4, 0.5, 1, 14, 0, 0.5, "FFT pixel size 0"},
    };
    // An FFT divides by the image width: 10 / (40 * 1 * 0.001) = 250 per mm. A centred image
    // divides the size by the distance: 0.001 / (10 * 2) mm = 50 nm. Where the divisor would be 0,
    // at a centred image's origin or for an FFT with pixel size 0, only the offset remains.
    for (const auto &C : Cases) {
        Shape(C.K, C.Coeff, C.Bin, C.Origin, C.Offset);
        // Quantization matters to FFT images: with 0 they follow the reciprocal rule, with 1 or 2
        // the plain one, 10 * 0.001 = 0.01.
        FFTQuantization = C.Quant;
        const double R = ImgPixelToMetricXF(&Buff, 0, C.X, C.PixelSize, C.Unit);
        ExpectRel(R, C.Expected, C.What);
        // ImgPixelToMetricX has no pixel size parameter, so it can only match rows that use the
        // image's own size. The comparison is exact, fractional positions such as 130.5 included.
        if (C.PixelSize < 0) {
            EXPECT_EQ(ImgPixelToMetricX(&Buff, 0, C.X, C.Unit), R) << C.What;
        }
    }
}

TEST_F(ImgMetricTest, PixelToMetricYUsesTheYAxisOnly)
{
    Shape(Plain, 0.5f, 5, 50, 9); // the x axis must not leak into y
    Hdr().MetricCoeffY = 0.001f;
    Hdr().VertGrpImg = 2;
    Hdr().OriginDY = 3;
    Hdr().dCalibrOffsetY = 0.004;
    // The y position is 13 - 3 = 10 pixels. In nm that is (10 * 2 * 0.001 + 0.004) * 1e6 = 24000,
    // while in pixels the offset is added as it stands, giving 10.004.
    const struct {
        TKind K;
        int32_t Unit;
        double Expected;
    } Cases[] = {
        {Plain, 0, 10.004},
        {Plain, 3, 24000},
        {FFT, 1, 10.0 / (30 * 2 * 0.001) + 0.004}, // the image height
        {Centred, 1, 0.001 / 20 + 0.004},
    };
    FFTQuantization = 0;
    for (const auto &C : Cases) {
        // Shape changes only the kind and the x axis, so the y values set above hold for every
        // row.
        Shape(C.K, 0.5f, 5, 50, 9);
        ExpectRel(ImgPixelToMetricYF(&Buff, 0, 13, -1, C.Unit), C.Expected, KindName(C.K));
        ExpectRel(ImgPixelToMetricY(&Buff, 0, 13, C.Unit), C.Expected, KindName(C.K));
    }
}

TEST_F(ImgMetricTest, DistanceConvertsEachAxisAndDropsTheOffsets)
{
    Shape(Plain, 0.001f, 1, 7, 5);
    Hdr().MetricCoeffY = 0.001f;
    Hdr().OriginDY = 2;
    Hdr().dCalibrOffsetY = 7;
    // The points are 3 and 4 pixels apart, so the distance is 5 pixels or 0.005 mm. The offsets 5
    // and 7 and the origins cancel because both ends of the line carry them.
    ExpectRel(ImgMetricDistance(&Buff, 0, {1, 1}, {4, 5}, 1, 1), 0.005, "mm");
    ExpectRel(ImgMetricDistance(&Buff, 0, {1, 1}, {4, 5}, 0, 0), 5, "pixels");
    // Each axis has its own size before the two are combined: 3 * 0.002 mm = 6 um and 4 * 0.001 mm
    // = 4 um.
    ExpectRel(ImgMetricDistanceF(&Buff, 0, {1, 1}, {4, 5}, 0.002, 0.001, 2, 2),
              std::sqrt(36.0 + 16.0), "given sizes");
}

// ---------------------------------------------------------------------------
// Metric to pixel

TEST_F(ImgMetricTest, MetricToPixelCases)
{
    // One pixel is 2 * 0.0005 mm = 1000 nm here, so 10001 nm lands on 10.001. Only unit 0 rounds:
    // 2.5 becomes 2 and 3.5 becomes 4 before the origin is added. A pixel size of 0 or a centred
    // value of 0 would mean a division by zero, and the origin is returned instead.
    const struct {
        TKind K;
        int32_t Origin, Unit;
        double Value, PixelSize, Expected;
        const char *What;
    } Cases[] = {
        {Plain, 0, 3, 10000, -1, 10, "nm"},
        {Plain, 0, 3, 10001, -1, 10.001, "not rounded"},
        {Plain, 100, 0, 2.5, -1, 102, "pixels round half to even"},
        {Plain, 100, 0, 3.5, -1, 104, "pixels round half to even"},
        {Plain, 100, 0, -0.5, -1, 100, "pixels round half to even"},
        {Plain, 100, 3, 10000, 0, 100, "pixel size 0 gives the origin"},
        {Centred, 100, 3, 0, -1, 100, "centred value 0 gives the origin"},
    };
    for (const auto &C : Cases) {
        Shape(C.K, 0.0005f, 2, C.Origin, 0);
        ExpectRel(ImgMetricToPixelX(&Buff, 0, C.Value, C.Unit, C.PixelSize), C.Expected, C.What);
    }
}

TEST_F(ImgMetricTest, MetricToPixelInvertsPixelToMetric)
{
    DefMetricUnit = 3;
    const struct {
        TKind K;
        int32_t Quant;
    } Kinds[] = {{Plain, 0}, {FFT, 0}, {FFT, 1}, {Centred, 0}};
    // Unit 0 is left out because its way back rounds: 14.5 is 10.5 from the origin and would
    // return as 14. The offset stays 0, since ImgMetricToPixelX does not take it off, and no X
    // equals the origin 4, where a centred value has no inverse.
    for (const auto &Kd : Kinds)
        for (const int32_t Unit : {1, 2, 3, 4, 7, -1})
            for (const double X : {7.0, 14.5, 33.0}) {
                Shape(Kd.K, 0.0005f, 2, 4, 0);
                FFTQuantization = Kd.Quant;
                const double M = ImgPixelToMetricXF(&Buff, 0, X, -1, Unit);
                ExpectRel(ImgMetricToPixelX(&Buff, 0, M, Unit, -1), X,
                          std::string(KindName(Kd.K)) + " unit " + std::to_string(Unit), 1e-9);
            }
}

TEST_F(ImgMetricTest, PixelPositionsInvertPixelToMetricWithTheOffset)
{
    // Offsets in millimetres, added unscaled in pixels; no unit rounds.
    DefMetricUnit = 2;
    const struct {
        TKind K;
        double OffX, OffY;
    } Kinds[] = {{Plain, 0.003, -0.002}, {Plain, 0, 0}, {FFT, 2e-9, -1e-9}, {Centred, -0.001, 0.004}};
    for (const auto &Kd : Kinds)
        for (const int32_t Unit : {0, 1, 2, 3, 4, -1})
            for (const int32_t P : {7, 15, 33}) {
                Shape(Kd.K, 0.0005f, 2, 4, Kd.OffX);
                FFTQuantization = 0;
                // The y axis gets a size, binning and origin different from those of x, so that a
                // mix-up of the axes shows.
                Hdr().MetricCoeffY = 0.00025f;
                Hdr().VertGrpImg = 3;
                Hdr().OriginDY = 5;
                Hdr().dCalibrOffsetY = Kd.OffY;
                const std::string What = std::string(KindName(Kd.K)) + " unit " + std::to_string(Unit) + " at " +
                                         std::to_string(P);
                const double X = P + 0.5;
                // The Pos functions take the offset off again. For the first plain row at X = 7.5
                // in nm: (3.5 * 2 * 0.0005 + 0.003) * 1e6 = 6500, and back (0.0065 - 0.003) /
                // 0.001 + 4 = 7.5.
                ExpectRel(ImgMetricToPixelPosX(&Buff, 0, ImgPixelToMetricXF(&Buff, 0, X, -1, Unit), Unit, -1), X,
                          What, 1e-9);
                ExpectRel(ImgMetricToPixelPosY(&Buff, 0, ImgPixelToMetricYF(&Buff, 0, P, -1, Unit), Unit, -1), P,
                          What, 1e-9);
            }
    // The plain conversion keeps the offset and rounds pixels, as before.
    Shape(Plain, 0.0005f, 1, 4, 3);
    // Here 10.4 is rounded to 10 and the origin 4 added, with the offset 3 left in. The Pos form
    // subtracts it and keeps the fraction: 10.4 - 3 + 4 = 11.4.
    EXPECT_EQ(ImgMetricToPixelX(&Buff, 0, 10.4, 0, -1), 14);
    EXPECT_EQ(ImgMetricToPixelPosX(&Buff, 0, 10.4, 0, -1), 11.4);
}

TEST_F(ImgMetricTest, ConvertingNeverWritesTheHeader)
{
    // Binning 0 and a size field that disagrees with the pixel array: a
    // conversion used to set the binning to 1 and refresh the size fields.
    for (const TKind K : {Plain, FFT, Centred}) {
        Shape(K, 0.0005f, 0, 4, 0);
        Hdr().VertGrpImg = 0;
        Hdr().Xsize = 999;
        Hdr().Ysize = 999;
        FFTQuantization = 0;
        // The reference value is taken with binning 1, then the 0 is put back before returning, so
        // that the checks below see only what the conversions did to the field.
        const double AsOne = [&] {
            Hdr().HorzGrpImg = 1;
            const double R = ImgMetricToPixelX(&Buff, 0, 25, 3, -1);
            Hdr().HorzGrpImg = 0;
            return R;
        }();
        EXPECT_EQ(ImgMetricToPixelX(&Buff, 0, 25, 3, -1), AsOne) << KindName(K);
        ImgPixelToMetricX(&Buff, 0, 9, 3);
        ImgPixelToMetricY(&Buff, 0, 9, 3);
        ImgMetricDistance(&Buff, 0, {1, 2}, {8, 9}, 3, 3);
        double Sx = 0, Sy = 0;
        // The sizes are not checked here; the call is made because calibration, too, must leave
        // the header as it is.
        ImgCalibrFromLength(&Buff, 0, 3, 50, {0, 0}, {10, 0}, Sx, Sy);
        EXPECT_EQ(Hdr().HorzGrpImg, 0) << KindName(K);
        EXPECT_EQ(Hdr().VertGrpImg, 0) << KindName(K);
        EXPECT_EQ(Hdr().Xsize, 999) << KindName(K);
        EXPECT_EQ(Hdr().Ysize, 999) << KindName(K);
        EXPECT_EQ(Hdr().MetricCoeffX, 0.0005f) << KindName(K);
    }
}

// ---------------------------------------------------------------------------
// Calibration from a known length

TEST_F(ImgMetricTest, CalibrationFromALength)
{
    DefMetricUnit = 3;
    // A plain image divides the length by the binned pixels: 50 nm / 100 = 5e-7 mm. A centred one
    // multiplies, 2 * 100 = 200. An FFT uses the image sides 40 and 30, so its two sizes differ:
    // 100 / 50 / 40 = 0.05 for x. Units 5, 7 and -2 are refused although a conversion accepts 7
    // and -2; -1 still means the default unit.
    const struct {
        TKind K;
        int32_t BinX, BinY, Unit;
        double Length;
        TPoint P1, P2;
        bool Ok;
        double Sx, Sy;
        const char *What;
    } Cases[] = {
        {Plain, 1, 1, 3, 50, {0, 0}, {100, 0}, true, 5e-7, 5e-7, "plain nm"},
        {Plain, 1, 1, -1, 50, {0, 0}, {100, 0}, true, 5e-7, 5e-7, "default unit"},
        {Plain, 2, 1, 3, 50, {0, 0}, {100, 0}, true, 2.5e-7, 2.5e-7, "x binning"},
        {Plain, 1, 3, 3, 50, {5, 0}, {5, 100}, true, 50.0 / 300 / 1e6, 50.0 / 300 / 1e6,
         "y binning"},
        {Centred, 1, 1, 1, 2, {0, 0}, {100, 0}, true, 200, 200, "centred"},
        {Centred, 2, 1, 1, 2, {0, 0}, {100, 0}, true, 400, 400, "centred binned"},
        {FFT, 1, 1, 1, 50, {0, 0}, {100, 0}, true, 100.0 / 50 / 40, 100.0 / 50 / 30, "FFT"},
        {FFT, 2, 2, 1, 50, {0, 0}, {100, 0}, true, 50.0 / 50 / 40, 50.0 / 50 / 30, "FFT binned"},
        {FFT, 0, -1, 1, 50, {0, 0}, {100, 0}, true, 100.0 / 50 / 40, 100.0 / 50 / 30,
         "FFT binning 0"},
        // Refused: both sizes stay 1.
        {Plain, 1, 1, 0, 50, {0, 0}, {100, 0}, false, 1, 1, "pixels"},
        {Plain, 1, 1, 5, 50, {0, 0}, {100, 0}, false, 1, 1, "unit 5"},
        {Plain, 1, 1, 7, 50, {0, 0}, {100, 0}, false, 1, 1, "unit 7"},
        {Plain, 1, 1, -2, 50, {0, 0}, {100, 0}, false, 1, 1, "unit -2"},
        {Plain, 1, 1, 3, 0, {0, 0}, {100, 0}, false, 1, 1, "length 0"},
        {Plain, 1, 1, 3, -50, {0, 0}, {100, 0}, false, 1, 1, "negative length"},
        {Plain, 1, 1, 3, std::nan(""), {0, 0}, {100, 0}, false, 1, 1, "no number"},
        {Plain, 1, 1, 3, 50, {7, 7}, {7, 7}, false, 1, 1, "one point"},
        {Centred, 1, 1, 3, 50, {7, 7}, {7, 7}, false, 1, 1, "centred one point"},
        {FFT, 1, 1, 3, 50, {7, 7}, {7, 7}, false, 1, 1, "FFT one point"},
    };
    for (const auto &C : Cases) {
        Shape(C.K, 1.0f, C.BinX, 0, 0);
        Hdr().VertGrpImg = C.BinY;
        // The start values fit no case, so a refused call has to write the 1 into both sizes
        // itself.
        double Sx = -9, Sy = -9;
        EXPECT_EQ(ImgCalibrFromLength(&Buff, 0, C.Unit, C.Length, C.P1, C.P2, Sx, Sy), C.Ok)
            << C.What;
        ExpectRel(Sx, C.Sx, C.What, 1e-12);
        ExpectRel(Sy, C.Sy, C.What, 1e-12);
    }
}

TEST_F(ImgMetricTest, ACalibratedLineMeasuresItsLength)
{
    // The reciprocal rule for FFT images needs quantization 0; with 1 or 2 they would be measured
    // by the plain rule.
    FFTQuantization = 0;
    for (const TKind K : {Plain, FFT, Centred})
        for (const int32_t Bin : {1, 2})
            for (const int32_t Unit : {1, 2, 3, 4}) {
                Shape(K, 1.0f, Bin, 4, 0);
                Hdr().VertGrpImg = Bin;
                double Sx = 0, Sy = 0;
                // The line starts at the origin 4, so the value at pixel 64 is the length of the
                // whole line. For a plain image with binning 2 in nm, 37.5 / 120 / 1e6 = 3.125e-7
                // mm per pixel, and 60 * 2 * 3.125e-7 * 1e6 gives 37.5 again.
                ASSERT_TRUE(ImgCalibrFromLength(&Buff, 0, Unit, 37.5, {4, 3}, {64, 3}, Sx, Sy));
                ImgSetPixelSizeX(&Buff, 0, Sx);
                ExpectRel(ImgPixelToMetricX(&Buff, 0, 64, Unit), 37.5,
                          std::string(KindName(K)) + " bin " + std::to_string(Bin) + " unit " +
                              std::to_string(Unit));
            }
}

// ---------------------------------------------------------------------------
// Per-image units, intensity unit, magnification, angle unit

TEST_F(ImgMetricTest, AxisUnitsOutsideTheTableAreRefused)
{
    for (const int32_t Unit : {-1, 0, 1, 2, 3, 4}) {
        EXPECT_TRUE(ImgSetUnitX(&Buff, 0, Unit));
        EXPECT_TRUE(ImgSetUnitY(&Buff, 0, Unit));
        EXPECT_EQ(ImgGetUnitX(&Buff, 0), Unit);
        EXPECT_EQ(Hdr().UnitY, Unit);
    }
    // Two different valid units are stored first, so that a refused value which still changed one
    // axis would show below.
    ImgSetUnitX(&Buff, 0, 2);
    ImgSetUnitY(&Buff, 0, 3);
    for (const int32_t Unit : {5, 21, -2, 1000}) {
        EXPECT_FALSE(ImgSetUnitX(&Buff, 0, Unit)) << Unit;
        EXPECT_FALSE(ImgSetUnitY(&Buff, 0, Unit)) << Unit;
    }
    EXPECT_EQ(ImgGetUnitX(&Buff, 0), 2);
    EXPECT_EQ(Hdr().UnitY, 3);
}

TEST_F(ImgMetricTest, IntensityUnitAndMagnificationTexts)
{
    // The unit is stored between "<$" and "$>", and the getter returns it with these marks. An
    // empty unit becomes Counts.
    const std::pair<const char *, const char *> Units[] = {
        {"", "<$Counts$>"}, {"e-", "<$e-$>"}, {"Counts", "<$Counts$>"}};
    for (const auto &[In, Stored] : Units) {
        ImgSetIntensUnit(&Buff, 0, QString::fromLatin1(In));
        EXPECT_EQ(ImgGetIntensUnit(&Buff, 0), QString::fromLatin1(Stored)) << In;
    }
    EXPECT_EQ(ImgCalibrateIntens(&Buff, 0, 123.25), 123.25);

    testutil::UseDecimalSeparator Sep('.');
    // The text is kept as the name in each case, but the number follows the current decimal
    // separator: "2,5" is 2.5 with a comma and -1 with a point. Text that does not parse as a
    // whole, such as "25k", also stores -1.
    const struct {
        QChar Sep;
        const char *Text;
        double Value;
    } Magns[] = {
        {'.', "25000", 25000}, {'.', "25k", -1}, {'.', "", -1},     {'.', "1.5E3", 1500},
        {'.', "2,5", -1},      {',', "2,5", 2.5}, {',', "2.5", -1},
    };
    for (const auto &M : Magns) {
        Sep.Set(M.Sep);
        ImgSetMagnification(&Buff, 0, QString::fromLatin1(M.Text));
        EXPECT_EQ(Hdr().EMSMagnification, M.Value) << M.Text;
        EXPECT_EQ(ImgGetMagnName(&Buff, 0), QString::fromLatin1(M.Text));
    }
}

TEST_F(ImgMetricTest, AngleUnitIsSentAtOnceAndTheEchoEnds)
{
    std::vector<std::array<intptr_t, 4>> Got;
    // Nested starts as true, so the check for false below also proves that the handler ran.
    bool Nested = true;
    g_onEvent = [&](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t P3) {
        // The nested call finds the unit already set, returns false and sends nothing. Without
        // that rule the handler and the setter would call each other without end.
        Got.push_back({Id, P1, P2, P3});
        // The handler sets the unit again, as the measurement window does.
        Nested = ImgSetAngleUnit(&Buff, int32_t(P2), int32_t(P3));
        return true;
    };
    EXPECT_TRUE(ImgSetAngleUnit(&Buff, 1, 1));
    // No EvtDispatch comes before this check: the event has to arrive during the call itself.
    ASSERT_EQ(Got.size(), 1u);
    EXPECT_EQ(Got[0], (std::array<intptr_t, 4>{EvtBufAngleUnitChanged,
                                                 reinterpret_cast<intptr_t>(&Buff), 1, 1}));
    EXPECT_FALSE(Nested);
    int32_t Unit = -5;
    ImgGetAngleUnit(&Buff, 1, Unit);
    EXPECT_EQ(Unit, 1);

    g_onEvent = [&](intptr_t, intptr_t, intptr_t, intptr_t) { return false; };
    // The client's refusal becomes the return value but does not undo the change, so the unit
    // reads 0 afterwards.
    EXPECT_FALSE(ImgSetAngleUnit(&Buff, 1, 0)); // the client's answer
    ImgGetAngleUnit(&Buff, 1, Unit);
    EXPECT_EQ(Unit, 0);

    Got.clear();
    g_onEvent = [&](intptr_t Id, intptr_t P1, intptr_t P2, intptr_t P3) {
        Got.push_back({Id, P1, P2, P3});
        return true;
    };
    // Values other than 0 and 1 are turned down before anything is stored or sent, which keeps
    // both the 0 and the empty list.
    for (const int32_t Bad : {2, -1}) {
        EXPECT_FALSE(ImgSetAngleUnit(&Buff, 1, Bad));
        ImgGetAngleUnit(&Buff, 1, Unit);
        EXPECT_EQ(Unit, 0);
    }
    EXPECT_TRUE(Got.empty());
}

TEST_F(ImgMetricTest, AnIndexOutsideTheSlotsIsARangeError)
{
    double Sx = 0, Sy = 0;
    // The buffer has two images, so 2 is the first index past the end.
    EXPECT_THROW(ImgPixelToMetricX(&Buff, 2, 1, 1), ERangeError);
    EXPECT_THROW(ImgMetricToPixelX(&Buff, -1, 1, 1, -1), ERangeError);
    EXPECT_THROW(ImgCalibrFromLength(&Buff, 2, 1, 1, {0, 0}, {1, 0}, Sx, Sy), ERangeError);
    EXPECT_THROW(ImgSetMagnification(&Buff, 2, "1"), ERangeError);
    EXPECT_THROW(ImgSetAngleUnit(&Buff, 2, 0), ERangeError);
}

} // namespace
