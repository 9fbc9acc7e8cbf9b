/*
 * Checks how tools are bounded, brought back into their image and placed. Two rules are run side
 * by side: keeping inside mostly moves a tool that has left the image altogether, while the reset
 * after an open also moves one that is partly out. Most tests write points and parameters by hand,
 * run a rule and compare the record with positions computed from the image size. Other tests cover
 * damaged values, the spiral that spreads new tools, bounding rectangles per type, and the events
 * and history entries that moving a tool leaves behind.
 */
#include "tools/ImgTool_L.h"

#include "ToolFixture.h"
#include "core/Array_L.h"
#include "toolkinds/ImgToolMode_L.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using ToolInside = ToolFixture;

// A tool of Type on image I whose points (and parameters) are then set by hand.
TToolImg &Put(ToolFixture &F, int32_t I, int32_t Type, std::vector<TDoublePoint> Pts,
              std::array<double, 4> Params = {0, 0, 0, 0})
{
    // The reference goes back to the caller, who can watch the stored record change under a rule.
    TToolImg &T = F.Tool(I, F.Create(I, Type));
    T.DblCoord = std::move(Pts);
    T.Params = Params;
    return T;
}

// Applies the milder rule to every type and tool of the image. The call's own result just says
// that it ran; whether a tool was moved comes back through Changed.
bool Keep(ToolFixture &F, int32_t I)
{
    bool Changed = false;
    EXPECT_TRUE(ImgToolKeepInside(&F.Buff, I, -1, -1, Changed));
    return Changed;
}

// The stricter counterpart of Keep, with the same split between the call's success and the change
// it reports.
bool Reset(ToolFixture &F, int32_t I)
{
    bool Changed = false;
    EXPECT_TRUE(ImgToolResetOutside(&F.Buff, I, -1, -1, Changed));
    return Changed;
}

TEST_F(ToolInside, LineOutsideIsSpannedAcrossTheImageCentre)
{
    const int32_t I = AddImage(400, 300);
    for (bool UseReset : {false, true}) {
        SCOPED_TRACE(UseReset);
        // Both ends are outside, so both rules act alike: the line is laid from a quarter to three
        // quarters of the 400 x 300 image.
        TToolImg &L = Put(*this, I, ttLine, {{-50, -50}, {-10, -90}, {0, 0}});
        // The cached label belongs to the old length. It has to be emptied when the line moves, or
        // the old text would still be drawn.
        L.TxtLegLen = QStringLiteral("cached");
        EXPECT_TRUE(UseReset ? Reset(*this, I) : Keep(*this, I));
        EXPECT_EQ(L.DblCoord[0], TDoublePoint(100, 75));
        EXPECT_EQ(L.DblCoord[1], TDoublePoint(300, 225));
        // The new line is 200 across and 150 down, so its length is 250.
        EXPECT_DOUBLE_EQ(L.Params[3], 250);
        EXPECT_EQ(L.OldPoint2, TDoublePoint(300, 225));
        EXPECT_TRUE(L.TxtLegLen.isEmpty());
        // Leaves no line behind, so the next pass has a single tool to change.
        List(I).clear();
    }
    // One end inside: only the reset rule touches it.
    TToolImg &L = Put(*this, I, ttLine, {{10, 10}, {-10, 500}, {0, 0}});
    EXPECT_FALSE(Keep(*this, I));
    EXPECT_EQ(L.DblCoord[0], TDoublePoint(10, 10));
    // For the reset one end outside is enough, and the whole line is laid anew, including the end
    // that was inside.
    EXPECT_TRUE(Reset(*this, I));
    EXPECT_EQ(L.DblCoord[0], TDoublePoint(100, 75));
}

TEST_F(ToolInside, RulesPerTypeOnAFourHundredSquareImage)
{
    // Image 400 x 400, centre (200, 200).
    struct TCase {
        const char *Name;
        int32_t Type;
        std::vector<TDoublePoint> Pts;
        std::array<double, 4> Params;
        bool KeepChanges, ResetChanges;
        TDoublePoint KeepP0, ResetP0;
    };
    // The pairs show where the rules differ. A stripe from 300 to 600 still overlaps the 400 rows,
    // and a circle at -20 with radius 30 reaches X = 10, so Keep leaves both. The Metric is not
    // centred but held to a range: 150000 becomes 100000 and -5 becomes 0.
    const std::vector<TCase> Cases = {
        {"stripe wholly below", ttStripe, {{500, 600}}, {}, true, true, {100, 200}, {100, 200}},
        {"stripe half below", ttStripe, {{300, 600}}, {}, false, true, {300, 600}, {100, 200}},
        {"circle touching", ttCircle, {{-20, 50}, {-20, 50}}, {30}, false, true, {-20, 50}, {200, 200}},
        {"metric far off", ttMetric, {{150000, -5}, {2, 20}, {5, 0}, {3, 0}, {2, 3}}, {}, true, true,
         {100000, 0}, {100000, 0}},
        {"polygon partly out", ttPolygon, {{10, 10}, {500, 10}, {10, 30}}, {}, false, true,
         {10, 10}, {200, 200}},
        {"cursor out", ttCursor, {{-1, 5}}, {}, true, true, {200, 200}, {200, 200}},
    };
    const int32_t I = AddImage(400, 400);
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        for (bool UseReset : {false, true}) {
            // Both rules have to start from the same untouched tool, not from what the other one
            // made of it.
            List(I).clear();
            TToolImg &T = Put(*this, I, C.Type, C.Pts, C.Params);
            EXPECT_EQ(UseReset ? Reset(*this, I) : Keep(*this, I),
                      UseReset ? C.ResetChanges : C.KeepChanges);
            EXPECT_EQ(T.DblCoord[0], UseReset ? C.ResetP0 : C.KeepP0);
        }
    }
}

TEST_F(ToolInside, RectangleWhollyOutsideIsRecentredKeepingItsSize)
{
    const int32_t I = AddImage(400, 300);
    TToolImg &R = Put(*this, I, ttRectangle, {{500, 500}, {550, 540}, {0, 0}, {0, 0}});
    EXPECT_TRUE(Keep(*this, I));
    // The size is 50 x 40 and the image centre (200, 150), so the corner goes to (200 - 25, 150 -
    // 20).
    EXPECT_EQ(R.DblCoord[0], TDoublePoint(175, 130));
    EXPECT_EQ(R.DblCoord[1], TDoublePoint(225, 170));
}

TEST_F(ToolInside, GridLimitsCellSizeAndAngles)
{
    const int32_t I = AddImage(400, 400);
    TToolImg &G = Put(*this, I, ttGrid, {{50, 50}, {2, 2}, {0, 0}},
                      {900, 10, 5 * std::numbers::pi / 180, 0});
    // The turn is 10 radians, more than a full circle, and is held to 2 * pi. The axis angle is
    // raised from 5 to 10 degrees.
    G.RotAngle = 10;
    EXPECT_FALSE(Keep(*this, I)); // the limits alone do not count as a change
    EXPECT_EQ(G.Params[0], 25);
    EXPECT_NEAR(G.Params[2], 10 * std::numbers::pi / 180, 1e-12);
    EXPECT_NEAR(G.RotAngle, 2 * std::numbers::pi, 1e-12);
    // Keep has already limited these values, so they are put out of range again, the angle now at
    // the upper end, where the limit is 170 degrees.
    G.Params[0] = 900;
    G.Params[2] = 175 * std::numbers::pi / 180;
    EXPECT_TRUE(Reset(*this, I)); // here they do
    EXPECT_NEAR(G.Params[2], 170 * std::numbers::pi / 180, 1e-12);
}

TEST_F(ToolInside, OnlyTheNamedToolOrTypeIsTouchedAndBrokenRecordsAreSkipped)
{
    const int32_t I = AddImage(100, 100);
    TToolImg &A = Put(*this, I, ttMarker, {{-5, -5}, {18, 0}, {0, 0}});
    TToolImg &C = Put(*this, I, ttCursor, {{-5, -5}});
    // A line with one point is too short for its rule.
    TToolImg &Broken = Put(*this, I, ttLine, {{-5, -5}});
    bool Changed = false;
    // Selects by type: the marker is just as far outside but must stay there.
    ImgToolKeepInside(&Buff, I, ttCursor, -1, Changed);
    EXPECT_TRUE(Changed);
    EXPECT_EQ(A.DblCoord[0], TDoublePoint(-5, -5));
    EXPECT_EQ(C.DblCoord[0], TDoublePoint(50, 50));
    // Selects by index instead: tool 0 is the marker.
    ImgToolResetOutside(&Buff, I, -1, 0, Changed);
    EXPECT_EQ(A.DblCoord[0], TDoublePoint(50, 50));
    ImgToolResetOutside(&Buff, I, -1, -1, Changed);
    // The short record is passed over and not filled up with points.
    EXPECT_EQ(Broken.DblCoord.size(), 1u);
}

// A tools file gives a Rectangle its two corners and a Circle its centre
// alone: that is all their rules read.
TEST_F(ToolInside, ToolsAsTheFileGivesThemAreBoundedAndKeptInside)
{
    const int32_t I = AddImage(400, 300);
    TToolImg &R = Put(*this, I, ttRectangle, {{500, 500}, {550, 540}});
    TToolImg &C = Put(*this, I, ttCircle, {{-90, -90}}, {10});
    TRect B;
    // Tools 0 and 1 are the rectangle and the circle, in the order they were added. The circle's
    // bounds are -90 - 10 to -90 + 10.
    EXPECT_TRUE(ImgToolGetBoundRect(&Buff, I, 0, B));
    EXPECT_EQ(B, (TRect{500, 500, 550, 540}));
    EXPECT_TRUE(ImgToolGetBoundRect(&Buff, I, 1, B));
    EXPECT_EQ(B, (TRect{-100, -100, -80, -80}));
    EXPECT_TRUE(Keep(*this, I));
    EXPECT_EQ(R.DblCoord[0], TDoublePoint(175, 130));
    EXPECT_EQ(C.DblCoord[0], TDoublePoint(200, 150));
}

// A tools file stores doubles: a point that is not a number or lies beyond
// the pixel range counts as outside, and no rule raises over it.
TEST_F(ToolInside, PointsBeyondThePixelRangeCountAsOutside)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const int32_t I = AddImage(400, 300);
    for (int32_t Type : {ttCursor, ttLine, ttRectangle, ttStripe, ttPolygon, ttMarker, ttDblCircle,
                         ttLineStripe, ttCircle, ttSector, ttEllipse, ttGrid, ttColorGrid}) {
        // One value that is not a number, one far too large, and -3e9, which is finite but below
        // the smallest 32-bit integer, -2147483648.
        for (double Bad : {NaN, 1e300, -3e9}) {
            SCOPED_TRACE(testing::Message() << Type << " " << Bad);
            List(I).clear();
            const int32_t T = Create(I, Type);
            ASSERT_GE(T, 0);
            TToolImg &Tl = Tool(I, T);
            // Some types are created with fewer points. Filling up with valid ones makes the bad
            // value below the sole reason for having no bounds.
            if (Tl.DblCoord.size() < 3)
                Tl.DblCoord.resize(3, TDoublePoint{50, 50});
            Tl.DblCoord[0] = {Bad, 20};
            // Types that take their extent from a parameter get a bad value there too.
            Tl.Params[1] = Bad;
            TRect R;
            EXPECT_FALSE(ImgToolGetBoundRect(&Buff, I, T, R));
            EXPECT_TRUE(Reset(*this, I));
            EXPECT_TRUE(std::isfinite(Tl.DblCoord[0].X));
            // Whether there are bounds after the reset is left open, since it may still depend on
            // the parameter; the call just must not throw.
            EXPECT_NO_THROW(ImgToolGetBoundRect(&Buff, I, T, R));
        }
    }
}

TEST_F(ToolInside, CascadedRectanglesAndMarkersSpiralAroundTheCentre)
{
    const int32_t I = AddImage(640, 480);
    // The corners are inclusive: 0 to 639 is 640 pixels.
    const TRect R{0, 0, 639, 479};
    std::vector<int32_t> T;
    for (int k = 0; k < 3; ++k)
        T.push_back(Create(I, ttRectangle));
    for (int32_t t : T)
        ImgToolPlaceInRect(&Buff, I, t, R, true);
    const TToolImg &First = Tool(I, T[0]);
    // The first rectangle takes half the size and sits in the middle: 320 wide from 160 to 479.
    EXPECT_EQ(First.DblCoord[0], TDoublePoint(160, 120));
    EXPECT_EQ(First.DblCoord[1], TDoublePoint(479, 359));
    EXPECT_EQ(First.Params[0], 320);
    const TToolImg &Third = Tool(I, T[2]);
    // The 1 is added because the right and lower corners are inclusive. For the first rectangle
    // this gives (160 + 479 + 1) / 2 = 320, the exact centre.
    const TDoublePoint Mid((Third.DblCoord[0].X + Third.DblCoord[1].X + 1) / 2,
                           (Third.DblCoord[0].Y + Third.DblCoord[1].Y + 1) / 2);
    EXPECT_NEAR(Dist(Mid, {320, 240}), 28.4, 1.0);
    // Without the cascade the third rectangle lands exactly where the first one did.
    ImgToolPlaceInRect(&Buff, I, T[2], R, false);
    EXPECT_EQ(Tool(I, T[2]).DblCoord[0], TDoublePoint(160, 120));

    const int32_t M0 = Create(I, ttMarker), M1 = Create(I, ttMarker);
    // Markers spread out even though the cascade is off, as they would otherwise cover one
    // another.
    ImgToolPlaceInRect(&Buff, I, M0, R, false);
    ImgToolPlaceInRect(&Buff, I, M1, R, false);
    // The distance from the centre grows evenly with the angle, by K = 5.09 pixels per radian. The
    // first marker at 14 degrees is 1.2 pixels out, the second after a full turn 32. The tolerance
    // of 1 allows for rounding.
    const double K = 640 / (20 * std::numbers::pi) / 2;
    EXPECT_NEAR(Dist(Tool(I, M0).DblCoord[0], {320, 240}), K * 14 * std::numbers::pi / 180, 1.0);
    EXPECT_NEAR(Dist(Tool(I, M1).DblCoord[0], {320, 240}), K * 2 * std::numbers::pi, 1.0);
    EXPECT_TRUE(ImgToolPlaceInRect(&Buff, I, 99, R, true)); // nothing to place
}

TEST_F(ToolInside, FftBufferCirclesDoNotCascade)
{
    // The name of the buffer is what turns the cascade off.
    Buff.NameBuff = QStringLiteral("Fft");
    const int32_t I = AddImage(200, 200);
    const int32_t C0 = Create(I, ttCircle);
    Tool(I, C0).DblCoord = {{1, 1}, {1, 1}};
    Opr(I).CurrTypeTool = -1;
    // A second circle only to give C0's neighbour an ordinal of 1.
    Tool(I, C0).Active = 0;
    TToolImg Second = Tool(I, C0);
    List(I).emplace_back(Second);
    // The cascade is asked for and the circle is the second of its type, yet it goes to the exact
    // centre.
    ImgToolPlaceInRect(&Buff, I, 1, TRect{0, 0, 199, 199}, true);
    EXPECT_EQ(Tool(I, 1).DblCoord[0], TDoublePoint(100, 100));
}

// A tool given by type, sub-type, points and parameters, with the rectangle expected for it.
struct TBoundCase {
    const char *Name;
    int32_t Type, Sub;
    std::vector<TDoublePoint> Pts;
    std::array<double, 4> Params;
    TRect Want;
};

TEST_F(ToolInside, BoundingRectanglesPerType)
{
    // The circle spans 5.9 to 14.9 across and comes back as 6 to 14; rounding the edges themselves
    // would give 15. The arc runs over the top from one end to the other, so its lower bound is
    // the Y of its ends, 135, and not 150. A cursor is a single pixel whatever its parameters say.
    const std::vector<TBoundCase> Cases = {
        {"circle", ttCircle, -1, {{10.4, 20.6}, {10.4, 20.6}}, {4.5}, {6, 17, 14, 25}},
        {"stripe", ttStripe, -1, {{30, 80}}, {}, {0, 30, 511, 80}},
        {"line", ttLine, -1, {{20, 5}, {3, 9}, {3, 9}}, {}, {3, 5, 20, 9}},
        // A Line short of its three points is bounded by the points it has.
        {"line of two points", ttLine, -1, {{20, 5}, {3, 9}}, {}, {3, 5, 20, 9}},
        {"line of one point", ttLine, -1, {{7, 8}}, {}, {7, 8, 7, 8}},
        {"sector", ttSector, -1, {{100, 100}, {150, 100}, {100, 50}}, {}, {100, 50, 150, 100}},
        {"arc", ttDblCircle, 1, {{100, 100}, {135, 135}, {65, 135}}, {50, 30}, {50, 50, 150, 135}},
        {"rectangle", ttRectangle, -1, {{10, 10}, {20, 30}, {0, 0}, {0, 0}}, {}, {10, 10, 20, 30}},
        {"cursor", ttCursor, -1, {{100, 100}}, {50}, {100, 100, 100, 100}},
    };
    const int32_t I = AddImage(512, 512);
    for (const TBoundCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Keeps the tool under test at index 0.
        List(I).clear();
        TToolImg &T = Put(*this, I, C.Type, C.Pts, C.Params);
        T.SubType = C.Sub;
        TRect R;
        ASSERT_TRUE(ImgToolGetBoundRect(&Buff, I, 0, R));
        EXPECT_EQ(R, C.Want);
    }
    List(I).clear();
    Put(*this, I, ttPolygon, {{1, 1}, {5, 5}});
    // Starts out filled, so that the refusal is seen to clear it.
    TRect R{1, 1, 1, 1};
    EXPECT_FALSE(ImgToolGetBoundRect(&Buff, I, 0, R)); // two points: no polygon
    EXPECT_EQ(R, (TRect{0, 0, 0, 0}));
    EXPECT_FALSE(ImgToolGetBoundRect(&Buff, I, 7, R));
    List(I).clear();
    Put(*this, I, ttLine, {});
    EXPECT_FALSE(ImgToolGetBoundRect(&Buff, I, 0, R)) << "a Line without points";
}

TEST_F(ToolInside, KeepingAllToolsInsidePlacesThemAndTellsTheWindows)
{
    const int32_t I = AddImage(40, 30);
    Buff.ImgArr[size_t(I)].DataHdrImg.nCenterDX = 4;
    const int32_t C = Create(I, ttCursor);
    Tool(I, C).DblCoord[0] = {-100, -100};
    // Drops the events posted while the image and the tool were set up, as the list below is
    // compared whole.
    ClearEvents();
    ImgToolsKeepInside(&Buff, I, true, true, true);
    // The image rectangle moved by the centre offset: (4, 0)-(43, 29).
    EXPECT_EQ(Tool(I, C).DblCoord[0], TDoublePoint(24, 15));
    // The comparison includes the order: the image event comes before the one for the tools.
    const std::vector<intptr_t> Want = {EvtBufImgDataChanged, EvtBufToolsChanged};
    EXPECT_EQ(PostedIds(), Want);
}

TEST_F(ToolInside, ToolGoesToTheCentreOfMassOrTheImageCentre)
{
    const int32_t I = AddImage(40, 30);
    const int32_t C = Create(I, ttCircle);
    Tool(I, C).DblCoord[0] = {1, 1};
    EXPECT_TRUE(ImgToolToCenter(&Buff, I, C));
    // No pixel has been written yet, so there is no mass to find and the circle goes to the image
    // centre.
    EXPECT_EQ(Tool(I, C).DblCoord[0], TDoublePoint(20, 15));
    // Each move adds one entry to the tools history, so it can be undone; the second move below
    // brings it to two.
    EXPECT_EQ(Opr(I).ToolsHistory.HistoryBuff.size(), 1u);

    const int32_t H = Buff.ImgArr[size_t(I)].hImgZ;
    ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
    static_cast<uint16_t *>(ArrGetLine(H, 20))[10] = 500;
    // Closed with the mode it was opened with, before the tool call reads the pixels.
    ArrCloseSession(H, ArrSessionWrite);
    ClearEvents();
    EXPECT_TRUE(ImgToolToCenter(&Buff, I, C));
    EXPECT_EQ(Tool(I, C).DblCoord[0], TDoublePoint(10, 20));
    // Moving one tool asks for the overlay to be redrawn and posts nothing else.
    EXPECT_EQ(PostedIds(), std::vector<intptr_t>{EvtWndRedrawOverlay});
    EXPECT_EQ(Opr(I).ToolsHistory.HistoryBuff.size(), 2u);
    EXPECT_FALSE(ImgToolToCenter(&Buff, 5, C));
}

} // namespace
