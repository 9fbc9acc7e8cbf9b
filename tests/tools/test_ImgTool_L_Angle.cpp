/*
 * Checks the angle reported by ImgToolGetAngle and the opening computed by
 * ImgToolGetDblCircleAngle. A table of tools passes through one image, and each row is asked for
 * in both angle units against one expected value in radians. The double-circle function is then
 * called directly, to show that the unit setting does not touch its result and that a false return
 * still leaves a full turn in the angle.
 */
#include "tools/ImgTool_L.h"

#include "ToolFixture.h"

#include <limits>
#include <numbers>

namespace {

using ToolAngle = ToolFixture;

constexpr double AnglePi = std::numbers::pi;

struct TAngleCase {
    const char *Name;
    int32_t Type, Sub;
    std::vector<TDoublePoint> Pts;
    double Rot;
    bool Ok;
    double Radians;
};

TEST_F(ToolAngle, AnglesPerTypeInRadiansAndDegrees)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Y grows downwards, so the line to (10, -10) rises to pi/4 and the one to (10, 10) gives 7
    // pi/4 instead of a negative angle. The arc's arms lie at 7 pi/4 and 5 pi/4, which leaves 3
    // pi/2 going counter-clockwise from the first to the second.
    const std::vector<TAngleCase> Cases = {
        {"line upwards", ttLine, 0, {{0, 0}, {10, -10}, {10, -10}}, 0, true, AnglePi / 4},
        {"line downwards", ttLine, 0, {{0, 0}, {10, 10}, {10, 10}}, 0, true, 7 * AnglePi / 4},
        {"ellipse axis", ttEllipse, 0, {{5, 5}, {5, 0}, {5, 0}}, 0, true, AnglePi / 2},
        {"sector", ttSector, 0, {{100, 100}, {150, 100}, {100, 50}}, 0, true, AnglePi / 2},
        {"sector, arms together", ttSector, 0, {{100, 100}, {150, 100}, {130, 100}}, 0, true, 2 * AnglePi},
        {"rectangle", ttRectangle, 0, {{1, 1}, {9, 9}, {0, 0}, {0, 0}}, 0.5, true, 0.5},
        {"grid", ttGrid, 0, {{50, 50}, {2, 2}, {0, 0}}, -0.25, true, -0.25},
        {"arc", ttDblCircle, 1, {{100, 100}, {135, 135}, {65, 135}}, 0, true, 3 * AnglePi / 2},
        {"two circles", ttDblCircle, -1, {{100, 100}, {135, 135}, {65, 135}}, 0, true, 2 * AnglePi},
        {"marker", ttMarker, 0, {{1, 1}, {0, 0}, {0, 0}}, 0, false, 0},
        {"line off every pixel", ttLine, 0, {{NaN, 0}, {10, 10}, {10, 10}}, 0, false, 0},
        {"sector short of points", ttSector, 0, {{1, 1}}, 0, false, 0},
    };
    const int32_t I = AddImage(200, 200);
    for (const TAngleCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        List(I).clear();
        const int32_t T = Create(I, C.Type);
        ASSERT_GE(T, 0);
        Tool(I, T).DblCoord = C.Pts;
        Tool(I, T).SubType = C.Sub;
        Tool(I, T).RotAngle = C.Rot;
        for (int32_t Unit : {1, 0}) {
            Opr(I).AngleUnit = Unit;
            // No row expects -7, so a failed call has to overwrite it with 0.
            double A = -7;
            EXPECT_EQ(ImgToolGetAngle(&Buff, I, T, A), C.Ok);
            // The factor is 180 / pi, so pi/4 is compared as 45 degrees.
            EXPECT_NEAR(A, Unit == 0 ? C.Radians * 57.29577951308232 : C.Radians, 1e-9) << Unit;
        }
    }
    double A = -7;
    EXPECT_FALSE(ImgToolGetAngle(&Buff, I, 99, A));
    EXPECT_EQ(A, 0);
}

TEST_F(ToolAngle, DoubleCircleOpeningStaysInRadians)
{
    const int32_t I = AddImage(200, 200);
    Opr(I).AngleUnit = 0;
    const int32_t T = Create(I, ttDblCircle);
    // The shorter arm is projected onto the longer radius first.
    Tool(I, T).DblCoord = {{100, 100}, {110, 100}, {100, 160}};
    Tool(I, T).SubType = 1;
    double A = 0;
    ASSERT_TRUE(ImgToolGetDblCircleAngle(&Buff, I, T, A));
    EXPECT_NEAR(A, AnglePi / 2 + AnglePi, 1e-12); // from 0 back to pi/2 the long way round
    Tool(I, T).SubType = -1;
    // With SubType -1 the result is false although A becomes the full turn; ImgToolGetAngle
    // returns true for such a tool.
    EXPECT_FALSE(ImgToolGetDblCircleAngle(&Buff, I, T, A));
    EXPECT_DOUBLE_EQ(A, 2 * AnglePi);
    EXPECT_FALSE(ImgToolGetDblCircleAngle(&Buff, I, 42, A));
    EXPECT_DOUBLE_EQ(A, 2 * AnglePi);
}

} // namespace
