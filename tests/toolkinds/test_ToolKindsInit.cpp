// After start-up every tool type that has a kind has its record, and only
// those; a new tool of each kind has the points its own rules need; the
// drawing slot is set without losing the rules.
#include "toolkinds/ToolKindsInit.h"

#include "ToolRecord.h"

#include "core/Array_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolAfineGrid_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace {

constexpr int32_t KindTypes[] = {ttCursor,    ttLine,    ttRectangle, ttStripe,   ttPolygon, ttMarker,
                                 ttDblCircle, ttBlob,    ttMetric,    ttLineStripe, ttCircle, ttSector,
                                 ttEllipse,   ttPolyline, ttGrid,     ttColorGrid, ttLegend, ttWaterMark};

void NoDraw(PImgBuffer, int32_t, int32_t, TCanvas &, double, bool) {}

TEST(ToolKindsInit, EveryTypeWithAKindHasItsRecordAfterStartUp)
{
    for (int32_t T : KindTypes) {
        SCOPED_TRACE(T);
        const TToolKind *K = ToolKindFind(T);
        ASSERT_NE(K, nullptr);
        EXPECT_NE(K->Defaults, nullptr);
    }
    for (int32_t T : {int32_t(14), int32_t(15), int32_t(17), int32_t(ttAnalyzeParticles), ToolTypeFree, ToolTypeCount})
        EXPECT_EQ(ToolKindFind(T), nullptr) << T;

    // Done empties the table and Init fills it again with the same records.
    const TToolKind Line = *ToolKindFind(ttLine);
    ToolKindsDone();
    EXPECT_EQ(ToolKindFind(ttLine), nullptr);
    ToolKindsInit();
    ASSERT_NE(ToolKindFind(ttLine), nullptr);
    EXPECT_EQ(ToolKindFind(ttLine)->KeepInside, Line.KeepInside);
    EXPECT_EQ(ToolKindFind(ttLine)->MinPoints, 3u);
}

TEST(ToolKindsInit, ANewToolHasThePointsItsRulesNeed)
{
    tImgBuff Buff;
    tImg &S = Buff.ImgArr.emplace_back();
    ASSERT_TRUE(ArrCreate(S.hImgZ, 100, 80, 1, itWord));
    for (int32_t T : KindTypes) {
        SCOPED_TRACE(T);
        const int32_t Tool = ImgToolCreate(&Buff, 0, T, 0);
        ASSERT_GE(Tool, 0);
        EXPECT_GE(ImgToolGet(&Buff, 0, Tool)->DblCoord.size(), std::max<size_t>(ToolKindFind(T)->MinPoints, 1));
    }
    ArrFree(S.hImgZ);
}

// The questions the tool model asks of a type, over every code including the
// ones without a record (the records' own sets are in the table below).
TEST(ToolKindsInit, TheRecordsMakeUpTheSetsTheToolModelAsksAbout)
{
    const auto In = [](int32_t T, std::initializer_list<int32_t> Set) {
        return std::find(Set.begin(), Set.end(), T) != Set.end();
    };
    for (int32_t T = ToolTypeFree; T <= ToolTypeCount; ++T) {
        SCOPED_TRACE(T);
        EXPECT_EQ(ToolTypeIsProtected(T), In(T, {ttCursor, ttMetric, ttLegend, ttWaterMark}));
        EXPECT_EQ(ToolTypeIsGrouped(T), In(T, {ttPolygon, ttPolyline}));
        EXPECT_EQ(ToolTypeRangeFromCursor(T),
                  In(T, {ttCursor, ttPolygon, ttBlob, ttMetric, ToolCodeMagnifier, ttGrid, ttColorGrid}));
        EXPECT_EQ(ToolCodeHasNoKind(T), In(T, {14, 15, 17}));
    }
    // The last point of a polygon being drawn follows the mouse whatever its
    // shape; of a polyline only when it is broken (sub-type 0).
    for (int32_t Sub : {0, 1, 2, 3}) {
        EXPECT_TRUE(ToolKindFind(ttPolygon)->TrailingPoint(Sub)) << Sub;
        EXPECT_EQ(ToolKindFind(ttPolyline)->TrailingPoint(Sub), Sub == 0) << Sub;
    }
}

// Activating a line stripe or an ellipse, and storing the size of a circle
// or a sized rectangle, hands the size on to the next new tool of the kind.
TEST(ToolKindsInit, ToolsHandTheirSizeOnToTheNextOne)
{
    const tImgToolState SavedState = *ImgToolStateGet();
    const double SavedRadius = ImgToolLastCircleRadius;
    const auto SavedRect = ImgToolLastRectSize;
    tImgBuff Buff;
    tImg &S = Buff.ImgArr.emplace_back();
    ASSERT_TRUE(ArrCreate(S.hImgZ, 100, 80, 1, itWord));
    const auto Make = [&](int32_t Type, double P0, double P1) {
        const int32_t I = ImgToolCreate(&Buff, 0, Type, 0);
        EXPECT_GE(I, 0);
        TToolImg &T = testutil::ToolRecOf(&Buff, 0, I);
        T.Params[0] = P0;
        T.Params[1] = P1;
        T.RotAngle = 0.5;
        T.Active = 0;
        return I;
    };
    ImgToolActivate(&Buff, 0, Make(ttLineStripe, 7, 0));
    ImgToolActivate(&Buff, 0, Make(ttEllipse, 9, 0));
    ImgToolActivate(&Buff, 0, Make(ttCircle, 11, 0));
    EXPECT_EQ(ImgToolStateGet()->LnStripeWidth, 7);
    EXPECT_EQ(ImgToolStateGet()->EllipseWidth, 9);
    EXPECT_EQ(ImgToolLastCircleRadius, SavedRadius); // activation alone keeps it

    ImgToolStoreLastSize(&Buff, 0, ttCircle, Make(ttCircle, 13, 0));
    EXPECT_EQ(ImgToolLastCircleRadius, 13);
    ImgToolStoreLastSize(&Buff, 0, ttRectangle, Make(ttRectangle, 0, 4));
    EXPECT_EQ(ImgToolLastRectSize, SavedRect); // no size yet
    ImgToolStoreLastSize(&Buff, 0, ttRectangle, Make(ttRectangle, 20, 30));
    EXPECT_EQ(ImgToolLastRectSize, (std::array<double, 3>{20, 30, 0.5}));
    ImgToolStoreLastSize(&Buff, 0, ttLine, Make(ttLine, 40, 50));
    EXPECT_EQ(ImgToolLastCircleRadius, 13);
    EXPECT_EQ(ImgToolLastRectSize, (std::array<double, 3>{20, 30, 0.5}));

    ArrFree(S.hImgZ);
    *ImgToolStateGet() = SavedState;
    ImgToolLastCircleRadius = SavedRadius;
    ImgToolLastRectSize = SavedRect;
}

TEST(ToolKindsInit, SettingTheDrawOfAKindKeepsItsRules)
{
    const TToolKind Line = *ToolKindFind(ttLine);
    ToolKindSetDraw(ttLine, NoDraw);
    EXPECT_EQ(ToolKindFind(ttLine)->Draw, &NoDraw);
    EXPECT_EQ(ToolKindFind(ttLine)->ResetOutside, Line.ResetOutside);
    ToolKindSetDraw(ttLine, nullptr);
    ASSERT_NE(ToolKindFind(ttLine), nullptr);
    EXPECT_EQ(ToolKindFind(ttLine)->Draw, nullptr);
    EXPECT_EQ(ToolKindFind(ttLine)->Defaults, Line.Defaults);

    // Removing a draw from a type without a kind does not make one.
    ToolKindSetDraw(15, nullptr);
    EXPECT_EQ(ToolKindFind(15), nullptr);
}

} // namespace

// The sets of kinds the tool-mode bar, the keys, the mouse and the image
// window treat alike: each kind is in exactly the sets it always was in, and
// codes without a kind in none.
TEST(ToolKindsInit, EachKindIsInTheSetsItsCallersAskFor)
{
    struct TSets {
        bool TToolKind::*Flag;
        std::vector<int32_t> Types;
    };
    const TSets Sets[] = {
        {&TToolKind::Annotation, {ttMetric, ttLegend, ttWaterMark}},
        {&TToolKind::NewButton,
         {ttLine, ttRectangle, ttStripe, ttPolygon, ttMarker, ttDblCircle, ttBlob, ttLineStripe, ttCircle, ttSector,
          ttEllipse, ttPolyline, ttGrid}},
        {&TToolKind::ArcStep, {ttDblCircle, ttSector}},
        {&TToolKind::Grouped, {ttPolygon, ttPolyline}},
        {&TToolKind::MadeOnSelect, {ttColorGrid}},
        {&TToolKind::ClosedVertices, {ttPolygon}},
        {&TToolKind::MenuKeepsPress, {ttCursor, ttStripe, ttBlob}},
        {&TToolKind::Pointer, {ttCursor}},
        {&TToolKind::HandleStepStill, {ttCursor, ttMetric}},
        {&TToolKind::NoColours, {ttCursor, ttMarker}},
        {&TToolKind::SubTypeKeys, {ttLine, ttLineStripe}},
        {&TToolKind::OwnCtrlClick, {ttColorGrid}},
        {&TToolKind::FreeOfCentreLock, {ttMarker}},
        {&TToolKind::MenuNeedsActive, {ttDblCircle}},
        {&TToolKind::SeveralOnCentred, {ttLine, ttMarker, ttLineStripe}},
        {&TToolKind::GroupWindow, {ttPolygon}},
        {&TToolKind::HiddenOnFft, {ttMetric}},
        {&TToolKind::ActiveWhenShown, {ttLegend, ttWaterMark}},
        {&TToolKind::NoListButtons, {ttCursor}},
        {&TToolKind::NoCommonButtons, {ttMetric}},
        {&TToolKind::OnePerImage, {ttCursor, ttMetric, ttLegend, ttWaterMark}},
        {&TToolKind::OwnPasses, {ttMetric}},
        {&TToolKind::NoneWhileAcquiring, {ttPolygon}},
        {&TToolKind::EndCreateTakesActive,
         {ttLine, ttRectangle, ttPolygon, ttMarker, ttDblCircle, ttLineStripe, ttCircle, ttSector, ttEllipse,
          ttPolyline}},
        {&TToolKind::DeleteEndsCreate, {ttLine, ttRectangle, ttMarker, ttLineStripe, ttCircle}},
        {&TToolKind::ProfileCurve,
         {ttCursor, ttLine, ttStripe, ttDblCircle, ttLineStripe, ttCircle, ttSector, ttPolyline}},
        {&TToolKind::PressResetsOutside, {ttBlob}},
    };
    for (int32_t T = -1; T <= ToolTypeCount; ++T) {
        SCOPED_TRACE(T);
        for (const TSets &S : Sets) {
            const bool In = std::find(S.Types.begin(), S.Types.end(), T) != S.Types.end();
            EXPECT_EQ(ToolKindIs(T, S.Flag), In);
        }
        // Vertex lists: a polygon of sub-types 1..3 and a polyline of sub-type 0.
        for (int32_t Sub = -4; Sub <= 4; ++Sub)
            EXPECT_EQ(ToolKindVertexList(T, Sub),
                      (T == ttPolygon && Sub >= 1 && Sub <= 3) || (T == ttPolyline && Sub == 0))
                << Sub;
        const TToolKind *K = ToolKindFind(T);
        // Points fixed: a polygon of sub-types -2..-4, any other type but at
        // sub-type 0; freehand: a polygon of sub-type 0, a polyline of 1.
        for (int32_t Sub = -5; Sub <= 4; ++Sub) {
            EXPECT_EQ(K && K->FixedPoints ? K->FixedPoints(Sub) : Sub != 0,
                      T == ttPolygon ? Sub <= -2 && Sub >= -4 : Sub != 0)
                << Sub;
            EXPECT_EQ(K && K->Freehand && K->Freehand(Sub),
                      (T == ttPolygon && Sub == 0) || (T == ttPolyline && Sub == 1))
                << Sub;
        }
        // The cursor follows a key move of a grid only at its origin.
        for (int32_t Place = -1; Place <= hpAfineGridOrigin + 3; ++Place)
            EXPECT_EQ(!K || !K->CursorFollowsKeys || K->CursorFollowsKeys(Place),
                      T != ttGrid || Place == hpAfineGridOrigin)
                << Place;
        // Delete takes a vertex of a polygon or polyline only; the last
        // rectangle and circle may stay; the colour grid's nodes replace its number.
        EXPECT_EQ(K && K->DeleteVertex, T == ttPolygon || T == ttPolyline);
        EXPECT_EQ(K && K->KeepLast, T == ttRectangle || T == ttCircle);
        EXPECT_EQ(K && K->NumbersInstead, T == ttColorGrid);
        const auto NewSub = K ? K->NewSubType : nullptr;
        EXPECT_EQ(NewSub, T == ttPolyline      ? &tImgToolState::PolylineType
                          : T == ttPolygon     ? &tImgToolState::PolygoneType
                          : T == ttLine        ? &tImgToolState::LineType
                          : T == ttLineStripe  ? &tImgToolState::LineStripeType
                                               : nullptr);
    }
}

// The kinds' bounds of their figure points: one and two points give their
// own box (a polygon's bounds would refuse them), more the smallest box.
TEST(ToolKindShared, TheBoundsOfPointsHoldEveryPointFromOnePointOn)
{
    struct TCase {
        TDynPointArr Pts;
        TRect Want;
    } const Cases[] = {
        {{{5, -3}}, {5, -3, 5, -3}},
        {{{9, 2}, {-4, 7}}, {-4, 2, 9, 7}},
        {{{0, 0}, {-2, 8}, {6, -5}, {3, 3}}, {-2, -5, 6, 8}},
    };
    for (const TCase &C : Cases) {
        const TRect R = ToolBoundsOfPoints(C.Pts);
        EXPECT_EQ(std::tie(R.Left, R.Top, R.Right, R.Bottom),
                  std::tie(C.Want.Left, C.Want.Top, C.Want.Right, C.Want.Bottom))
            << C.Pts.size();
    }
}
