/*
 * Checks the accessors of single tools and of a whole image: what they return for a tool that does
 * not exist, which field they reach, how they round and clamp, and when they drop cached legend
 * texts. Most tests create a tool, write its fields directly through the fixture, call one
 * accessor and read the field back. The later ones cover state shared between images: the scale
 * settings of the buffer, copied into an image's Metric tool, and the scale bar or legend moved on
 * one image and then synchronised to the others. The synchronising tests also compare the posted
 * events, so they clear the event list just before the call.
 */
#include "tools/ImgTool_L.h"

#include "ToolFixture.h"
#include "print/TxtBuff_F.h"

#include <QtWidgets/QPlainTextEdit>

#include <functional>

namespace {

using ToolProps = ToolFixture;

// The image has no tools at first, so index 3 and even index 0 are invalid, and image 4 does not
// exist at all. Once a Marker exists, the same accessors must still reject a bad index inside it:
// parameters run from 0 to 3 and line coefficients from 0 to 1.
TEST_F(ToolProps, InvalidToolsGiveTheDocumentedDefaults)
{
    const int32_t I = AddImage(8, 8);
    EXPECT_EQ(ImgToolGetPntrWidth(&Buff, I, 3), 1);
    EXPECT_FALSE(ImgToolGetPntrVis(&Buff, I, 3));
    EXPECT_FALSE(ImgToolSetTextVis(&Buff, I, 3, true));
    EXPECT_EQ(ImgToolGetFlags(&Buff, 4, 0), 0);
    EXPECT_FALSE(ImgToolSetDblPoint(&Buff, I, 0, 0, 1, 1));
    const int32_t T = Create(I, ttMarker);
    EXPECT_FALSE(ImgToolSetParam(&Buff, I, T, 4, 1.0));
    EXPECT_EQ(ImgToolGetParam(&Buff, I, T, -1), 0);
    EXPECT_FALSE(ImgToolSetLineCoeffA(&Buff, I, T, 2, 1.0));
    EXPECT_FALSE(ImgToolSetDblPoint(&Buff, I, T, 3, 1, 1)); // beyond its three points
}

// A table of one check per accessor, all aimed at an index beyond the list, while one real Line at
// index 0 stands by to show stray writes.
TEST_F(ToolProps, EveryAccessorGivesItsDefaultForAnInvalidTool)
{
    const int32_t I = AddImage(8, 8);
    Create(I, ttLine);
    // The background colour of an invalid tool falls back to this shared state value, not to a
    // constant, so it is set to something recognisable.
    ImgToolStateGet()->MarkerBkgColor = 0x123456;
    PImgBuffer B = &Buff;
    constexpr int32_t X = 7; // beyond the list
    // The output variables start with non-zero values, so a getter that fails without resetting
    // them is caught. The rows share these variables and run in order; several set them again
    // before their call.
    int32_t N = 5, Y = 5;
    double D = 5, E = 5;
    bool F = true;
    QString S = QStringLiteral("x");
    TDynPointArr P{{1, 1}};
    TDynDoublePointArr DP{{1, 1}};
    TRect R{1, 1, 1, 1};
    struct TRow {
        const char *Name;
        std::function<bool()> Holds;
    };
    // A failing accessor does not have one common answer. Most setters return false, but those for
    // the hit place, subtype, text parameter and background visibility return true even for a
    // missing tool. Likewise some getters report success with an empty text, and some defaults are
    // not zero: 1 for the enable state and segment count, 10 and Arial for the font. Callers may
    // depend on each of these.
    const std::vector<TRow> Rows = {
        {"GetHitplace", [&] { return ImgToolGetHitplace(B, I, X) == 0; }},
        {"SetHitplace", [&] { return ImgToolSetHitplace(B, I, X, 3); }},
        {"GetActPoint", [&] { ImgToolGetActPoint(B, I, X, N); return N == -1; }},
        {"GetPointCount", [&] { return ImgToolGetPointCount(B, I, X) == 0; }},
        {"SetPointCount", [&] { return !ImgToolSetPointCount(B, I, X, 3); }},
        {"GetPoints", [&] { ImgToolGetPoints(B, I, X, P); return P.empty(); }},
        {"GetDblPoints", [&] { ImgToolGetDblPoints(B, I, X, DP); return DP.empty(); }},
        {"SetDblPoints", [&] { return !ImgToolSetDblPoints(B, I, X, {{1, 1}}); }},
        {"GetPoint", [&] { return ImgToolGetPoint(B, I, X, 0) == TPoint{0, 0}; }},
        {"GetPointXY", [&] { ImgToolGetPointXY(B, I, X, 0, N, Y); return N == 0 && Y == 0; }},
        {"GetDblPoint", [&] { TDoublePoint Q{1, 1}; return !ImgToolGetDblPoint(B, I, X, 0, Q) && Q == TDoublePoint(0, 0); }},
        {"GetDblPointXY", [&] { ImgToolGetDblPointXY(B, I, X, 0, D, E); return D == 0 && E == 0; }},
        {"SetDblPoint", [&] { return !ImgToolSetDblPoint(B, I, X, 0, 1, 1); }},
        {"SetPoint", [&] { return !ImgToolSetPoint(B, I, X, 0, {1, 1}); }},
        {"SetDblPointRec", [&] { return !ImgToolSetDblPointRec(B, I, X, 0, {1, 1}); }},
        {"SetOldPoints", [&] { return !ImgToolSetOldPoints(B, I, X, {1, 1}, {2, 2}); }},
        {"GetOldPoint1", [&] { return ImgToolGetOldPoint1(B, I, X) == TPoint{0, 0}; }},
        {"GetOldPoint2", [&] { return ImgToolGetOldPoint2(B, I, X) == TPoint{0, 0}; }},
        {"SetOldParam", [&] { return !ImgToolSetOldParam(B, I, X, 1); }},
        {"GetFlags", [&] { return ImgToolGetFlags(B, I, X) == 0; }},
        {"SetFlags", [&] { return !ImgToolSetFlags(B, I, X, 1); }},
        {"GetSubType", [&] { return ImgToolGetSubType(B, I, X) == 0; }},
        {"SetSubType", [&] { return ImgToolSetSubType(B, I, X, 1); }},
        {"GetParam", [&] { return ImgToolGetParam(B, I, X, 0) == 0; }},
        {"SetParam", [&] { return !ImgToolSetParam(B, I, X, 0, 1); }},
        {"GetFirstParam", [&] { return !ImgToolGetFirstParam(B, I, X, D) && D == 0; }},
        {"GetParamRange", [&] { D = E = 5; return !ImgToolGetParamRange(B, I, X, D, E) && D == 0 && E == 0; }},
        {"GetLineCoeffA", [&] { return ImgToolGetLineCoeffA(B, I, X, 0) == 0; }},
        {"SetLineCoeffA", [&] { return !ImgToolSetLineCoeffA(B, I, X, 0, 1); }},
        {"GetLineCoeffB", [&] { return ImgToolGetLineCoeffB(B, I, X, 0) == 0; }},
        {"SetLineCoeffB", [&] { return !ImgToolSetLineCoeffB(B, I, X, 0, 1); }},
        {"GetRotAngle", [&] { return ImgToolGetRotAngle(B, I, X) == 0; }},
        {"SetRotAngle", [&] { return !ImgToolSetRotAngle(B, I, X, 1); }},
        {"GetTxtParam", [&] { return ImgToolGetTxtParam(B, I, X, S) && S.isEmpty(); }},
        {"SetTxtParam", [&] { return ImgToolSetTxtParam(B, I, X, QStringLiteral("a")); }},
        {"GetWideParam", [&] { S = QStringLiteral("x"); return ImgToolGetWideParam(B, I, X, S) && S.isEmpty(); }},
        {"SetWideParam", [&] { return !ImgToolSetWideParam(B, I, X, QStringLiteral("a")); }},
        {"SetSpcTag", [&] { return !ImgToolSetSpcTag(B, I, X, QStringLiteral("a")); }},
        {"SetColor", [&] { return !ImgToolSetColor(B, I, X, 1); }},
        {"GetDrawColor", [&] { return ImgToolGetDrawColor(B, I, X) == 0; }},
        {"GetBkgColor", [&] { return ImgToolGetBkgColor(B, I, X) == 0x123456u; }},
        {"SetBkgColor", [&] { return !ImgToolSetBkgColor(B, I, X, 1); }},
        {"GetBkgColorVisible", [&] { return !ImgToolGetBkgColorVisible(B, I, X); }},
        {"SetBkgColorVisible", [&] { return ImgToolSetBkgColorVisible(B, I, X, true); }},
        {"GetFontColor", [&] { return ImgToolGetFontColor(B, I, X) == 0; }},
        {"SetFontColor", [&] { return !ImgToolSetFontColor(B, I, X, 1); }},
        {"GetFontSize", [&] { return ImgToolGetFontSize(B, I, X) == 10; }},
        {"SetFontSize", [&] { return !ImgToolSetFontSize(B, I, X, 1); }},
        {"GetFontName", [&] { return ImgToolGetFontName(B, I, X) == "Arial"; }},
        {"SetFontName", [&] { return !ImgToolSetFontName(B, I, X, QStringLiteral("a")); }},
        {"GetFontStyle", [&] { return ImgToolGetFontStyle(B, I, X) == 0; }},
        {"SetFontStyle", [&] { return !ImgToolSetFontStyle(B, I, X, 1); }},
        {"SetGroupIndex", [&] { return !ImgToolSetGroupIndex(B, I, X, 1); }},
        {"GetSelect", [&] { return !ImgToolGetSelect(B, I, X); }},
        {"ToggleSelect", [&] { ImgToolToggleSelect(B, I, X); return true; }},
        {"GetVisible", [&] { return !ImgToolGetVisible(B, I, X); }},
        {"QueryVisible", [&] { F = true; return !ImgToolQueryVisible(B, I, X, F) && F; }},
        {"SetVisible", [&] { return !ImgToolSetVisible(B, I, X, true); }},
        {"GetEnable", [&] { return ImgToolGetEnable(B, I, X) == 1; }},
        {"SetEnable", [&] { return !ImgToolSetEnable(B, I, X, 0); }},
        {"GetCanResize", [&] { return !ImgToolGetCanResize(B, I, X); }},
        {"SetCanResize", [&] { return !ImgToolSetCanResize(B, I, X, true); }},
        {"GetCanResizeLength", [&] { return !ImgToolGetCanResizeLength(B, I, X); }},
        {"GetCanResizeWidth", [&] { return !ImgToolGetCanResizeWidth(B, I, X); }},
        {"GetCanRotate", [&] { return !ImgToolGetCanRotate(B, I, X); }},
        {"SetCanRotate", [&] { return !ImgToolSetCanRotate(B, I, X, true); }},
        {"GetCanMove", [&] { return !ImgToolGetCanMove(B, I, X); }},
        {"GetSegmentCount", [&] { return ImgToolGetSegmentCount(B, I, X) == 1; }},
        {"SetSegmentCount", [&] { return !ImgToolSetSegmentCount(B, I, X, 2); }},
        {"SetSegmentsChanged", [&] { return !ImgToolSetSegmentsChanged(B, I, X, true); }},
        {"GetUseSegmentsPalette", [&] { return !ImgToolGetUseSegmentsPalette(B, I, X); }},
        {"SetUseSegmentsPalette", [&] { return !ImgToolSetUseSegmentsPalette(B, I, X, true); }},
        {"GetStripeRows", [&] { N = Y = 5; return !ImgToolGetStripeRows(B, I, X, N, Y) && N == 0 && Y == 0; }},
        {"GetActive", [&] { return ImgToolGetActive(B, I, X) == 0; }},
        // Of the image: no Rectangle, no Marker, nothing selected.
        {"CountSelected", [&] { return ImgToolCountSelected(B, I) == 0; }},
        {"GetActiveRectBounds", [&] { return !ImgToolGetActiveRectBounds(B, I, R) && R == TRect{}; }},
        {"SetActiveRectBounds", [&] { return !ImgToolSetActiveRectBounds(B, I, {1, 2, 3, 4}); }},
        {"SetMarkersVisible", [&] { return ImgToolSetMarkersVisible(B, I, true); }},
        {"GetMarkersVisible", [&] { F = true; return ImgToolGetMarkersVisible(B, I, F) && !F; }},
    };
    // A copy, not a reference, since it must keep the state from before the rows run.
    const TToolImg Before = Tool(I, 0);
    for (const TRow &Row : Rows)
        EXPECT_TRUE(Row.Holds()) << Row.Name;
    // No setter reached the one real tool.
    const TToolImg &After = Tool(I, 0);
    EXPECT_EQ(After.DblCoord, Before.DblCoord);
    EXPECT_EQ(After.Params, Before.Params);
    EXPECT_EQ(After.Select, Before.Select);
    EXPECT_EQ(After.SubType, Before.SubType);
}

TEST_F(ToolProps, AccessorsReadAndWriteTheirField)
{
    const int32_t I = AddImage(40, 30);
    const int32_t T = Create(I, ttLine);
    TToolImg &L = Tool(I, T);
    L.Color = 0x0000FF;
    EXPECT_EQ(ImgToolGetDrawColor(&Buff, I, T), 0x0000FFu);
    ImgToolToggleSelect(&Buff, I, T);
    // Selection overrides the colour that is drawn; the tool's own Color field is not what comes
    // back while it is selected.
    EXPECT_EQ(ImgToolGetDrawColor(&Buff, I, T), ToolSelectedPenColor);
    EXPECT_EQ(ImgToolCountSelected(&Buff, I), 1);

    // Stored in descending order on purpose: the range must come back sorted, whichever parameter
    // is larger.
    L.Params[0] = 8;
    L.Params[1] = 3;
    double Lo = 0, Hi = 0;
    ASSERT_TRUE(ImgToolGetParamRange(&Buff, I, T, Lo, Hi));
    EXPECT_EQ(Lo, 3);
    EXPECT_EQ(Hi, 8);

    // Rounded to whole pixels, halves to even; the fractions stay otherwise.
    L.TxtLegLen = QStringLiteral("x");
    // 20.5 lies midway and goes to the even 20, where rounding halves up would give 21.
    ASSERT_TRUE(ImgToolSetDblPointRec(&Buff, I, T, 1, {10.4, 20.5}));
    EXPECT_EQ(L.DblCoord[1], TDoublePoint(10, 20));
    EXPECT_TRUE(L.TxtLegLen.isEmpty());
    L.TxtLegLen = QStringLiteral("x");
    // The comparison with the stored point is made before rounding. The point ends up at (10, 20)
    // again, yet the texts are dropped because 10.4 and 20.5 differ from it.
    ImgToolSetDblPointRec(&Buff, I, T, 1, {10.4, 20.5}); // differs from (10, 20) unrounded
    EXPECT_TRUE(L.TxtLegLen.isEmpty());
    L.TxtLegLen = QStringLiteral("x");
    // Exactly the stored point, so this call counts as no change and the texts survive.
    ImgToolSetDblPointRec(&Buff, I, T, 1, {10, 20});
    EXPECT_EQ(L.TxtLegLen, "x");

    // The rotation keeps the cached texts below 1/12.
    ImgToolSetRotAngle(&Buff, I, T, 0.08);
    EXPECT_EQ(L.TxtLegLen, "x");
    ImgToolSetRotAngle(&Buff, I, T, 0.2);
    EXPECT_TRUE(L.TxtLegLen.isEmpty());
    EXPECT_EQ(ImgToolGetRotAngle(&Buff, I, T), 0.2);

    // Switches off length and width together. The combined getter is true again as soon as one of
    // them is set, as the next lines show with the width alone.
    ImgToolSetCanResize(&Buff, I, T, false);
    EXPECT_FALSE(ImgToolGetCanResize(&Buff, I, T));
    L.bCanResizeWidth = -1;
    EXPECT_TRUE(ImgToolGetCanResize(&Buff, I, T));
    EXPECT_FALSE(ImgToolGetCanResizeLength(&Buff, I, T));

    bool V = false;
    ASSERT_TRUE(ImgToolQueryVisible(&Buff, I, T, V));
    EXPECT_FALSE(V);
    QString S;
    ImgToolSetWideParam(&Buff, I, T, QStringLiteral("w"));
    ImgToolGetWideParam(&Buff, I, T, S);
    EXPECT_EQ(S, "w");
    // Both start at 1, so the 0 read after the refusal proves that the call resets its outputs.
    int32_t Top = 1, Bottom = 1;
    EXPECT_FALSE(ImgToolGetStripeRows(&Buff, I, T, Top, Bottom)); // a Line
    EXPECT_EQ(Top, 0);
    const int32_t St = Create(I, ttStripe);
    // A Stripe keeps its two rows in one point: X is the top row and Y the bottom one. The top 4.5
    // rounds to the even 4.
    Tool(I, St).DblCoord[0] = {4.5, 26};
    ASSERT_TRUE(ImgToolGetStripeRows(&Buff, I, St, Top, Bottom));
    EXPECT_EQ(Top, 4);
    EXPECT_EQ(Bottom, 26);
}

// Params[3] holds the length. The count is raised to at least 1 and then cut to an upper bound;
// the expected bounds fit half the length less one, cut to a whole number: 21.9 gives 9.95 and so
// 9, 2.5 gives 0.25 and so 0. As the upper bound is applied last, a short stripe can end with 0
// segments.
TEST_F(ToolProps, SegmentCountStaysWithinHalfTheLength)
{
    const int32_t I = AddImage(40, 30);
    const int32_t T = Create(I, ttLineStripe);
    TToolImg &S = Tool(I, T);
    struct TCase {
        double Length;
        int32_t Asked, Got;
    };
    // 21.9: 1..9; 2.5: the upper bound 0 wins.
    for (const TCase &C : {TCase{21.9, 0, 1}, TCase{21.9, 5, 5}, TCase{21.9, 40, 9}, TCase{2.5, 3, 0},
                           TCase{2.5, -2, 0}}) {
        S.Params[3] = C.Length;
        ASSERT_TRUE(ImgToolSetSegmentCount(&Buff, I, T, C.Asked));
        EXPECT_EQ(ImgToolGetSegmentCount(&Buff, I, T), C.Got) << C.Length << " " << C.Asked;
    }
    // The stored count again: no change, even after a change was marked.
    S.bSegmentsChanged = true;
    // The last case left a stored count of 0 at length 2.5. Asking for 0 again gives the same
    // count, and the setter then clears the flag instead of leaving it as it was.
    ImgToolSetSegmentCount(&Buff, I, T, 0);
    EXPECT_FALSE(S.bSegmentsChanged);
    // The longer length lifts the upper bound back to 9, so 4 is accepted and differs from the
    // stored 0.
    S.Params[3] = 21.9;
    ImgToolSetSegmentCount(&Buff, I, T, 4);
    EXPECT_TRUE(S.bSegmentsChanged);
}

TEST_F(ToolProps, RectangleBoundsAndMarkerSwitchOfAnImage)
{
    const int32_t I = AddImage(40, 30);
    const int32_t R = Create(I, ttRectangle);
    TRect Rect;
    ASSERT_TRUE(ImgToolGetActiveRectBounds(&Buff, I, Rect));
    // A new Rectangle spans from one quarter to three quarters of the image. For 40 by 30 that is
    // 10 to 30 across and 7.5 to 22.5 down, and halves to even turn these into 8 and 22.
    EXPECT_EQ(Rect, (TRect{10, 8, 30, 22}));
    ASSERT_TRUE(ImgToolSetActiveRectBounds(&Buff, I, {1, 2, 3, 4}));
    EXPECT_EQ(Tool(I, R).DblCoord[0], TDoublePoint(1, 2));
    EXPECT_EQ(Tool(I, R).DblCoord[1], TDoublePoint(3, 4));

    // Several Markers, because the switch must reach each Marker of the image and not just the
    // first one. The Rectangle is in the same list, hence the type check in the loop.
    for (int k = 0; k < 3; ++k)
        Create(I, ttMarker);
    for (const bool On : {false, true}) {
        ImgToolSetMarkersVisible(&Buff, I, On);
        for (const TToolImgPtr &E : List(I)) {
            if (E->TypeTool == ttMarker) {
                // A Marker's first parameter is its visibility switch, stored as 1 or 0.
                EXPECT_EQ(E->Params[0], On ? 1.0 : 0.0);
            }
        }
        // Starts with the opposite value, so a getter that writes nothing fails.
        bool Shown = !On;
        ASSERT_TRUE(ImgToolGetMarkersVisible(&Buff, I, Shown));
        EXPECT_EQ(Shown, On);
    }
}

TEST_F(ToolProps, MarkerLookAccessorsReachTheirOwnField)
{
    const int32_t I = AddImage(8, 8);
    const int32_t T = Create(I, ttMarker);
    EXPECT_TRUE(ImgToolSetPntrVis(&Buff, I, T, true));
    EXPECT_TRUE(ImgToolSetPntrFill(&Buff, I, T, true));
    EXPECT_TRUE(ImgToolSetPntrWidth(&Buff, I, T, 3));
    EXPECT_TRUE(ImgToolSetTextVis(&Buff, I, T, true));
    // The whole struct is compared, so a setter that wrote to a neighbouring field would show. The
    // one remaining false is a switch none of the four calls touches.
    EXPECT_EQ(Tool(I, T).MarkerParams, (TMarkerToolParams{true, true, 3, false, true}));
    EXPECT_TRUE(ImgToolSetBorderVis(&Buff, I, T, true));
    EXPECT_TRUE(ImgToolGetBorderVis(&Buff, I, T));
    EXPECT_EQ(ImgToolGetPntrWidth(&Buff, I, T), 3);
}

// The texts are costly only in the sense that they must be rebuilt once dropped, so tiny parameter
// changes leave them; any test of a cached text must therefore use a step large enough to count.
TEST_F(ToolProps, OnlyRealChangesDropTheCachedLegendTexts)
{
    const int32_t I = AddImage(8, 8);
    const int32_t T = Create(I, ttCircle);
    TToolImg &C = Tool(I, T);
    auto Cached = [&] { return !C.TxtLegLen.isEmpty(); };
    auto Fill = [&] { C.TxtLegLen = C.TxtLegArea = C.TxtLegSum = QStringLiteral("x"); };

    Fill();
    C.Params[0] = 10.0;
    // A change of 0.05 is too small to count and keeps the texts; going on to 10.2 drops them.
    ImgToolSetParam(&Buff, I, T, 0, 10.05);
    EXPECT_TRUE(Cached());
    ImgToolSetParam(&Buff, I, T, 0, 10.2);
    EXPECT_FALSE(Cached());
    EXPECT_EQ(C.Params[0], 10.2);

    Fill();
    const TDoublePoint P = C.DblCoord[0];
    // Writing back the very same coordinates is no change.
    ImgToolSetDblPoint(&Buff, I, T, 0, P.X, P.Y);
    EXPECT_TRUE(Cached());
    // Unlike ImgToolSetDblPointRec, this setter stores the point without rounding.
    ImgToolSetDblPoint(&Buff, I, T, 0, 10.4, 20.5);
    EXPECT_FALSE(Cached());
    EXPECT_EQ(C.DblCoord[0], TDoublePoint(10.4, 20.5)); // the fractions stay

    Fill();
    // With -1 in place of a tool index the call still reaches this tool, so the caller need not
    // name one.
    ImgToolClearLegendCache(&Buff, I, -1);
    EXPECT_FALSE(Cached());
}

TEST_F(ToolProps, ActiveRectangleCornersAreRounded)
{
    const int32_t I = AddImage(40, 30);
    // All three outputs begin with values the failing call must replace: -1 for the index and (0,
    // 0) for the corners.
    int32_t T = 5;
    TPoint P1{1, 1}, P2{1, 1};
    EXPECT_FALSE(ImgToolGetActiveRect(&Buff, I, T, P1, P2));
    EXPECT_EQ(T, -1);
    EXPECT_EQ(P1, (TPoint{0, 0}));
    const int32_t R = Create(I, ttRectangle);
    ASSERT_TRUE(ImgToolGetActiveRect(&Buff, I, T, P1, P2));
    EXPECT_EQ(T, R);
    EXPECT_EQ(P1, (TPoint{10, 8})); // 7.5 rounds to even
    // The lower corner is at 22.5 before rounding and goes to the even 22, so the rounded height
    // is 14 although the true one is 15.
    EXPECT_EQ(P2, (TPoint{30, 22}));
}

// The Metric tool has no named fields for the scale bar, so the settings are spread over its
// points, parameters, flags and colours. This test pins that layout; the accessors in the next
// test rely on the same places.
TEST_F(ToolProps, ScaleSettingsGoIntoTheMetricTool)
{
    const int32_t I = AddImage(40, 30);
    const int32_t M = Create(I, ttMetric);
    TScaleViewProps &S = Buff.ScaleViewProps;
    // Reset first, so that no setting from elsewhere mixes with the ones given here.
    S = TScaleViewProps{};
    S.bIsScaleVis = true;
    S.ScalePosX = 40;
    S.ScalePosY = 450;
    S.ScaleWidth = 7;
    S.ScaleStyle = 2;
    S.ScaleHeight = 9;
    S.ScaleOrient = 1;
    S.ScalePosition = 4;
    S.ScaleBkgrColor = 0x010203;
    ImgToolApplyScaleProps(&Buff, I);
    const TToolImg &T = Tool(I, M);
    // Point 0 is the position, X of point 1 the width, Y of point 2 the style and X of point 3 the
    // height. The other numbers are not among the settings assigned above.
    const TDynDoublePointArr Want = {{40, 450}, {7, 20}, {5, 2}, {9, 0}, {2, 3}};
    EXPECT_EQ(T.DblCoord, Want);
    // The scale position goes into the first parameter and the orientation into the flags.
    EXPECT_EQ(T.Params[0], 4);
    EXPECT_EQ(T.FlagsTool, 1);
    EXPECT_EQ(T.BkgColor, 0x010203u);
    EXPECT_NE(T.Visible, 0);
    // Applying again with the switch off hides the tool; T is a reference, so it shows the new
    // state.
    S.bIsScaleVis = false;
    ImgToolApplyScaleProps(&Buff, I);
    EXPECT_EQ(T.Visible, 0);
    ImgToolApplyScaleProps(&Buff, AddImage(4, 4)); // no Metric: nothing
}

TEST_F(ToolProps, ScaleAccessorsReachTheMetricTool)
{
    const int32_t I = AddImage(40, 30), Bare = AddImage(4, 4);
    // Without a Metric tool: false and the fallbacks.
    EXPECT_FALSE(ImgToolSetScalePosition(&Buff, Bare, 5));
    EXPECT_FALSE(ImgToolSetScaleWidth(&Buff, Bare, 5));
    EXPECT_FALSE(ImgToolSetScaleHeight(&Buff, Bare, 5));
    EXPECT_FALSE(ImgToolSetScaleStyle(&Buff, Bare, 2));
    EXPECT_FALSE(ImgToolSetMetricFlags(&Buff, Bare, 2));
    // The getters have fallbacks of their own: position 1 and width 2, but 0 for style and flags.
    EXPECT_EQ(ImgToolGetScalePosition(&Buff, Bare), 1);
    EXPECT_EQ(ImgToolGetScaleWidth(&Buff, Bare), 2);
    EXPECT_EQ(ImgToolGetScaleStyle(&Buff, Bare), 0);
    EXPECT_EQ(ImgToolGetMetricFlags(&Buff, Bare), 0);

    const int32_t M = Create(I, ttMetric);
    EXPECT_TRUE(ImgToolSetScalePosition(&Buff, I, 7));
    EXPECT_TRUE(ImgToolSetScaleHeight(&Buff, I, 12));
    EXPECT_TRUE(ImgToolSetScaleStyle(&Buff, I, 3));
    EXPECT_TRUE(ImgToolSetMetricFlags(&Buff, I, 2));
    // Read from the raw fields as well as through the getters, so a setter and getter that agree
    // on a wrong place would still fail.
    EXPECT_EQ(Tool(I, M).Params[0], 7);
    EXPECT_EQ(Tool(I, M).DblCoord[3].X, 12);
    EXPECT_EQ(Tool(I, M).DblCoord[2].Y, 3);
    EXPECT_EQ(ImgToolGetScalePosition(&Buff, I), 7);
    EXPECT_EQ(ImgToolGetScaleStyle(&Buff, I), 3);
    EXPECT_EQ(ImgToolGetMetricFlags(&Buff, I), 2);

    // The width read back is clamped into 1..20 and stored so.
    struct {
        double Stored;
        int32_t Read;
    } const Widths[] = {{35.2, 20}, {0.2, 1}, {-4, 1}, {7.5, 8}, {std::nan(""), 1}, {1e300, 20}};
    // The getter writes as well as reads: it rounds, clamps and stores the result back into the
    // tool. So 7.5 becomes 8, NaN and negative widths become 1, and 1e300 becomes 20 without a
    // conversion that overflows.
    for (const auto &W : Widths) {
        Tool(I, M).DblCoord[1].X = W.Stored;
        EXPECT_EQ(ImgToolGetScaleWidth(&Buff, I), W.Read) << W.Stored;
        EXPECT_EQ(Tool(I, M).DblCoord[1].X, W.Read);
    }
    // A Metric tool read from a file with too few points gets them.
    Tool(I, M).DblCoord.resize(1);
    EXPECT_TRUE(ImgToolSetScaleHeight(&Buff, I, 9));
    EXPECT_EQ(Tool(I, M).DblCoord.size(), 5u);
    // The width was 20 before the list was cut; reading 1, the lower bound, shows that the point
    // is a new one.
    EXPECT_EQ(ImgToolGetScaleWidth(&Buff, I), 1);

    ImgBuffSetScaleThick(&Buff, 3);
    EXPECT_EQ(Buff.ScaleViewProps.ScaleThick, 3);
    EXPECT_EQ(ImgBuffGetScaleThick(&Buff), 3);
    // A null buffer is allowed here and gives 0.
    EXPECT_EQ(ImgBuffGetScaleThick(nullptr), 0);
}

// The bar is moved on image A, and the buffer's settings and the bars of the other two images must
// follow. Bi has a hidden bar and C a visible one, which separates what is copied from what is
// announced.
TEST_F(ToolProps, DraggedScaleBarMovesOnEveryImage)
{
    const int32_t A = AddImage(40, 30), Bi = AddImage(40, 30), C = AddImage(40, 30);
    for (int32_t I : {A, Bi, C})
        Create(I, ttMetric);
    Tool(A, 0).Visible = -1;
    Tool(C, 0).Visible = -1;
    Tool(C, 0).Color = 0x123456;
    Tool(C, 0).DblCoord[1].X = 9;
    Tool(Bi, 0).Visible = 0;
    // This array is indexed by tool type plus one, so the Metric entry is at ttMetric + 1.
    Opr(Bi).CanBkgVisTools[ttMetric + 1] = 0;
    Tool(Bi, 0).DblCoord[0] = {3, 3};
    Tool(Bi, 0).Params[0] = 5;
    // Fractions on purpose: 39.6 and 450.4 must reach the buffer settings and the other bars as
    // the whole pixels 40 and 450.
    Tool(A, 0).DblCoord[0] = {39.6, 450.4};
    Tool(A, 0).Params[0] = 7;
    // Creating the tools may have posted events; the comparison below must see those of the
    // synchronising alone.
    ClearEvents();
    ImgToolStateGet()->MouseEvent = meRelease;
    EXPECT_TRUE(ImgToolSyncMetricToAll(&Buff, A));
    EXPECT_EQ(Buff.ScaleViewProps.ScalePosX, 40);
    EXPECT_EQ(Buff.ScaleViewProps.ScalePosY, 450);
    EXPECT_EQ(Buff.ScaleViewProps.ScalePosition, 7);
    for (int32_t I : {Bi, C}) {
        EXPECT_EQ(Tool(I, 0).DblCoord[0], TDoublePoint(40, 450));
        EXPECT_EQ(Tool(I, 0).Params[0], 7);
    }
    // Nothing else of the other bars changes.
    EXPECT_EQ(Tool(C, 0).Color, 0x123456u);
    EXPECT_EQ(Tool(C, 0).DblCoord[1].X, 9);
    EXPECT_EQ(Tool(Bi, 0).Visible, 0);
    // No window shows the images: the visible bar's image is told, the hidden
    // bar's is not.
    const std::vector<TToolEvent> Want = {{EvtBufToolChanging, B(), C, -1, 0}, {EvtBufToolChanged, B(), C, -1, 0}};
    EXPECT_EQ(Posted(), Want);

    // A buffer shown in one window copies but tells nobody.
    ClearEvents();
    // Flags here use -1 for true. The position is still copied in this mode, but the event list
    // must stay empty.
    Buff.flgSingleForm = -1;
    Tool(A, 0).DblCoord[0] = {1, 2};
    EXPECT_TRUE(ImgToolSyncMetricToAll(&Buff, A));
    EXPECT_EQ(Tool(C, 0).DblCoord[0], TDoublePoint(1, 2));
    EXPECT_TRUE(Posted().empty());
}

// Same arrangement as for the scale bar, now with Bi visible and C hidden. Here all the points and
// all the parameters are copied.
TEST_F(ToolProps, MovedLegendFollowsOnEveryImage)
{
    const int32_t A = AddImage(40, 30), Bi = AddImage(40, 30), C = AddImage(40, 30);
    for (int32_t I : {A, Bi, C})
        Create(I, ttLegend);
    Tool(Bi, 0).Visible = -1;
    Tool(C, 0).Visible = 0;
    Tool(C, 0).Color = 0x111111;
    Tool(A, 0).DblCoord = {{12.4, 7.6}, {50, 60}};
    Tool(A, 0).Params = {1, 2, 3, 4};
    ClearEvents();
    EXPECT_TRUE(ImgToolSyncTypeToAll(&Buff, A, ttLegend));
    // The remembered place is the first point rounded, (12.4, 7.6) to (12, 8). The copies on the
    // other images keep the fractions, unlike those of the scale bar.
    EXPECT_EQ(Buff.ImgLegendPosition, (TPoint{12, 8}));
    for (int32_t I : {Bi, C}) {
        EXPECT_EQ(Tool(I, 0).DblCoord, Tool(A, 0).DblCoord);
        EXPECT_EQ(Tool(I, 0).Params, Tool(A, 0).Params);
    }
    // The look of each legend is left alone; just its geometry follows.
    EXPECT_EQ(Tool(C, 0).Color, 0x111111u);
    // No window shows the images; the visible legend's image is told, the
    // hidden one's is not.
    const std::vector<TToolEvent> Want = {{EvtBufToolChanging, B(), Bi, -1, 0},
                                         {EvtBufToolChanged, B(), Bi, -1, 0}};
    EXPECT_EQ(Posted(), Want);

    // A water mark keeps the remembered legend place where it is.
    for (int32_t I : {A, Bi})
        Create(I, ttWaterMark);
    // Index 1, as the legend already holds index 0. Image C has no water mark, so the call must
    // also cope with an image that lacks the type.
    Tool(A, 1).DblCoord = {{1, 2}, {3, 4}};
    ImgToolSyncTypeToAll(&Buff, A, ttWaterMark);
    // Still the legend's place and not (1, 2): the buffer's position is updated for the legend
    // type alone.
    EXPECT_EQ(Buff.ImgLegendPosition, (TPoint{12, 8}));
    EXPECT_EQ(Tool(Bi, 1).DblCoord[1], TDoublePoint(3, 4));
}

TEST_F(ToolProps, ReadoutLineGoesToTheTextWindow)
{
    const int32_t I = AddImage(8, 8);
    Opr(I).InfoToolCoord.ToolUnitName = QStringLiteral("nm");
    Opr(I).InfoToolCoord.ToolCoordInf = QStringLiteral("Line L:5");
    // With this switch on, adding a line replaces the text already there. The older line is added
    // first to show that it disappears.
    TxtBuffClearOnAdd = true;
    TxtBuffAddLine(QStringLiteral("older"));
    ImgToolInfoToTextBuffer(&Buff, I);
    ASSERT_TRUE(TxtEditorForm);
    // The unit name is put in angle brackets ahead of the readout text.
    EXPECT_EQ(TxtEditorForm->TextBuffREdit->toPlainText(), "<nm> Line L:5");
    // Sending the readout also brings the text window up.
    EXPECT_TRUE(TxtEditorForm->isVisible());
    TxtBuffDone();
}

} // namespace
