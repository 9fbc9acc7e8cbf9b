// The Measurement window's rows without the window: which rows a tool type
// shows, what values and units a tool puts into them, and what typed values
// do to real tools.
#include "EventRecorder.h"
#include "TestBuffers.h"

#include "core/Array_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "measure/MeasureParams_L.h"
#include "measure/Measuring_U.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

using namespace testutil;

namespace {

// Drives the measurement rows against real tools in a one-image buffer of 100 x 80 pixels, each
// holding 2. A test makes a tool with Tool(), which also makes it the active tool of the current
// type. Type() then enters a value as a user would and P() reads the stored points back, while
// Cells() collects what the rows would show. The rows also depend on the globals DefMetricUnit,
// DigitsPrecision and ActImgBuff, so the fixture saves them before a test and puts them back
// afterwards. The summary tests further down share one more global, MeasureRowList, which has to
// be empty again for the next test.
class MeasureRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is attached before the buffer is made. The three globals are saved before
        // the first of them is overwritten, as TearDown() restores exactly these copies.
        Events.Attach();
        SavedUnit = DefMetricUnit;
        SavedDigits = DigitsPrecision;
        SavedBuff = ActImgBuff;
        // Unit 0 shows lengths in pixels, so a test that doesn't call Calibrate() can compare
        // typed values with pixel coordinates directly.
        DefMetricUnit = 0;
        DigitsPrecision = 2;
        B = Buffers.New(QStringLiteral("MEAS"), 1, 100, 80, itWord);
        ActImgBuff = B;
        const int32_t H = ImgGetDataHandle(B, 0);
        // The write session has to stay open for as long as the raw pointer P is used; it ends
        // with SetUp() itself.
        TArrSession S(H, ArrSessionWrite);
        auto *P = static_cast<uint16_t *>(ArrGetData(H));
        // With one constant value, a statistic follows from the pixel count alone: minimum 2, and
        // a sum of twice the number of pixels under the tool.
        for (int32_t i = 0; i < 100 * 80; ++i)
            P[i] = 2;
    }
    void TearDown() override
    {
        DefMetricUnit = SavedUnit;
        DigitsPrecision = SavedDigits;
        ActImgBuff = SavedBuff;
        // The row list is global and outlives the fixture, whereas its rows stand for tools of
        // buffers that go away with the fixture. Left in place, they would also shift the
        // positions the next test expects to start at 0.
        MeasureRowList.clear();
        Events.Delivered();
    }

    // A tool of Type made active and current, its points set.
    int32_t Tool(int32_t Type, std::initializer_list<TDoublePoint> Points, int32_t SubType = -1)
    {
        // A SubType of -1 is handed on when the test names none. Double circles pass 1 here, and
        // the Blob test passes 1 to get its B row.
        const int32_t T = ImgToolCreate(B, 0, Type, SubType);
        EXPECT_GE(T, 0);
        int32_t k = 0;
        for (const TDoublePoint &P : Points)
            ImgToolSetDblPoint(B, 0, T, k++, P.X, P.Y);
        // The active tool is looked up through the image's current tool type, so activating the
        // tool isn't enough by itself. TextAndRowsWithoutATool relies on this: it switches only
        // this field and the typed value finds no tool.
        ImgSlot(B, 0).OprHdrImg.CurrTypeTool = Type;
        ImgToolActivate(B, 0, T);
        return T;
    }
    TDoublePoint P(int32_t T, int32_t k)
    {
        TDoublePoint R;
        ImgToolGetDblPoint(B, 0, T, k, R);
        return R;
    }
    // Enters V into the row Ident of the active tool and returns the verdict: meApplied, meRefused
    // or meNone. The repaint answer is dropped here; a test that needs it calls
    // MeasureApplyValue() directly.
    TMeasureEdit Type(const char *Ident, const QVariant &V)
    {
        bool Repaint = false;
        return MeasureApplyValue(B, 0, QLatin1String(Ident), V, Repaint);
    }
    // Gathers the active tool's cells afresh on each call and keys them by row identifier. Looking
    // up an identifier that was not delivered makes a default cell instead of failing, so an empty
    // unit alone doesn't prove that the row was there.
    std::map<QString, TMeasureCell> Cells(bool WithStat = false)
    {
        TMeasureActive A;
        MeasureActiveValues(B, 0, WithStat, A);
        std::map<QString, TMeasureCell> M;
        for (const TMeasureCell &C : A.Cells)
            M[C.Ident] = C;
        return M;
    }
    // Sets the display unit and the image's own unit together, then the pixel size, which is given
    // in millimetres whatever the unit. For example, Calibrate(3, 1e-6) makes a pixel 1 nm wide
    // and Calibrate(2, 1e-3) makes it 1 um.
    void Calibrate(int32_t Unit, double MmPerPixel)
    {
        DefMetricUnit = Unit;
        ImgSetUnitX(B, 0, Unit);
        ImgSetPixelSizeX(B, 0, MmPerPixel);
        ImgSetPixelSizeY(B, 0, MmPerPixel);
    }

    // Buffers is built from Events, so Events must be declared first: members are constructed in
    // this order and destroyed in reverse, which keeps the recorder alive until the buffers are
    // gone.
    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    PImgBuffer SavedBuff = nullptr;
    int32_t SavedUnit = 0, SavedDigits = 2;
};

TEST(MeasureRowTable, RowsGroupsAndParameterRows)
{
    // The first and the last row are pinned by position and an unknown identifier gives -1. That
    // result must be tested before it is used as an index, since cast to size_t it becomes a huge
    // number.
    EXPECT_EQ(MeasureFindRowDef("Measure.Points.Count"), 0);
    EXPECT_EQ(MeasureFindRowDef("Measure.Stat.SumQuota"), MeasureRowCount - 1);
    EXPECT_EQ(MeasureFindRowDef("Measure.Nothing"), -1);
    const TMeasureRowDef &Z = MeasureRowDefs[size_t(MeasureFindRowDef("Measure.Coord.Z"))];
    EXPECT_EQ(Z.Group, mgNone);
    EXPECT_TRUE(Z.ReadOnly);
    EXPECT_EQ(MeasureRowDefs[size_t(MeasureFindRowDef("Measure.Text"))].Kind, mrText);
    EXPECT_STREQ(MeasureGroupDefs[mgColors].Ident, "Measure.Colors");

    struct Case {
        int32_t Type;
        const char *Key;
        const char *Row;
    };
    // The same key can lead to different rows, or to none, depending on the tool type: "<$Min$>"
    // is a statistics row for a Line and gives an empty name for a Cursor. The number after a key
    // picks one of two alike values, as "<$Radius$> 2" gives R2.
    for (const Case &C : std::initializer_list<Case>{
             {ttCursor, "<$Intensity$>", "Measure.Coord.Z"},
             {ttLine, "<$X$>0", "Measure.Coord.X0"},
             {ttLine, "<$Min$>", "Measure.Stat.Min"},
             {ttCursor, "<$Min$>", ""},
             {ttMarker, "<$Text$>", "Measure.Text"},
             {ttDblCircle, "<$Radius$> 2", "Measure.R2"},
             {ttSector, "<$Radius$> 1", "Measure.R1"},
             {ttStripe, "<$Top$>", "Measure.Coord.Y1"},
             {ttStripe, "<$Bottom$>", "Measure.Coord.Y2"},
             {ttStripe, "<$Sum Quota$>", "Measure.Stat.SumQuota"},
             {ttColorGrid, "<$Lime-aqua$>", "Measure.Nodes.Lime_Aqua"},
             {ttMetric, "<$Length$>", ""},
             {ttLegend, "<$X$>", ""},
         })
        EXPECT_EQ(MeasureParamRow(C.Type, C.Key), QLatin1String(C.Row)) << C.Type << " " << C.Key;
}

TEST(MeasureRowTable, ReadOnlyRulesByToolType)
{
    struct Case {
        const char *Row;
        int32_t Type, BlobSub;
        bool Shown;
        // This is a number and not a bool because the rule has three outcomes here: 0 for a Line's
        // length, 1 for a Polygon's and -1 for a Circle's radius.
        int32_t ReadOnly;
    };
    for (const Case &C : std::initializer_list<Case>{
             {"Measure.Length", ttLine, 0, true, 0},
             {"Measure.Length", ttLineStripe, 0, true, 0},
             {"Measure.Length", ttPolygon, 0, true, 1},
             {"Measure.Length", ttPolyline, 0, true, 1},
             {"Measure.Circuit", ttCircle, 0, true, 0},
             {"Measure.Circuit", ttSector, 0, true, 1},
             {"Measure.Coord.X0", ttBlob, 0, true, 1},
             {"Measure.Coord.X0", ttLine, 0, true, 0},
             {"Measure.B", ttBlob, 0, false, 1},
             {"Measure.B", ttBlob, 1, true, 1},
             {"Measure.B", ttEllipse, 0, true, 0},
             {"Measure.Radius", ttCircle, 0, true, -1},
         }) {
        // The results start from values that are reset for each case. The 9 is none of the
        // expected answers, so a rule that left RO untouched could not pass, nor could one case
        // pass on the result of the case before it.
        bool Shown = false;
        int32_t RO = 9;
        TMeasureGroup G = mgNone;
        ASSERT_TRUE(MeasureRowRule(C.Row, C.Type, C.BlobSub, true, Shown, RO, G));
        EXPECT_EQ(Shown, C.Shown) << C.Row << " " << C.Type;
        EXPECT_EQ(RO, C.ReadOnly) << C.Row << " " << C.Type;
    }
    bool Shown = true;
    int32_t RO = 0;
    TMeasureGroup G = mgNone;
    EXPECT_FALSE(MeasureRowRule("Measure.Nothing", ttLine, 0, true, Shown, RO, G));
    ASSERT_TRUE(MeasureRowRule("Measure.Stat.RMS", ttLine, 0, true, Shown, RO, G));
    EXPECT_EQ(G, mgStat);
    ASSERT_TRUE(MeasureRowRule("Measure.Text", ttMarker, 0, true, Shown, RO, G));
    EXPECT_EQ(G, mgNone);
}

TEST_F(MeasureRows, ALineShowsItsValuesInTheImageUnits)
{
    // The points are 3 pixels apart across and 4 down, which gives the length 5. Drawn, the line
    // covers 5 pixels, one for each of the 4 steps along its longer side and one for the start,
    // hence the sum of 10 further down.
    Tool(ttLine, {{10, 10}, {13, 14}});
    auto M = Cells();
    EXPECT_DOUBLE_EQ(M["Measure.Length"].Value.toDouble(), 5);
    EXPECT_DOUBLE_EQ(M["Measure.Coord.DX"].Value.toDouble(), 3);
    EXPECT_EQ(M["Measure.Length"].Unit, "pixels");
    EXPECT_EQ(M["Measure.Length"].Digits, 0) << "pixels show no decimals";
    EXPECT_EQ(M["Angle.Value"].Digits, 2) << "angles always show DigitsPrecision decimals";
    EXPECT_EQ(M["Angle.Value"].Unit, "deg");
    EXPECT_EQ(M["Measure.Stat.Min"].Value.toDouble(), 0) << "statistics are zero until wanted";

    Calibrate(3, 1e-6); // 1 nm per pixel
    M = Cells(true);
    // The pixel size is stored in single precision, so a calibrated length is compared with a
    // tolerance while the pixel length above is exact.
    EXPECT_NEAR(M["Measure.Length"].Value.toDouble(), 5, 1e-6);
    EXPECT_EQ(M["Measure.Length"].Unit, "nm");
    EXPECT_EQ(M["Measure.Length"].Digits, 2);
    EXPECT_EQ(M["Measure.Stat.Min"].Value.toDouble(), 2);
    EXPECT_EQ(M["Measure.Stat.Sum"].Value.toDouble(), 10) << "5 pixels of 2";
    EXPECT_EQ(M["Measure.Stat.SumQuota"].Unit, "%");

    TMeasureActive A;
    MeasureActiveValues(B, 0, false, A);
    EXPECT_EQ(A.Title, "MEAS " + ImgGetName(B, 0) + " " + ImgToolTypeName(ttLine) + " [1]");
    EXPECT_EQ(A.Caption, "Measurement: MEAS [1] - " + ImgGetName(B, 0));

    // The centred flag alone turns the unit into its reciprocal; the calibration made above stays
    // as it is.
    ImgSlot(B, 0).FileHdrImg.Flags |= fhiFFTCentred;
    EXPECT_EQ(Cells()["Measure.Length"].Unit, "1/nm");
    EXPECT_EQ(Cells()["Measure.Area"].Unit, "") << "a Line has no area";
}

TEST_F(MeasureRows, UnitsOfCircleSectorAndBlobRowsAreSetEveryTime)
{
    Calibrate(2, 1e-3); // 1 um per pixel
    Tool(ttCircle, {{50, 40}});
    // Parameter 0 is the radius in pixels. At 1 um per pixel the radius is 1 um, so the expected
    // values are 4 pi for the surface, 4/3 pi for the volume and 2 pi for the circumference.
    ImgToolSetParam(B, 0, ImgToolGetCurrIndex(B, 0), 0, 1);
    auto M = Cells();
    EXPECT_NEAR(M["Measure.SurfaceArea"].Value.toDouble(), 12.566370614359172, 1e-5); // pixel sizes are singles
    EXPECT_NEAR(M["Measure.Volume"].Value.toDouble(), 4.18879, 1e-4);
    EXPECT_NEAR(M["Measure.Circuit"].Value.toDouble(), 6.283185, 1e-5);
    EXPECT_EQ(M["Measure.SurfaceArea"].Unit, QString::fromUtf8("\u00B5m^2"));
    EXPECT_EQ(M["Measure.Volume"].Unit, QString::fromUtf8("\u00B5m^3"));

    // The Sector takes over as active tool from the Circle and shares rows such as Measure.Circuit
    // with it. Its units must therefore come from the Sector's own evaluation and not be what the
    // previous tool left behind.
    Tool(ttSector, {{50, 40}, {60, 40}, {50, 30}});
    M = Cells();
    EXPECT_EQ(M["Measure.R1"].Unit, QString::fromUtf8("\u00B5m"));
    EXPECT_EQ(M["Measure.Circuit"].Unit, QString::fromUtf8("\u00B5m"));
    EXPECT_EQ(M["Measure.CenterX"].Unit, QString::fromUtf8("\u00B5m"));

    const int32_t Blob = Tool(ttBlob, {{20, 20}, {30, 20}}, 1);
    ImgToolSetParam(B, 0, Blob, 1, 4);
    M = Cells();
    EXPECT_EQ(M["Measure.B"].Value.toDouble(), 4);
    EXPECT_EQ(M["Measure.B"].Unit, "pixels") << "a Blob's B is kept in pixels";
    EXPECT_EQ(M["Measure.A"].Unit, QString::fromUtf8("\u00B5m"));
}

// An arc is radius times angle, and the angle must be in radians for that whatever unit is on
// display. With radii 2 and 4 and a quarter turn, the arcs are about 3.14 and 6.28. Switching the
// display to radians must leave both alone; converting an angle that already is in radians would
// make them about 57 times too small.
TEST_F(MeasureRows, DoubleCircleArcsFollowTheAngleUnit)
{
    const int32_t T = Tool(ttDblCircle, {{50, 40}, {52, 40}, {50, 36}}, 1);
    ImgToolSetParam(B, 0, T, 0, 2);
    ImgToolSetParam(B, 0, T, 1, 4);
    tInfoTool Info;
    ImgToolGetInfo(B, 0, T, false, Info);
    const double R1 = Info.ToolDeltaX_R1, R2 = Info.ToolDeltaY_R2;
    // With equal radii, a row showing the other arc's value would go unnoticed. In the same way
    // the later check for an angle above 0 keeps the comparison from being 0 against 0.
    ASSERT_NE(R1, R2) << "each arc must show its own radius";
    const double Theta = ImgToolGetParam(B, 0, T, 0) >= 0 ? std::fabs(Info.ToolAngle) : 0;
    ASSERT_GT(Theta, 0);
    const double Degrees = Cells()["Measure.Circuit1"].Value.toDouble();
    const double Degrees2 = Cells()["Measure.Circuit2"].Value.toDouble();
    EXPECT_NEAR(Degrees, R1 * Theta * std::numbers::pi / 180, 1e-9);
    EXPECT_NEAR(Degrees2, R2 * Theta * std::numbers::pi / 180, 1e-9);
    ImgSetAngleUnit(B, 0, 1);
    EXPECT_NEAR(Cells()["Measure.Circuit1"].Value.toDouble(), Degrees, 1e-4);
    EXPECT_NEAR(Cells()["Measure.Circuit2"].Value.toDouble(), Degrees2, 1e-4);
    EXPECT_EQ(Cells()["Angle.Value"].Unit, "rad");
}

TEST_F(MeasureRows, TypedLineLengthsAndAngles)
{
    const int32_t T = Tool(ttLine, {{10, 10}, {20, 10}});
    // P0 stays and P1 moves along the line's direction, from (20, 10) to (15, 10). Parameter 3,
    // the stored length, has to follow the points.
    EXPECT_EQ(Type("Measure.Length", 5), meApplied);
    EXPECT_EQ(P(T, 1), TDoublePoint(15, 10));
    EXPECT_EQ(ImgToolGetParam(B, 0, T, 3), 5);

    EXPECT_EQ(Type("Measure.Length", 1e9), meRefused);
    // NaN compares false with every number, so a plain comparison with an upper limit doesn't
    // catch it. Infinity and 1e9 are finite-range failures of the ordinary kind; the three are
    // refused alike.
    EXPECT_EQ(Type("Measure.Length", std::nan("")), meRefused);
    EXPECT_EQ(Type("Measure.Length", INFINITY), meRefused);
    EXPECT_EQ(P(T, 1), TDoublePoint(15, 10)) << "a refused value stores nothing";

    // Image rows count downwards, so turning by 90 degrees lowers Y: with length 5, P1 goes to
    // (10, 10 - 5). The turn is about P0 and keeps the length typed before.
    EXPECT_EQ(Type("Angle.Value", 90), meApplied);
    EXPECT_EQ(P(T, 1), TDoublePoint(10, 5)) << "90 degrees point straight up on the screen";
    ImgSetAngleUnit(B, 0, 1);
    EXPECT_EQ(Type("Angle.Value", 0), meApplied);
    EXPECT_EQ(P(T, 1), TDoublePoint(15, 10));
    EXPECT_EQ(Type("Angle.Value", std::numbers::pi / 2), meApplied);
    EXPECT_EQ(P(T, 1), TDoublePoint(10, 5));

    EXPECT_EQ(Type("Measure.Length", 0), meApplied);
    EXPECT_EQ(P(T, 1), P(T, 0)) << "length 0 puts P1 on P0";
    // The answer is still meApplied although nothing moves, so meApplied means the value was
    // accepted and not that the tool has changed.
    EXPECT_EQ(Type("Measure.Length", 7), meApplied);
    EXPECT_EQ(P(T, 1), P(T, 0)) << "a line of no length has no direction to grow in";
}

// At 0.25 um per pixel a typed coordinate is multiplied by 4 before it is stored: 12 um becomes
// pixel 48 and 3 um becomes pixel 12. The points themselves remain in pixels.
TEST_F(MeasureRows, TypedCoordinatesInCalibratedUnits)
{
    Calibrate(2, 1e-3 / 4); // 4 pixels per um
    const int32_t T = Tool(ttLine, {{10, 10}, {20, 10}});
    bool Repaint = true;
    EXPECT_EQ(MeasureApplyValue(B, 0, "Measure.Coord.X0", 12, Repaint), meApplied);
    EXPECT_TRUE(Repaint);
    EXPECT_EQ(P(T, 0).X, 48);
    EXPECT_NEAR(Cells()["Measure.Coord.X0"].Value.toDouble(), 12, 1e-6);
    EXPECT_EQ(MeasureApplyValue(B, 0, "Measure.Coord.Y1", 3, Repaint), meApplied);
    EXPECT_EQ(P(T, 1).Y, 12);
    EXPECT_EQ(MeasureApplyValue(B, 0, "Measure.Coord.X0", 1e9, Repaint), meRefused);
    EXPECT_FALSE(Repaint) << "a refused coordinate is not redrawn";
    EXPECT_EQ(P(T, 0).X, 48);

    // A centre-locked image refuses X0 and Y0 and the centre of all but an Ellipse.
    ImgSlot(B, 0).FileHdrImg.Flags |= fhiFFTCentred;
    // The lock belongs to the buffer while the centred flag belongs to the image; the test sets
    // both before it expects a refusal.
    B->bCenterLocked = 1;
    EXPECT_EQ(Type("Measure.Coord.X0", 1), meRefused);
    Tool(ttCircle, {{50, 40}});
    EXPECT_EQ(Type("Measure.CenterX", 1), meRefused);
}

TEST_F(MeasureRows, TypedCoordinatesCountFromTheOriginAndCalibrationOffset)
{
    // Offsets are millimetres, added unscaled in pixels. Step: 3 pixels in the unit.
    const struct {
        int32_t Unit;
        double MmPerPixel, OffX, OffY;
        int32_t OriginX, OriginY;
        // The step is in the displayed unit. At 0.25 um per pixel, 3 pixels are 0.75; uncalibrated
        // they are simply 3.
        double Step;
    } Cases[] = {
        {0, 1, 3, -2, 0, 0, 3},
        {0, 1, 3, 4, 5, 6, 3},
        {2, 1e-3 / 4, 0.002, -0.001, 0, 0, 0.75},
        {2, 1e-3 / 4, 0.002, 0.003, 7, 3, 0.75},
    };
    // The Line is made once without points. The loop sets both points anew for each case, because
    // the steps typed at the end of a round have moved them.
    const int32_t T = Tool(ttLine, {});
    for (const auto &C : Cases) {
        const std::string What = "unit " + std::to_string(C.Unit) + " origin " + std::to_string(C.OriginX);
        Calibrate(C.Unit, C.MmPerPixel);
        TDataHdrImg &D = ImgSlot(B, 0).DataHdrImg;
        D.dCalibrOffsetX = C.OffX;
        D.dCalibrOffsetY = C.OffY;
        D.OriginDX = C.OriginX;
        D.OriginDY = C.OriginY;
        ImgToolSetDblPoint(B, 0, T, 0, 10, 10);
        ImgToolSetDblPoint(B, 0, T, 1, 20, 14);
        // The values are taken once, before anything is typed, so each is entered as it was shown
        // for the untouched line. The 1e-9 tolerance below also needs cells that carry the full
        // value: the length here is the square root of 116, and its two-decimal text typed back
        // would move P1.
        auto Shown = Cells();
        // Every shown value typed back leaves the line where it is.
        for (const char *Id :
             {"Measure.Coord.X0", "Measure.Coord.Y0", "Measure.Coord.X1", "Measure.Coord.Y1", "Measure.Length"})
            EXPECT_EQ(Type(Id, Shown[Id].Value.toDouble()), meApplied) << Id << " " << What;
        EXPECT_NEAR(P(T, 0).X, 10, 1e-9) << What;
        EXPECT_NEAR(P(T, 0).Y, 10, 1e-9) << What;
        EXPECT_NEAR(P(T, 1).X, 20, 1e-9) << What;
        EXPECT_NEAR(P(T, 1).Y, 14, 1e-9) << What;
        // A typed value puts the point where that value is shown.
        EXPECT_EQ(Type("Measure.Coord.X0", Shown["Measure.Coord.X0"].Value.toDouble() + C.Step), meApplied);
        EXPECT_EQ(Type("Measure.Coord.Y1", Shown["Measure.Coord.Y1"].Value.toDouble() - C.Step), meApplied);
        EXPECT_NEAR(P(T, 0).X, 13, 1e-9) << What;
        EXPECT_NEAR(P(T, 1).Y, 11, 1e-9) << What;
    }
}

TEST_F(MeasureRows, TypedRadiiWidthsAndCircuits)
{
    const int32_t C = Tool(ttCircle, {{50, 40}});
    // A radius obtained from a typed circumference is stored as a whole number, 10 for 10.4. The
    // Radius and Diameter rows keep fractions, as the next checks show.
    EXPECT_EQ(Type("Measure.Circuit", 2 * std::numbers::pi * 10.4), meApplied);
    EXPECT_EQ(ImgToolGetParam(B, 0, C, 0), 10);
    EXPECT_EQ(Type("Measure.Radius", 10.4), meApplied);
    EXPECT_DOUBLE_EQ(ImgToolGetParam(B, 0, C, 0), 10.4);
    EXPECT_EQ(Type("Measure.Diameter", 8), meApplied);
    EXPECT_DOUBLE_EQ(ImgToolGetParam(B, 0, C, 0), 4);
    EXPECT_EQ(Type("Measure.Radius", 1000), meRefused);
    EXPECT_DOUBLE_EQ(ImgToolGetParam(B, 0, C, 0), 4);

    const int32_t R = Tool(ttRectangle, {{10, 10}, {30, 20}});
    // A rectangle's width counts both edge pixels, so width 1 puts both points on the same column,
    // X = 10. Likewise height 6 from row 10 ends at 10 + 6 - 1 = 15.
    EXPECT_EQ(Type("Measure.Width", 0), meApplied);
    EXPECT_EQ(P(R, 1).X, 10) << "a width of 0 is taken as 1";
    // A negative width answers meNone, unlike the too large values elsewhere that answer
    // meRefused. Either way the tool keeps its points.
    EXPECT_EQ(Type("Measure.Width", -5), meNone);
    EXPECT_EQ(P(R, 1).X, 10);
    EXPECT_EQ(Type("Measure.Height", 6), meApplied);
    EXPECT_EQ(P(R, 1).Y, 15);

    const int32_t PL = Tool(ttPolyline, {{10, 10}, {30, 20}, {40, 40}});
    const double W = ImgToolGetParam(B, 0, PL, 1);
    EXPECT_EQ(Type("Measure.Width", 1e9), meRefused) << "a Polyline's width is tested like every length";
    EXPECT_EQ(ImgToolGetParam(B, 0, PL, 1), W);
    // Parameter 1 of a Polyline is half its width, so a typed 6 is stored as 3.
    EXPECT_EQ(Type("Measure.Width", 6), meApplied);
    EXPECT_EQ(ImgToolGetParam(B, 0, PL, 1), 3);
}

// The points lie 3 and 6 pixels from the centre. A typed radius moves only its own point outwards
// or inwards on its ray, 3 to 5 across and 6 to 8 upwards, and the parameters 0 and 1 must be
// updated along with the points.
TEST_F(MeasureRows, DoubleCircleRadiiMoveTheirOwnPoints)
{
    const int32_t T = Tool(ttDblCircle, {{50, 40}, {53, 40}, {50, 34}}, 1);
    EXPECT_EQ(Type("Measure.R1", 5), meApplied);
    EXPECT_EQ(P(T, 1), TDoublePoint(55, 40)) << "R1 moves the nearer point along its direction";
    EXPECT_EQ(Type("Measure.R2", 8), meApplied);
    EXPECT_EQ(P(T, 2), TDoublePoint(50, 32));
    EXPECT_EQ(ImgToolGetParam(B, 0, T, 0), 5);
    EXPECT_EQ(ImgToolGetParam(B, 0, T, 1), 8);
}

TEST_F(MeasureRows, ATurnedEllipseStoresBothPointsOrNone)
{
    // The ellipse turns about the middle of its two points, here (50, 40), with 10 pixels to each
    // end. At 90 degrees the second point goes up to Y = 30 and the first goes down to Y = 50.
    const int32_t T = Tool(ttEllipse, {{40, 40}, {60, 40}});
    EXPECT_EQ(Type("Angle.Value", 90), meApplied);
    EXPECT_EQ(P(T, 0), TDoublePoint(50, 50));
    EXPECT_EQ(P(T, 1), TDoublePoint(50, 30));
    // Far from the centre one end would leave the range: neither moves.
    const int32_t F = Tool(ttEllipse, {{40, 40}, {980, 40}});
    // The middle is (510, 40) with 470 pixels to each end, so the turned ends would be at Y = 510
    // and Y = -430. Both have to be tested before either is stored, or a refusal would leave a
    // half-turned ellipse.
    const TDoublePoint F0 = P(F, 0), F1 = P(F, 1);
    EXPECT_EQ(Type("Angle.Value", 90), meRefused);
    EXPECT_EQ(P(F, 0), F0);
    EXPECT_EQ(P(F, 1), F1);
}

TEST_F(MeasureRows, ATypedAngleTurnsARectangleAboutItsFirstPoint)
{
    const int32_t R = Tool(ttRectangle, {{10, 10}, {30, 20}});
    // The second point is 20 right and 10 down from the first. A quarter turn to the left makes
    // that 10 right and 20 up, which is (20, -10); a point above the image is accepted. The typed
    // angle is in degrees and the stored one in radians.
    EXPECT_EQ(Type("Angle.Value", 90), meApplied);
    EXPECT_NEAR(P(R, 1).X, 20, 1e-9);
    EXPECT_NEAR(P(R, 1).Y, -10, 1e-9);
    EXPECT_DOUBLE_EQ(ImgToolGetRotAngle(B, 0, R), std::numbers::pi / 2);
    // Back to 0: the turn it had is taken off first.
    EXPECT_EQ(Type("Angle.Value", 0), meApplied);
    EXPECT_NEAR(P(R, 1).X, 30, 1e-9);
    EXPECT_NEAR(P(R, 1).Y, 20, 1e-9);
    EXPECT_EQ(ImgToolGetRotAngle(B, 0, R), 0);
}

TEST_F(MeasureRows, ToolsShortOfTheirPointsRefuseEveryValue)
{
    // As a damaged tools file can leave them: a Line of one point, a Polygon
    // of one point.
    const int32_t L = Tool(ttLine, {{10, 10}, {30, 20}});
    // The tool is made complete and cut down afterwards, so its stored length is still that of two
    // points. Each refusal must leave both this number and the point count alone, which means no
    // missing point may be created on the way.
    ImgToolSetPointCount(B, 0, L, 1);
    const double Len = ImgToolGetParam(B, 0, L, 3);
    for (const char *Row : {"Measure.Length", "Angle.Value", "Measure.Coord.X1"}) {
        SCOPED_TRACE(Row);
        EXPECT_EQ(Type(Row, 5), meRefused);
        EXPECT_EQ(ImgToolGetPointCount(B, 0, L), 1);
        EXPECT_EQ(ImgToolGetParam(B, 0, L, 3), Len);
    }
    const int32_t G = Tool(ttPolygon, {{10, 10}});
    ImgToolSetPointCount(B, 0, G, 1);
    EXPECT_EQ(Type("Measure.Coord.X1", 5), meRefused);
    EXPECT_EQ(Type("Measure.Coord.X0", 5), meApplied) << "the point it has moves";
    EXPECT_EQ(P(G, 0), TDoublePoint(5, 10));
}

TEST_F(MeasureRows, TextAndRowsWithoutATool)
{
    const int32_t M = Tool(ttMarker, {{20, 20}});
    // The text is not a coordinate or a parameter number; it is stored in the tool's wide
    // parameter and read back from there.
    EXPECT_EQ(Type("Measure.Text", "mitochondrion"), meApplied);
    QString Text;
    ImgToolGetWideParam(B, 0, M, Text);
    EXPECT_EQ(Text, "mitochondrion");
    EXPECT_EQ(Type("Measure.Stat.Min", 3), meNone) << "a read-only row changes nothing";
    EXPECT_EQ(Type("Measure.Nothing", 3), meNone);
    ImgSlot(B, 0).OprHdrImg.CurrTypeTool = ttSector; // no Sector exists
    EXPECT_EQ(Type("Measure.Radius", 3), meNone);
}

} // namespace

namespace {

// The summary rows: their texts, and one row per tool of one image of one
// buffer, filled again when another image takes the place.
class MeasureSummaryRows : public MeasureRows {
protected:
    // Finds a tool's summary row by buffer, image and tool id. If there is none, the expectation
    // fails and at() is asked for position 0, which throws on an empty list instead of reading
    // outside it. The reference points into MeasureRowList, so the tests use it at once, before
    // another row is added.
    const TMeasureDataTool &Row(int32_t Img, int32_t T)
    {
        const int32_t Pos = MeasureFindRow(B, Img, int32_t(ImgToolGetUID(B, Img, T)));
        EXPECT_GE(Pos, 0);
        return MeasureRowList.at(size_t(std::max(Pos, 0)));
    }
};

TEST_F(MeasureSummaryRows, TextsByToolType)
{
    // A Sector with radii 3 and 5 a quarter turn apart.
    const int32_t S = Tool(ttSector, {{50, 40}, {53, 40}, {50, 35}});
    EXPECT_EQ(MeasureAddToolRow(B, 0, S, true), 0) << "a new row's position, not -1";
    EXPECT_EQ(Row(0, S).Text("<$Radius$>"), "3");
    // The arc uses the shorter radius: 3 times pi / 2 is 4.71.
    EXPECT_EQ(Row(0, S).Text("<$Circuit$>"), "4.71");
    EXPECT_EQ(Row(0, S).Text("<$Tool$>"), ImgToolTypeName(ttSector));

    const int32_t P = Tool(ttPolygon, {});
    ImgToolSetDblPoints(B, 0, P, {{10, 10}, {30, 10}, {30, 30}, {20, 40}, {10, 30}});
    // The active point is counted from 0 in the tool and from 1 in the text, so 2 is shown as "3".
    ImgToolGet(B, 0, P)->iActPoint = 2;
    EXPECT_EQ(MeasureAddToolRow(B, 0, P, true), 1);
    EXPECT_EQ(Row(0, P).Text("<$Points$>"), "5");
    EXPECT_EQ(Row(0, P).Text("<$Active$>"), "3");
    EXPECT_GT(Row(0, P).dArea, 0);

    const int32_t D = Tool(ttDblCircle, {{50, 40}, {51, 40}, {50, 37}}, 1);
    ImgToolSetParam(B, 0, D, 0, 1);
    ImgToolSetParam(B, 0, D, 1, 3);
    MeasureAddToolRow(B, 0, D, true);
    // The summary differs from the active tool's rows here: it shows 2 pi r for each circle, 6.28
    // for radius 1 and 18.85 for radius 3, although the points span only a quarter turn.
    EXPECT_EQ(Row(0, D).Text("<$Circuit$> 1"), "6.28") << "full circumferences, whatever the angle";
    EXPECT_EQ(Row(0, D).Text("<$Circuit$> 2"), "18.85") << "the second radius's own circumference";

    const int32_t L = Tool(ttLine, {{10, 10}, {13, 10}});
    MeasureAddToolRow(B, 0, L, true);
    EXPECT_EQ(Row(0, L).Text("<$Sum$>"), "8") << "4 pixels of 2";
    EXPECT_EQ(Row(0, L).Text("<$Min$>"), "2");
    EXPECT_EQ(Row(0, L).Text("<$Area Quota$>"), "0");
    EXPECT_EQ(MeasureCountVisibleRows(), 4);
    EXPECT_EQ(MeasureCountPendingRows(), 0);
}

TEST_F(MeasureSummaryRows, RowsBelongToABufferAnImageAndATool)
{
    PImgBuffer Other = Buffers.New(QStringLiteral("OTHER"), 2, 100, 80, itWord);
    const int32_t A = Tool(ttLine, {{10, 10}, {20, 10}});
    const int32_t T = ImgToolCreate(Other, 0, ttLine, -1);
    // The test means something only if both tools carry the same id, so this is asserted first.
    // With equal ids, only the buffer can tell the two rows apart.
    ASSERT_EQ(ImgToolGetUID(Other, 0, T), ImgToolGetUID(B, 0, A)) << "ids repeat across buffers";
    MeasureAddToolRow(B, 0, A, true);
    MeasureAddToolRow(Other, 0, T, true);
    EXPECT_EQ(MeasureRowList.size(), 2u);
    EXPECT_NE(MeasureFindRow(B, 0, int32_t(ImgToolGetUID(B, 0, A))),
              MeasureFindRow(Other, 0, int32_t(ImgToolGetUID(Other, 0, T))));
    EXPECT_EQ(MeasureRowItemIndex(Other, 0, int32_t(ImgToolGetUID(Other, 0, T))), 1);
    // Deleting the first row moves the second one up, so a position must be looked up again after
    // a deletion. Position 5 is past the end and is answered with false.
    EXPECT_TRUE(MeasureDeleteRowAt(0));
    EXPECT_FALSE(MeasureDeleteRowAt(5));
    EXPECT_EQ(MeasureRowItemIndex(Other, 0, int32_t(ImgToolGetUID(Other, 0, T))), 0);
}

// An image's walk numbers each tool among all of its type, hidden ones
// included, lists the visible ones only and keeps the rows it already has.
TEST_F(MeasureSummaryRows, AnImageWalkNumbersToolsAndKeepsTheirRows)
{
    // Only these two types listed: a new image has tools of its own.
    B->VisBtnToolsWnd.fill(false);
    B->VisBtnToolsWnd[size_t(ttLine)] = B->VisBtnToolsWnd[size_t(ttRectangle)] = true;
    const auto Shown = [&](int32_t Type, std::initializer_list<TDoublePoint> Points, bool Visible) {
        const int32_t T = Tool(Type, Points);
        ImgToolSetVisible(B, 0, T, Visible);
        return T;
    };
    const int32_t L0 = Shown(ttLine, {{10, 10}, {20, 10}}, true);
    const int32_t R = Shown(ttRectangle, {{5, 5}, {15, 15}}, true);
    const int32_t L1 = Shown(ttLine, {{10, 20}, {20, 20}}, false);
    const int32_t L2 = Shown(ttLine, {{10, 30}, {25, 30}}, true);
    // This row is added before the image is walked, so it sits at position 0 although its tool was
    // made last. The walk must leave it there and append the others.
    EXPECT_EQ(MeasureAddToolRow(B, 0, L2, true), 0);
    // The first round adds the missing rows and the second finds them all present. A walk that
    // didn't recognise its own rows would end with more than three.
    for (int32_t Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        MeasureAddImageRows(B, 0, true);
        EXPECT_EQ(MeasureRowList.size(), 3u) << "one row per visible tool, the first one kept";
        EXPECT_EQ(MeasureFindRow(B, 0, int32_t(ImgToolGetUID(B, 0, L2))), 0);
        EXPECT_LT(MeasureFindRow(B, 0, int32_t(ImgToolGetUID(B, 0, L1))), 0);
        EXPECT_EQ(Row(0, L0).Text("<$N$>"), "1");
        EXPECT_EQ(Row(0, L2).Text("<$N$>"), "3") << "the hidden Line counts";
        EXPECT_EQ(Row(0, L2).Text("<$Length$>"), "15");
        EXPECT_EQ(Row(0, R).Text("<$N$>"), "1");
        EXPECT_EQ(Row(0, R).Text("<$Image$>"), ImgGetName(B, 0));
        EXPECT_EQ(Row(0, R).Text("<$Tool$>"), ImgToolTypeName(ttRectangle));
    }
}

TEST_F(MeasureSummaryRows, AnExchangedImageBringsItsOwnTexts)
{
    PImgBuffer S = Buffers.New(QStringLiteral("SWAP"), 2, 100, 80, itWord);
    ActImgBuff = S;
    const auto Line = [&](int32_t I, double Length) {
        const int32_t T = ImgToolCreate(S, I, ttLine, -1);
        ImgToolSetDblPoint(S, I, T, 0, 0, 0);
        ImgToolSetDblPoint(S, I, T, 1, Length, 0);
        ImgToolSetVisible(S, I, T, true);
        return T;
    };
    // Both images get a Line of their own, 10 and 20 pixels long. After the swap image 0 holds the
    // longer one, and the lookup by id below asserts that it answers to the same id.
    const int32_t T0 = Line(0, 10);
    Line(1, 20);
    MeasureAddToolRow(S, 0, T0, false);
    const uint32_t Uid = ImgToolGetUID(S, 0, T0);
    EXPECT_EQ(MeasureRowList.at(size_t(MeasureFindRow(S, 0, int32_t(Uid)))).Text("<$Length$>"), "10");
    ImgBuffSwapImages(S, 0, 1);
    // The same id names the other image's Line now: gathered again, it is
    // filled again, though nobody marked it.
    const int32_t Now = ImgToolFindByUID(S, 0, Uid);
    ASSERT_GE(Now, 0);
    // The row is found by buffer, image and id, none of which has changed, so the key alone can't
    // tell that the image behind it is a different one. The text must still go from "10" to "20".
    MeasureAddToolRow(S, 0, Now, false);
    EXPECT_EQ(MeasureRowList.at(size_t(MeasureFindRow(S, 0, int32_t(Uid)))).Text("<$Length$>"), "20");
}

} // namespace
