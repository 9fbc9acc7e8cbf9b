// The one-line info texts of tools and their measured values.
#include "tools/ImgTool_L.h"

#include "ToolFixture.h"
#include "core/Metric_H.h"
#include "core/String_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"

#include <cmath>
#include <limits>

namespace {

// Fixture for the readouts on one 100 x 60 image. The texts depend on the global unit and number
// of decimals, so both are set before each test, and the unit goes back to 0 afterwards because
// some tests change it.
class ToolInfo : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        DefMetricUnit = 0;
        MetricDigits = 2;
        I = AddImage(100, 60);
    }
    void TearDown() override
    {
        DefMetricUnit = 0;
        ToolFixture::TearDown();
    }
    int32_t I = 0;

    // Replaces the points that Create gave the tool. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    int32_t Make(int32_t Type, std::vector<TDoublePoint> Points, int32_t Sub = -1)
    {
        const int32_t T = Create(I, Type, Sub);
        EXPECT_GE(T, 0) << Type;
        Tool(I, T).DblCoord = std::move(Points);
        return T;
    }
    tInfoTool Info(int32_t T, bool WithStat = false)
    {
        tInfoTool R;
        EXPECT_TRUE(ImgToolGetInfo(&Buff, I, T, WithStat, R));
        return R;
    }
    QString Text(int32_t T) { return Info(T).ToolCoordInf; }
    // Sets the type that the count in a text's prefix refers to, which need not be the type of the
    // tool described.
    void Current(int32_t Type) { Opr(I).CurrTypeTool = Type; }
    // Formats the angle as the info text does, so a text can be compared whole. The expected angle
    // comes from the library itself, which is why one test also pins it to a fixed number.
    QString AngleOf(int32_t T)
    {
        double A = 0;
        ImgToolGetAngle(&Buff, I, T, A);
        return StrFloatToText(A, 7, 2, true);
    }
};

TEST_F(ToolInfo, LineTextNamesTheToolItsLengthAndAngle)
{
    Current(ttLine);
    // From (10, 20) to (13, 24) is 3 across and 4 down, so the length is 5.
    const int32_t L = Make(ttLine, {{10, 20}, {13, 24}, {0, 0}});
    const tInfoTool R = Info(L);
    // The name, the blank of the prefix, then the label with its own blank.
    EXPECT_EQ(R.ToolCoordInf, "Line  L:5 Angle:" + AngleOf(L) + "<deg>");
    // Y grows downwards on the screen while angles count upwards: 3 right and 4 down is -53.13
    // degrees, given as 360 - 53.13.
    EXPECT_EQ(AngleOf(L), "306.87");
    EXPECT_EQ(R.ToolLength, 5);
    EXPECT_EQ(R.ToolX2, 13);
    EXPECT_EQ(R.ToolY2, 24);
    // The prefix counts the current type, the ordinal the tool's own type.
    const int32_t L2 = Make(ttLine, {{0, 0}, {3, 4}, {0, 0}});
    // The bracket appears once there is more than one tool to count; the single line above had
    // none.
    EXPECT_TRUE(Text(L2).startsWith("Line[2/2]  L:5 "));
    Current(ttRectangle);
    for (int K = 0; K < 3; ++K)
        Make(ttRectangle, {{1, 1}, {5, 5}});
    // The line is still the first of its own type, but the 3 counts rectangles, now the current
    // type.
    EXPECT_TRUE(Text(L).startsWith("Line[1/3]  L:5 "));
    // Metric units: two decimals, zeros cut.
    Current(ttLine);
    Opr(I).CurrTypeTool = ttLine;
    // The unit is set both in the image header and as the global default before the pixel sizes
    // are given.
    Buff.ImgArr[size_t(I)].DataHdrImg.UnitX = 3;
    Buff.ImgArr[size_t(I)].DataHdrImg.UnitY = 3;
    DefMetricUnit = 3;
    ImgSetPixelSizeX(&Buff, I, 0.5);
    ImgSetPixelSizeY(&Buff, I, 0.5);
    const tInfoTool M = Info(L);
    EXPECT_TRUE(M.ToolCoordInf.startsWith("Line[1/2]  L:")) << M.ToolCoordInf.toStdString();
    // The length in the text has to be the measured value itself, formatted with two decimals.
    EXPECT_TRUE(M.ToolCoordInf.contains(StrFloatToText(M.ToolLength, 7, 2, true)));
}

TEST_F(ToolInfo, CursorShowsGreyOrColourValues)
{
    const int32_t C = Make(ttCursor, {{4, 3}});
    {
        // The block ends the write session before the readout reads the pixel.
        TArrSession S;
        ASSERT_TRUE(S.Open(Buff.ImgArr[size_t(I)].hImgZ, ArrSessionWrite));
        ASSERT_TRUE(ArrPutWordXY(Buff.ImgArr[size_t(I)].hImgZ, 4, 3, 1234));
    }
    tInfoTool R = Info(C);
    EXPECT_EQ(R.ToolCoordInf, "Cursor(X:4 Y:3) I:1234");
    EXPECT_EQ(R.ToolZ, 1234);
    EXPECT_EQ(R.ToolMetricX1, 4);

    // The same cursor now reads a colour image. The 10 x 10 array replaces the 16-bit one under
    // the same image record and still contains the pixel (4, 3).
    tImg &Img = Buff.ImgArr[size_t(I)];
    ArrFree(Img.hImgZ);
    ASSERT_TRUE(ArrCreate(Img.hImgZ, 10, 10, 1, itRGB24));
    Img.DataHdrImg.IndexPalette = ImgPaletteRGB;
    {
        TArrSession S;
        ASSERT_TRUE(S.Open(Img.hImgZ, ArrSessionWrite));
        ASSERT_TRUE(ArrPutRGB24XY(Img.hImgZ, 4, 3, TRGB24{100, 50, 200}));
    }
    R = Info(C);
    const TRGBF32 V = ImgGetPixelRGB(&Buff, I, 4, 3);
    // The grey value is the weighted sum of the channels. They are read back from the image rather
    // than taken from the bytes written above, so the test does not depend on how a pixel is
    // converted.
    const QString Z = StrFloatToText(0.3 * V.r + 0.59 * V.g + 0.11 * V.b, 7, 0, true);
    EXPECT_EQ(R.ToolCoordInf, "Cursor(X:4 Y:3) Z:" + Z + " R:" + StrFloatToText(V.r, 7, 0, true) +
                                  " G:" + StrFloatToText(V.g, 7, 0, true) + " B:" + StrFloatToText(V.b, 7, 0, true));
}

TEST_F(ToolInfo, TextsOfTheAreaTools)
{
    Current(ttStripe);
    // A stripe keeps its two Y values in a single point: 10 in X and 30 in Y. It spans the image
    // width, so the area is 20 * 100 = 2000.
    const int32_t S = Make(ttStripe, {{10, 30}});
    tInfoTool R = Info(S);
    EXPECT_EQ(R.ToolCoordInf, "Stripe (Y1:10 Y2:30 T:20)");
    EXPECT_EQ(R.ToolArea, 2000);

    const int32_t D = Make(ttDblCircle, {{50, 30}, {0, 0}, {0, 0}}, -1);
    Tool(I, D).Params = {5, 10, 0, 0};
    EXPECT_EQ(Text(D), "Dbl.Circle (R1:5 R2:10)");
    // Sub-type 1 is an arc and has an angle; the full rings of sub-type -1 above show the radii
    // alone.
    const int32_t D1 = Make(ttDblCircle, {{50, 30}, {60, 30}, {50, 20}}, 1);
    Tool(I, D1).Params = {5, 10, 0, 0};
    EXPECT_EQ(Text(D1), "Dbl.Circle (R1:5 R2:10) (Angle: " + AngleOf(D1) + "<deg>)");

    // The area keeps MetricDigits decimals while lengths in pixels have none.
    const int32_t C = Make(ttCircle, {{50, 30}});
    Tool(I, C).Params = {3, 0, 0, 0};
    // The area is pi * 3 * 3 = 28.27.
    EXPECT_EQ(Text(C), "Circle (Xc:50 Yc:30) R:3 A:28.27");

    const int32_t B = Make(ttBlob, {{1, 1}, {2, 2}});
    Tool(I, B).Params = {7, 0, 0, 0};
    EXPECT_EQ(Text(B), "Blob (X:0 Y:0) R:7"); // no Cursor: the cursor position is (0, 0)
}

TEST_F(ToolInfo, RectangleSizesAreLengthsNotCoordinates)
{
    // The origin shifts coordinates, never a width or height.
    TDataHdrImg &H = Buff.ImgArr[size_t(I)].DataHdrImg;
    H.OriginDX = 5;
    H.OriginDY = 7;
    Current(ttRectangle);
    const int32_t R = Make(ttRectangle, {{10, 10}, {30, 20}});
    // The size is given in Params as well and agrees with the corners: 30 - 10 and 20 - 10.
    Tool(I, R).Params = {20, 10, 0, 0};
    const tInfoTool Inf = Info(R);
    EXPECT_EQ(Inf.ToolLength, 20);
    EXPECT_EQ(Inf.ToolThickness, 10);
    EXPECT_EQ(Inf.ToolArea, 200);
    EXPECT_EQ(Inf.ToolPerimeter, 60);
    // The corner at 10 is shown as 10 - 5 from the origin, while the width stays 20.
    EXPECT_TRUE(Inf.ToolCoordInf.startsWith("Rect (X:5 ")) << Inf.ToolCoordInf.toStdString();
    EXPECT_TRUE(Inf.ToolCoordInf.contains(" W:20 H:10 Angle:")) << Inf.ToolCoordInf.toStdString();
}

TEST_F(ToolInfo, PolygonBeingBuiltAndItsSegments)
{
    Current(ttPolygon);
    // The sides measure 5, 5 and 8, and the closing one from (6, 0) to (0, 0) measures 6.
    const int32_t P = Make(ttPolygon, {{0, 0}, {3, 4}, {6, 8}, {6, 0}});
    Tool(I, P).SubType = 1; // broken: drawn point by point
    Tool(I, P).iActPoint = 1;
    // Being built: no closing side, the active point is the last.
    ImgSetToolMode(&Buff, I, tmCreating, ttPolygon, 1);
    tInfoTool R = Info(P);
    // ToolX1 is the number of the active point counted from 1, and ToolX2 is the number of points.
    // During building the fourth point is reported, although iActPoint is 1 and the text still
    // prints the coordinates of that point, (3, 4).
    EXPECT_EQ(R.ToolX1, 4);
    EXPECT_EQ(R.ToolX2, 4);
    EXPECT_EQ(R.ToolLength, 5 + 5 + 8);
    EXPECT_EQ(R.ToolSegm1Len, 8);
    EXPECT_EQ(R.ToolCoordInf, "Polygon (X:3 Y:4) Pnts:4 Prev. Segm:8 Next Segm:0");
    // Finished: the closing side counts; the segments beside the active point.
    ImgSetToolMode(&Buff, I, tmNone, ttPolygon, 1);
    R = Info(P);
    EXPECT_EQ(R.ToolLength, 5 + 5 + 8 + 6);
    // Index 1 is reported as point 2, with the sides of 5 before and after it.
    EXPECT_EQ(R.ToolX1, 2);
    EXPECT_EQ(R.ToolSegm1Len, 5);
    EXPECT_EQ(R.ToolSegm2Len, 5);
    // An active point beyond the points reads no point past them.
    Tool(I, P).iActPoint = 40;
    R = Info(P);
    EXPECT_EQ(R.ToolCoordInf, "Polygon (X:0 Y:0) Pnts:4 Prev. Segm:0 Next Segm:0");
    // The show mode for an edge reads two points, so it needs the same guard against an index past
    // the list.
    Tool(I, P).nShowMode = 1;
    R = Info(P);
    EXPECT_EQ(R.ToolMetricX1, 0);
    EXPECT_EQ(R.ToolSegm1Len, 0);
}

TEST_F(ToolInfo, SummaryOfTheCurrentTypeWithoutATool)
{
    Current(ttLine);
    // A tool index of -1 asks for a summary of the current type instead of a tool.
    EXPECT_EQ(Text(-1), "Line(0/0)");
    const int32_t A = Make(ttLine, {{0, 0}, {1, 1}, {0, 0}});
    Make(ttLine, {{0, 0}, {1, 1}, {0, 0}});
    Tool(I, A).Active = 0;
    // Making one of the two lines inactive lowers neither number.
    EXPECT_EQ(Text(-1), "Line(2/2)");
    Current(ttRectangle);
    EXPECT_EQ(Text(-1), "Rect(0/0)");
    Current(ttDblCircle);
    // The summary has its own spelling of the name, with a small c, unlike the text of a single
    // double circle.
    EXPECT_EQ(Text(-1), "Dbl.circle(0/0)");
    Current(ttMetric);
    // The Metric type has no summary, and an index past the list, as below, is treated like no
    // tool at all.
    EXPECT_EQ(Text(-1), "");
    Current(ttCursor);
    EXPECT_EQ(Text(99), "Cursor");
}

// A line's label takes its length without the readout: it must be the
// readout's length in pixels, in a unit, and from the centre of a centred
// image, and 0 where the readout is cleared.
TEST_F(ToolInfo, LineLengthAloneIsTheReadoutsLength)
{
    Current(ttLine);
    const int32_t L = Make(ttLine, {{10, 20}, {13, 24}, {0, 0}});
    // Runs almost corner to corner of the 100 x 60 image, on both sides of its centre, so that
    // measuring from the centre makes a difference to its length.
    const int32_t Far = Make(ttLine, {{95, 2}, {1, 57}, {0, 0}});
    EXPECT_EQ(ImgToolGetLength(&Buff, I, L), 5);
    tImg &Img = Buff.ImgArr[size_t(I)];
    // The stages build on each other: plain pixels, then a unit with pixels that are not square,
    // then also an image marked as centred with a shifted centre.
    for (const int32_t Stage : {0, 1, 2}) {
        SCOPED_TRACE(Stage);
        if (Stage == 1) {
            Img.DataHdrImg.UnitX = Img.DataHdrImg.UnitY = 3;
            DefMetricUnit = 3;
            ImgSetPixelSizeX(&Buff, I, 0.5);
            ImgSetPixelSizeY(&Buff, I, 0.25);
        }
        if (Stage == 2) {
            Img.FileHdrImg.Flags |= fhiFFTCentred;
            Img.DataHdrImg.nCenterDX = 7;
        }
        for (const int32_t T : {L, Far})
            EXPECT_DOUBLE_EQ(ImgToolGetLength(&Buff, I, T), Info(T).ToolLength) << T;
    }
    // Guards the comparison above: if the centred length were equal to the plain distance, the
    // last stage would prove nothing.
    EXPECT_NE(ImgToolGetLength(&Buff, I, Far), ImgMetricDistance(&Buff, I, {95, 2}, {1, 57}, 3, 3))
        << "measured from the centre";
    // A line's length comes from its points, yet one bad parameter clears its readout, so the
    // short way has to give 0 as well.
    Tool(I, L).Params[1] = std::nan("");
    EXPECT_EQ(ImgToolGetLength(&Buff, I, L), 0);
    EXPECT_EQ(ImgToolGetLength(&Buff, I, 99), 0);
    EXPECT_EQ(ImgToolGetLength(&Buff, 7, 0), 0);
}

// Pixels 0.5 nm wide and 0.25 nm high (sizes are kept in mm): 6 pixels
// across and 16 down are 3 nm and 4 nm, so the line is 5 nm long.
TEST_F(ToolInfo, LineLengthInNmOnPixelsThatAreNotSquare)
{
    Current(ttLine);
    const int32_t L = Make(ttLine, {{10, 20}, {16, 36}, {0, 0}});
    tImg &Img = Buff.ImgArr[size_t(I)];
    Img.DataHdrImg.UnitX = Img.DataHdrImg.UnitY = 3;
    DefMetricUnit = 3;
    // One nanometre is 1e-6 mm, so 0.5 nm is passed as 0.5e-6.
    ImgSetPixelSizeX(&Buff, I, 0.5e-6);
    ImgSetPixelSizeY(&Buff, I, 0.25e-6);
    const tInfoTool R = Info(L);
    EXPECT_NEAR(R.ToolLength, 5.0, 1e-6);
    EXPECT_NEAR(ImgToolGetLength(&Buff, I, L), 5.0, 1e-6);
    EXPECT_TRUE(R.ToolCoordInf.startsWith("Line  L:5 Angle:")) << R.ToolCoordInf.toStdString();
}

TEST_F(ToolInfo, ParamsNoPixelCountCanHoldLeaveTheReadoutCleared)
{
    Current(ttCircle);
    const int32_t C = Make(ttCircle, {{10, 10}});
    // 3e9 is finite but larger than the 2147483647 a 32-bit pixel count can hold, so a test for
    // NaN and infinity alone would let it through.
    for (double Bad : {std::nan(""), std::numeric_limits<double>::infinity(), 3e9, -1e300}) {
        Tool(I, C).Params = {Bad, 0, 0, 0};
        const tInfoTool R = Info(C, true);
        EXPECT_TRUE(R.ToolCoordInf.isEmpty()) << Bad;
        EXPECT_EQ(R.ToolX1, 0) << Bad;
        EXPECT_EQ(R.ToolArea, 0) << Bad;
    }
    // An invalid image leaves the readout cleared instead of reading past the list.
    tInfoTool R;
    // Set beforehand to show that the call clears old values. It still returns true for an image
    // that does not exist.
    R.ToolLength = 3;
    EXPECT_TRUE(ImgToolGetInfo(&Buff, 7, 0, false, R));
    EXPECT_EQ(R.ToolLength, 0);
    EXPECT_TRUE(R.ToolCoordInf.isEmpty());
}

TEST_F(ToolInfo, TypesWithoutATextAndTheGrids)
{
    Current(ttMarker);
    const int32_t M = Make(ttMarker, {{8, 9}, {0, 0}, {0, 0}});
    EXPECT_EQ(Text(M), "Marker (X:8 Y:9)");
    // An image may have no Metric tool, so its empty text is checked just where one is found.
    const int32_t Mt = ImgToolFindMetric(&Buff, I);
    if (Mt >= 0) {
        EXPECT_TRUE(Text(Mt).isEmpty());
    }
    const int32_t G = Make(ttGrid, {{10, 10}, {2, 3}, {0, 0}});
    Tool(I, G).Params = {10, 5, M_PI / 2, 0};
    const tInfoTool R = Info(G);
    // The counts are per side of the origin: 2 * 2 cells of 10 give 40 across and 2 * 3 cells of 5
    // give 30, an area of 1200.
    EXPECT_EQ(R.ToolArea, (2 * 2 * 10.0) * (2 * 3 * 5.0));
    EXPECT_EQ(R.ToolCoordInf, "Grid (X0:10 Y0:10) (Grid Angle:90<deg>  Tool Angle: 0<deg>) (dX: 10 dY: 5)");
}

TEST_F(ToolInfo, MagnifierReadoutOfACursorAndOfOtherTools)
{
    Current(ttLine);
    int32_t Third = -1;
    for (int K = 0; K < 4; ++K) {
        const int32_t T = Make(ttLine, {{0, 0}, {1, 1}, {0, 0}});
        // The tool made at K = 2 is the third of four lines, which is what the name must say.
        if (K == 2)
            Third = T;
    }
    TToolReadoutTexts R;
    // The same record is filled again for the next tool, so a Z left by a cursor must not survive
    // for a line, which has none.
    R.Z = "old";
    ImgToolReadout(&Buff, I, Third, R);
    EXPECT_EQ(R.Name, "Line(3/4)");
    EXPECT_EQ(R.Unit, "pixels");
    EXPECT_TRUE(R.Z.isEmpty());

    tImg &Img = Buff.ImgArr[size_t(I)];
    ArrFree(Img.hImgZ);
    ASSERT_TRUE(ArrCreate(Img.hImgZ, 10, 10, 1, itFloat32));
    // The position rounds to pixel (4, 4), the one written below, and X and Y are shown rounded
    // too.
    const int32_t C = Make(ttCursor, {{4.4, 3.6}});
    // Values are shown with two decimals at most and without trailing zeros, so 0.001 becomes 0.
    for (const auto &[Value, Want] : std::vector<std::pair<float, QString>>{
             {1234.5f, "z:1234.5"}, {0.001f, "z:0"}, {3.0f, "z:3"}, {12.5f, "z:12.5"}}) {
        {
            TArrSession S;
            ASSERT_TRUE(S.Open(Img.hImgZ, ArrSessionWrite));
            ASSERT_TRUE(ArrPutSingleXY(Img.hImgZ, 4, 4, Value));
        }
        ImgToolReadout(&Buff, I, C, R);
        EXPECT_EQ(R.Z, Want);
        EXPECT_EQ(R.X, "x:4");
        EXPECT_EQ(R.Y, "y:4");
        EXPECT_EQ(R.Name, "Cursor");
    }
    // Nothing for an invalid image or tool.
    R.Name = "kept";
    // Unlike ImgToolGetInfo, which clears its result, this call leaves the texts untouched when
    // image or tool is invalid.
    ImgToolReadout(&Buff, I, -1, R);
    ImgToolReadout(&Buff, 9, C, R);
    EXPECT_EQ(R.Name, "kept");
}

} // namespace
