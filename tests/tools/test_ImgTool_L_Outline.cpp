/*
 * Checks the closed or open point list that ImgToolGetOutline gives for tools with hand-set
 * coordinates, and that a paste through a tool copies just the pixels inside that list.
 * ToolOutline creates a tool, overwrites its geometry and compares the points or their bounding
 * box, including for radii and centres no image could hold. ToolRegionPaste works on two real
 * buffers: it fills one with a known pattern, scans the outline into a pixel set and compares the
 * pasted buffer with it pixel by pixel. That second half needs the program hooks installed,
 * because they supply the outline function the paste uses.
 */
#include "tools/ImgTool_L.h"

#include "TestBuffers.h"
#include "ToolFixture.h"
#include "app/ProgMain.h"
#include "core/Array_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgTransfer_L.h"
#include "imagewindow/ImgWnd_U.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <limits>
#include <numbers>
#include <set>

namespace {

class ToolOutline : public ToolFixture {
public:
    // Index of the 100 by 100 image made in SetUp; -1 until then.
    int32_t I = -1;
    void SetUp() override
    {
        ToolFixture::SetUp();
        I = AddImage(100, 100);
    }
    // The geometry is written straight into the tool after Create, so no setter rounds, limits or
    // rejects it. This is how the tests get NaN and huge values in.
    int32_t Make(int32_t Type, int32_t Sub, std::vector<TDoublePoint> Pts, std::array<double, 4> Params = {})
    {
        const int32_t T = Create(I, Type);
        Tool(I, T).SubType = Sub;
        Tool(I, T).DblCoord = std::move(Pts);
        Tool(I, T).Params = Params;
        return T;
    }
    TDynPointArr Outline(int32_t T)
    {
        // The list starts with a dummy point, so a call that fails without clearing it is caught:
        // the result must be true exactly when points come back.
        TDynPointArr P{{-1, -1}};
        const bool Ok = ImgToolGetOutline(&Buff, I, T, P);
        EXPECT_EQ(Ok, !P.empty());
        return P;
    }
};

// Works on a closed outline, where the last point repeats the first and leaving it out of the size
// loses nothing. An empty list would pass -1, so callers use it on outlines that have points.
TRect Bounds(const TDynPointArr &P)
{
    TRect R;
    PolygonBounds(P, int32_t(P.size()) - 1, R, true);
    return R;
}

TEST_F(ToolOutline, CursorSquareOnlyWhileTheMagnifierShows)
{
    const int32_t C = Make(ttCursor, 0, {{50, 40}}, {10});
    EXPECT_TRUE(Outline(C).empty());
    // Without a magnifier the bounds shrink to the cursor's own point, an empty-sized rectangle at
    // (50, 40).
    TRect R;
    ASSERT_TRUE(ImgToolGetBoundRect(&Buff, I, C, R));
    EXPECT_EQ(R, (TRect{50, 40, 50, 40}));

    ASSERT_TRUE(ImgWndCreate(&Buff, I));
    // QPointer turns null if the widget is destroyed elsewhere, which makes the delete at the end
    // harmless in that case.
    QPointer<QWidget> Magnifier = new QWidget;
    ImgWndSetMagnifier(&Buff, I, Magnifier);
    Magnifier->show();
    // The parameter is the half side: 50 ± 10 across and 40 ± 10 down. The four corners are not
    // closed by a fifth point.
    const TDynPointArr Want = {{40, 30}, {60, 30}, {60, 50}, {40, 50}};
    EXPECT_EQ(Outline(C), Want);
    Tool(I, C).DblCoord[0] = {100, 100};
    Tool(I, C).Params[0] = 50;
    ASSERT_TRUE(ImgToolGetBoundRect(&Buff, I, C, R));
    // 100 - 50 = 50 on the near sides and 100 + 50 + 1 = 151 on the far ones, so the square is not
    // cut at the image edge.
    EXPECT_EQ(R, (TRect{50, 50, 151, 151}));
    Magnifier->hide();
    EXPECT_TRUE(Outline(C).empty());
    ImgWndSetMagnifier(&Buff, I, nullptr);
    delete Magnifier.data();
    ImgWndDestroy(&Buff, I);
}

TEST_F(ToolOutline, CornersAndVertices)
{
    const int32_t R = Make(ttRectangle, 0, {{10, 10}, {30, 20}});
    // The corners run top-left, bottom-left, bottom-right, top-right and back to the start.
    EXPECT_EQ(Outline(R), (TDynPointArr{{10, 10}, {10, 20}, {30, 20}, {30, 10}, {10, 10}}));

    const int32_t S = Make(ttLineStripe, 0, {{10, 50}, {40, 50}, {40, 50}}, {5});
    const TDynPointArr P = Outline(S);
    ASSERT_EQ(P.size(), 5u);
    EXPECT_EQ(P.front(), P.back());
    // The parameter 5 is the half-width, so the stripe along row 50 covers rows 45 to 55.
    EXPECT_EQ(Bounds(P), (TRect{10, 45, 40, 55}));

    // A broken polygon is its points, not closed.
    const std::vector<TDoublePoint> Pts = {{10, 10}, {40, 12}, {30, 40}, {12, 30}};
    const int32_t B = Make(ttPolygon, 1, Pts);
    EXPECT_EQ(Outline(B), (TDynPointArr{{10, 10}, {40, 12}, {30, 40}, {12, 30}}));
    const int32_t Sm = Make(ttPolygon, 2, Pts);
    // Four vertices at 30 points each and one more make 121.
    EXPECT_EQ(Outline(Sm).size(), 4u * 30 + 1);
    // Two points span no area, so the outline is empty.
    const int32_t Short = Make(ttPolygon, 3, {{1, 1}, {9, 9}});
    EXPECT_TRUE(Outline(Short).empty());

    // These types enclose no region and must give an empty outline, even right after creation.
    for (int32_t Type : {ttLine, ttStripe, ttMarker, ttPolyline, ttGrid, ttColorGrid})
        EXPECT_TRUE(Outline(Create(I, Type)).empty()) << Type;
    TDynPointArr None{{1, 1}};
    EXPECT_FALSE(ImgToolGetOutline(&Buff, I, 99, None));
    EXPECT_TRUE(None.empty());
}

TEST_F(ToolOutline, CirclesRingsSectorsAndEllipses)
{
    const int32_t C = Make(ttCircle, 0, {{50, 50}}, {20});
    EXPECT_EQ(Bounds(Outline(C)), (TRect{30, 30, 70, 70}));

    // Two circles: every point on one of the two radii.
    const int32_t D = Make(ttDblCircle, -1, {{50, 50}, {0, 0}, {0, 0}}, {10, 20});
    for (const TPoint &P : Outline(D)) {
        // Each coordinate is a whole pixel, so rounding can shift a point by up to about 0.71 from
        // its radius; hence the tolerance of 1.
        const double R = std::hypot(P.X - 50, P.Y - 50);
        EXPECT_TRUE(std::abs(R - 10) < 1 || std::abs(R - 20) < 1) << P.X << "," << P.Y;
    }

    // Arms the same way: the whole disc of the nearer arm.
    const int32_t S = Make(ttSector, 0, {{50, 50}, {80, 50}, {65, 50}});
    // The arms are 30 and 15 long; 50 ± 15 gives 35 to 65.
    EXPECT_EQ(Bounds(Outline(S)), (TRect{35, 35, 65, 65}));
    // A quarter from the centre out to the nearer arm.
    const int32_t Q = Make(ttSector, 0, {{50, 50}, {80, 50}, {50, 20}});
    const TDynPointArr QP = Outline(Q);
    EXPECT_EQ(QP.front(), (TPoint{50, 50}));
    EXPECT_EQ(Bounds(QP), (TRect{50, 20, 80, 50}));

    const int32_t E = Make(ttEllipse, 0, {{20, 50}, {80, 50}, {80, 50}}, {10});
    // The stored points are the ends of the long axis, and the parameter is the other half axis:
    // 50 ± 10 gives rows 40 to 60.
    EXPECT_EQ(Bounds(Outline(E)), (TRect{20, 40, 80, 60}));
}

// A radius from a file may be anything: the outline stays the size of the
// image, and a value beyond the pixel range gives none.
TEST_F(ToolOutline, RadiiBeyondTheImageAreBounded)
{
    // One point per unit of arc would need billions of entries here, so the limit on the size is
    // what counts.
    const int32_t C = Make(ttCircle, 0, {{50, 50}}, {1e9});
    const TDynPointArr P = Outline(C);
    EXPECT_FALSE(P.empty());
    EXPECT_LT(P.size(), 1000u);
    const int32_t D = Make(ttDblCircle, -1, {{50, 50}, {0, 0}, {0, 0}}, {1e12, 5});
    EXPECT_LT(Outline(D).size(), 2000u);
    const int32_t N = Make(ttCircle, 0, {{std::numeric_limits<double>::quiet_NaN(), 50}}, {5});
    EXPECT_TRUE(Outline(N).empty());
    // The centre itself lies beyond the 32-bit range, unlike the first two cases, where only the
    // radius is huge.
    const int32_t Far = Make(ttSector, 0, {{1e12, 50}, {80, 50}, {50, 20}});
    EXPECT_TRUE(Outline(Far).empty());
}

// ---- copying the pixels inside a tool ----------------------------------------

class ToolRegionPaste : public ToolFixture {
public:
    testutil::TTestBuffers Buffs{Events};
    void SetUp() override
    {
        ToolFixture::SetUp();
        ProgInstallHooks();
    }
    void TearDown() override
    {
        // The tests that follow run with the hooks as start-up left them.
        ProgRemoveHooks();
        // Removing first gives the same start whether the test got as far as removing the hooks
        // itself or stopped early.
        ProgInstallHooks();
        Buffs.Clear();
        ToolFixture::TearDown();
    }
    // Gives 1 to 250: it fits a byte and is never 0, so a 0 in the target means the pixel was not
    // copied. At (63, 63) it is 252 % 250 + 1 = 3.
    static double Value(int32_t X, int32_t Y) { return (X + 3 * Y) % 250 + 1; }
    static double Pixel(PImgBuffer B, int32_t X, int32_t Y)
    {
        const int32_t A = ImgGetDataHandle(B, 0);
        // A read that leaves V alone yields -1, which matches neither a pattern value nor 0.
        double V = -1;
        ArrOpenSession(A, ArrSessionRead);
        ArrGetDoubleXY(A, X, Y, V);
        ArrCloseSession(A, ArrSessionRead);
        return V;
    }
};

// The pixels a scan of the outline covers.
std::set<std::pair<int32_t, int32_t>> Scan(const TDynPointArr &P)
{
    // Rows come from PlgnObjNextLine and the spans of each row from PlgnObjNextSpan, both ends
    // included. If the object cannot be created the set stays empty, which the caller asserts
    // against.
    std::set<std::pair<int32_t, int32_t>> S;
    tPlgnObj *Obj = nullptr;
    if (!PlgnObjCreate(Obj, P, int32_t(P.size()) - 1))
        return S;
    PlgnObjReset(Obj);
    int32_t Y = 0, X1 = 0, X2 = 0;
    while (PlgnObjNextLine(Obj, Y))
        while (PlgnObjNextSpan(Obj, X1, X2))
            for (int32_t X = X1; X <= X2; ++X)
                S.insert({X, Y});
    PlgnObjFree(Obj);
    return S;
}

TEST_F(ToolRegionPaste, ExactlyThePixelsInsideTheOutlineAreCopied)
{
    EXPECT_TRUE(ImgTransferToolOutline);
    struct TCase {
        const char *Name;
        int32_t Type;
        std::vector<TDoublePoint> Pts;
        double Param, Rot;
    };
    const TCase Cases[] = {
        {"circle", ttCircle, {{30, 28}}, 13, 0},
        {"turned rectangle", ttRectangle, {{20, 15}, {45, 30}}, 0, 0.5},
        {"sector", ttSector, {{32, 32}, {55, 40}, {20, 10}}, 0, 0},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        PImgBuffer A = Buffs.New(QStringLiteral("PASTEA"), 1, 64, 64, itByte);
        PImgBuffer B = Buffs.New(QStringLiteral("PASTEB"), 1, 64, 64, itByte);
        const int32_t H = ImgGetDataHandle(A, 0);
        ArrOpenSession(H, ArrSessionWrite);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x)
                ArrPutDoubleXY(H, x, y, Value(x, y));
        ArrCloseSession(H, ArrSessionWrite);
        const int32_t T = ImgToolCreate(A, 0, C.Type, 0);
        ASSERT_GE(T, 0);
        TToolImg &Tl = *ImgToolGet(A, 0, T);
        Tl.DblCoord = C.Pts;
        Tl.Params[0] = C.Param;
        Tl.RotAngle = C.Rot;
        TDynPointArr P;
        ASSERT_TRUE(ImgToolGetOutline(A, 0, T, P));
        const TRect R = Bounds(P);
        const auto Inside = Scan(P);
        ASSERT_FALSE(Inside.empty());

        // The region is pasted at its own top-left corner, so each copied pixel lands on the
        // coordinates it came from and can be compared directly.
        ASSERT_TRUE(ImgPasteRegionAt(A, B, 0, 0, &Tl, R.Left, R.Top));
        int32_t Copied = 0;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const bool In = Inside.count({x, y}) > 0;
                ASSERT_EQ(Pixel(B, x, y), In ? Value(x, y) : 0) << x << "," << y;
                Copied += In;
            }
        // Guards against a scan and a paste that agree only because both cover next to nothing.
        EXPECT_GT(Copied, 100);
        Buffs.Clear();
    }
    ProgRemoveHooks();
    EXPECT_FALSE(ImgTransferToolOutline);
}

} // namespace
