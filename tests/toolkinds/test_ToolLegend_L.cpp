// The legend: its line for every bit of its mask, its place kept in the
// image, its drag on every image of the buffer.
#include "TextKindFixture.h"

#include "core/Sensor_H.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "toolkinds/ToolLegend_L.h"

using namespace testutil;

namespace {

TEST_F(TextKinds, EveryBitOfTheMaskGivesItsLine)
{
    TDataHdrImg &D = B->ImgArr[0].DataHdrImg;
    D.DataExposure = 2500;
    D.MagnName = QStringLiteral("20k");
    D.EMSHightVoltage = 200000;
    D.MicroscopeType = QStringLiteral("Scope");
    D.EMSEnergy = 12.5f;
    D.EMSSpcMagn = 1.5f;
    D.NumBits = 14;
    D.nDriftShiftX = 3;
    D.nDriftShiftY = -4;
    D.HorzGrpImg = 2;
    D.VertGrpImg = 4;
    D.CameraType = "Cam\xE9";
    D.Firmware = "1.2";
    D.SoftwareName = "Soft";
    D.AuthorCreator = "Me";
    D.LongComment = QStringLiteral("one\r\ntwo");
    ImgSetPixelSizeX(B, 0, 0.5);  // mm a pixel
    ImgSetPixelSizeY(B, 0, 0.125); // binning 2 x 4 counts too
    DefMetricUnit = 1;
    tSensorHdr Sensor;
    Sensor.ExposureUnit = 1;
    TKeep<pSensorHdr> KeepSensor{ActSensorHdr, &Sensor};
    const QString Name = ImgGetName(B, 0);
    const struct {
        int32_t Bit;
        QString Line;
    } Cases[] = {
        {0, Name},
        {1, QStringLiteral("Exposure 2 ms")}, // 2.5 to even
        {2, QStringLiteral("400 x 150 mm")},  // each side by its own calibration
        {3, QStringLiteral("Magnification 20k")},
        {4, QStringLiteral("High voltage 200 kV")},
        {5, QStringLiteral("Microscope Scope")},
        {6, QStringLiteral("Energy loss 12.5 eV")},
        {7, QStringLiteral("Spc magn 1.50")},
        {8, QStringLiteral("Sensor bits 14")},
        {9, QStringLiteral("Shift 3 : -4")},
        {10, QString()},
        {11, QStringLiteral("Binning 2 x 4")},
        {12, QStringLiteral("Cam\u00E9")},
        {13, QStringLiteral("Firmware 1.2")},
        {14, QStringLiteral("Software Soft")},
        {15, QStringLiteral("Author Me")},
        {16, QStringLiteral("one\r\ntwo")},
        {17, QString()},
    };
    for (const auto &C : Cases) {
        const QString T = ToolLegendText(B, 0, 1 << C.Bit);
        if (C.Bit == 12)
            EXPECT_TRUE(T.endsWith(C.Line)) << T.toStdString();
        else
            EXPECT_EQ(T, C.Line) << C.Bit;
    }
    EXPECT_EQ(ToolLegendText(B, 0, 1 | 8), Name + QStringLiteral("\r\nMagnification 20k"));
    D.DataExposure = 1500;
    EXPECT_EQ(ToolLegendText(B, 0, 2), QStringLiteral("Exposure 2 ms"));
    // A unit outside the table names none rather than failing every repaint.
    Sensor.ExposureUnit = 7;
    EXPECT_EQ(ToolLegendText(B, 0, 2), QStringLiteral("Exposure 2 "));
    D.LongComment.clear();
    EXPECT_EQ(ToolLegendText(B, 0, 1 << 16), QString());
}

TEST_F(TextKinds, TheLegendIsDrawnWhereItStaysInTheImageAndDraggedOnEveryImage)
{
    B->ImgLegendPrmsMask = 0; // the name, the size and the magnification
    B->ImgLegendFontSize = 12;
    B->ImgLegendFontColor = clWhite;
    B->ImgLegendBkgColor = clNone;
    const int32_t T = Tool(ttLegend), Other = Tool(ttLegend, 1);
    TToolImg &R = *ImgToolGet(B, 0, T);
    R.DblCoord = {{10, 20}, {11, 21}};
    const bool Fill = BufPxlTranslucentFill;
    Draw(T);
    EXPECT_EQ(R.FlagsTool, 13);
    EXPECT_EQ(BufPxlTranslucentFill, Fill);
    const TPoint P1 = ToolGetPoint(R, 1);
    EXPECT_GT(P1.X, 30);
    EXPECT_GT(P1.Y, 40);
    EXPECT_EQ(Hit(T, 10, 20), 9);
    EXPECT_EQ(Hit(T, P1.X, P1.Y), 9);
    EXPECT_EQ(Hit(T, P1.X + 1, P1.Y), -1);
    int32_t Lit = 0;
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x)
            if (Img.pixel(x, y) != qRgb(0, 0, 0)) {
                ++Lit;
                EXPECT_TRUE(x >= 10 && x <= P1.X && y >= 20 && y <= P1.Y) << x << "," << y;
            }
    EXPECT_GT(Lit, 20);

    // Zoom 2 halves its extent in image pixels.
    const int32_t W1 = P1.X - 10;
    Draw(T, 2);
    EXPECT_NEAR(ToolGetPoint(R, 1).X - 10, W1 / 2, 1);
    Draw(T);

    // Dragged past the right edge, it ends on the last column at the next drawing.
    Mouse(T, 9, 1, {12, 22});
    Mouse(T, 9, 2, {12 + 400 - P1.X + 5 - 1 + 1, 22 - 100});
    EXPECT_EQ(ImgToolGet(B, 1, Other)->DblCoord[0].X, R.DblCoord[0].X) << "on every image";
    EXPECT_EQ(B->ImgLegendPosition, ToolGetPoint(R, 0));
    Draw(T);
    EXPECT_EQ(ToolGetPoint(R, 1).X, 399);
    EXPECT_EQ(ToolGetPoint(R, 0).Y, 0);

    // No line: nothing drawn, the extent kept.
    B->ImgLegendPrmsMask = 1024;
    const TDoublePoint Kept = R.DblCoord[1];
    Img.fill(Qt::black);
    Draw(T);
    EXPECT_EQ(R.DblCoord[1].X, Kept.X);
    EXPECT_EQ(Img.pixel(R.DblCoord[0].X + 2, 5), qRgb(0, 0, 0));
}

} // namespace
