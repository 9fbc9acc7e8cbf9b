// The colour grid's node boxes, hits and marks on a canvas, and the affine
// grid's keys and lines: counts from a file held to the menu's sizes, and
// records read short of their points left alone.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "ToolRecord.h"

#include "imagebuffer/Canvas_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolAfineGrid_L.h"
#include "toolkinds/ToolColorGrid_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "toolkinds/ToolKindsInit.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace testutil;

namespace {

// Tests two grid tools end to end: each test makes a blank image, creates one tool on it, edits
// the tool's record directly, and then asks the registered kind to hit-test, draw or handle a key.
// Results are checked as places, boxes, pixels or changed parameters. The fixture holds the buffer
// that its helpers share, so Image must run before Make, Hit or Drawn. Tool settings that live
// outside the buffer are saved and put back around each test.
constexpr double Pi = std::numbers::pi;

class GridKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.Attach();
        ToolKindsInit();
        // The tool state and pick distance outlive a test, so both are copied before being set to
        // known values. Without the fresh state, a new tool could start from settings an earlier
        // test left behind.
        Saved = *ImgToolStateGet();
        *ImgToolStateGet() = tImgToolState{};
        KeptPick = ToolPickDistance;
        ToolPickDistance = 7;
    }
    void TearDown() override
    {
        *ImgToolStateGet() = Saved;
        ToolPickDistance = KeptPick;
    }
    PImgBuffer Image(int32_t W, int32_t H)
    {
        B = Buffers.New(QStringLiteral("GRIDS"), 1, W, H, itByte);
        B->ImgArr[0].DataHdrImg.ZoomCoeffImg = 1;
        B->ImgArr[0].OprHdrImg.ZoomImgSign = 0;
        return B;
    }
    int32_t Make(int32_t Type)
    {
        const int32_t T = ImgToolCreate(B, 0, Type, 0);
        EXPECT_GE(T, 0);
        ToolRecOf(B, 0, T).Visible = -1;
        return T;
    }
    // Gives the place the kind reports, or -1 when its hit test says no. A kind without a hit test
    // also gives -1 but records a failure, so a missing registration cannot pass as a miss.
    int32_t Hit(int32_t T, int32_t X, int32_t Y)
    {
        int32_t H = -1;
        const TToolKind *K = ToolKindFind(ToolRecOf(B, 0, T).TypeTool);
        if (!K || !K->HitTest) {
            ADD_FAILURE() << "no hit test for tool " << T;
            return -1;
        }
        return K->HitTest(B, 0, T, X, Y, nullptr, H) ? H : -1;
    }
    QImage Drawn(int32_t T, double Zoom = 1, int32_t W = 400, int32_t H = 400)
    {
        QImage Img(W, H, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the fill is what makes whole-picture comparisons
        // between two calls meaningful.
        Img.fill(Qt::black);
        TCanvas C(&Img);
        ToolKindDraw(B, 0, T, &C, Zoom, true, false, false, false);
        return Img;
    }

    TEventRecorder Events;
    // Built from Events, so it has to stay declared after it: members are constructed in
    // declaration order and destroyed in reverse.
    TTestBuffers Buffers{Events};
    PImgBuffer B = nullptr;
    tImgToolState Saved;
    int32_t KeptPick = 7;
};

TEST_F(GridKinds, ColorGridNodesAreHitWithinAThirdOfAStep)
{
    Image(1024, 768);
    const int32_t T = Make(ttColorGrid);
    const auto &N = ImgToolGet(B, 0, T)->ColorPoints->ClrPoints;
    // Five columns by five rows. The assertion stops the test before the lookups below index the
    // list.
    ASSERT_EQ(N.size(), 25u);
    int32_t Columns[5];
    // Node names read column first, then row. The grid takes a 768-pixel square, so the step is
    // 767 / 4 = 191.75 and the columns round to 0, 192, 384, 575 and 767.
    for (int32_t I = 0; I < 5; ++I)
        Columns[I] = N[size_t(ImgToolColorGridFindNode(B, 0, T, QStringLiteral("%1,1").arg(I + 1)))].Point.X;
    EXPECT_EQ(std::vector<int32_t>(Columns, Columns + 5), (std::vector<int32_t>{0, 192, 384, 575, 767}));
    // A third of the step is 63.9, so 63 pixels off the node at (384, 192) still hits it (place
    // 9), while 64 pixels off gives the grid's own place, 10.
    EXPECT_EQ(Hit(T, 384 + 63, 192 + 63), 9);
    EXPECT_EQ(Hit(T, 384 + 64, 192 + 64), 10);
    EXPECT_EQ(Hit(T, 900, 300), -1); // beyond the grid's square
}

TEST_F(GridKinds, ColorGridMarkBoxesKeepCaptionsOnlyWhereTheyFit)
{
    Image(400, 400);
    const int32_t T = Make(ttColorGrid);
    // Serves only to give the canvas font metrics; the boxes are computed, not drawn, so they may
    // lie far outside these 10 x 10 pixels.
    QImage Img(10, 10, QImage::Format_RGB32);
    TCanvas C(&Img);
    ToolSetFontPoints(C, 10);
    const QSize Ext = C.TextBlockSize(QStringLiteral("99,99"));
    const int32_t Centre = ImgToolColorGridFindNode(B, 0, T, QStringLiteral("3,3"));
    const int32_t Corner = ImgToolColorGridFindNode(B, 0, T, QStringLiteral("5,5"));
    TRect R;
    QString Cap = QStringLiteral("3,3");
    ASSERT_TRUE(ToolColorGridNodeRect(B, 0, T, Centre, 1, C, R, 10, Cap));
    EXPECT_EQ(Cap, QStringLiteral("3,3"));
    // The box is sized for "99,99" whatever the caption, and centred on the node at 199.5, rounded
    // to 200.
    EXPECT_EQ(R.Right - R.Left, Ext.width());
    EXPECT_EQ(R.Left, 200 - Ext.width() / 2);

    // The corner's caption lies inside the grid.
    Cap = QStringLiteral("5,5");
    ASSERT_TRUE(ToolColorGridNodeRect(B, 0, T, Corner, 1, C, R, 10, Cap));
    EXPECT_FALSE(Cap.isEmpty());
    EXPECT_LE(R.Right, 398);
    EXPECT_LE(R.Bottom, 398);
    // Centred on the corner node at 399, the box would start at 399 minus half its width; starting
    // further left shows it was shifted inward.
    EXPECT_LT(R.Left, 399 - Ext.width() / 2);

    // A small font, or cells too small: squares without captions.
    Cap = QStringLiteral("3,3");
    ASSERT_TRUE(ToolColorGridNodeRect(B, 0, T, Centre, 1, C, R, 7, Cap));
    EXPECT_TRUE(Cap.isEmpty());
    EXPECT_EQ(R.Right - R.Left, Ext.height());
    EXPECT_EQ(R.Bottom - R.Top, Ext.height());
    Cap = QStringLiteral("3,3");
    ASSERT_TRUE(ToolColorGridNodeRect(B, 0, T, Centre, 0.1, C, R, 10, Cap));
    EXPECT_TRUE(Cap.isEmpty());
    EXPECT_EQ(R.Right - R.Left, 3); // a third of a 10-pixel cell
    // Valid node indices run from 0 to 24, so 25 is the first one refused.
    EXPECT_FALSE(ToolColorGridNodeRect(B, 0, T, 25, 1, C, R, 10, Cap));
}

TEST_F(GridKinds, ColorGridDrawsMarkedNodesInTheirColours)
{
    Image(400, 400);
    const int32_t T = Make(ttColorGrid);
    ImgToolColorGridSetDefColor(B, 0, T, 4); // blue
    ImgToolColorGridClickNode(B, 0, T, ImgToolColorGridFindNode(B, 0, T, QStringLiteral("2,2")));
    const QImage Img = Drawn(T);
    // Counts pixels of exactly one colour in a 60 x 60 window around a point, clipped to the
    // picture because QImage::pixel needs valid coordinates. TColor keeps blue in the high byte,
    // so 0xFF0000 is blue.
    const auto CountNear = [&](int32_t X, int32_t Y, TColor Color) {
        int32_t N = 0;
        for (int y = std::max(Y - 30, 0); y < std::min(Y + 30, 400); ++y)
            for (int x = std::max(X - 30, 0); x < std::min(X + 30, 400); ++x)
                N += QRgbToTColor(Img.pixel(x, y)) == Color;
        return N;
    };
    EXPECT_GT(CountNear(100, 100, 0xFF0000), 100);
    EXPECT_EQ(CountNear(300, 300, 0xFF0000), 0);

    // Hidden labels of the type hide the marks; the lines stay.
    ImgSetLabelVisible(B, 0, ttColorGrid, false);
    const QImage Hidden = Drawn(T);
    int32_t N = 0;
    for (int x = 70; x < 130; ++x)
        N += QRgbToTColor(Hidden.pixel(x, 110)) == 0xFF0000;
    EXPECT_EQ(N, 0);
    // Labels are shown again so that the all-black check below covers the marks as well as the
    // lines.
    ImgSetLabelVisible(B, 0, ttColorGrid, true);

    // Read short of its corners: left alone.
    ImgToolGet(B, 0, T)->DblCoord.resize(1);
    EXPECT_EQ(Hit(T, 100, 100), -1);
    QImage Black(400, 400, QImage::Format_RGB32);
    Black.fill(Qt::black);
    EXPECT_EQ(Drawn(T), Black);
}

TEST_F(GridKinds, AfineGridLinesFromAnyCountStayWithinTheMenusSizes)
{
    Image(400, 400);
    const int32_t T = Make(ttGrid);
    TToolImg &G = *ImgToolGet(B, 0, T);
    // The points hold the origin and then the line counts; Params holds the two cell lengths and
    // the angle between the axes.
    G.DblCoord = {{200, 200}, {7, 7}, {0, 0}};
    G.Params[0] = G.Params[1] = 12;
    G.Params[2] = Pi / 2;
    G.RotAngle = 0;
    const QImage Seven = Drawn(T);
    TRect SevenBounds, Bounds;
    ASSERT_TRUE(ImgToolGridGetBounds(B, 0, T, SevenBounds));
    // One count far too large, and one with 30 and 8, the latter just past the limit of 7. Both
    // must give the same picture and bounds as 7 by 7.
    for (const TDoublePoint Count : {TDoublePoint{1e6, 1e6}, TDoublePoint{30, 8}}) {
        ImgToolGet(B, 0, T)->DblCoord[1] = Count;
        EXPECT_EQ(Drawn(T), Seven);
        ASSERT_TRUE(ImgToolGridGetBounds(B, 0, T, Bounds));
        EXPECT_EQ(Bounds, SevenBounds);
    }
    ImgToolGet(B, 0, T)->DblCoord[1] = {1, 1};
    const QImage One = Drawn(T);
    // Zero and negative counts are raised to 1, so the picture equals that of {1, 1}.
    ImgToolGet(B, 0, T)->DblCoord[1] = {0, -5};
    EXPECT_EQ(Drawn(T), One);
    EXPECT_NE(One, Seven);

    ImgToolGet(B, 0, T)->DblCoord.resize(1);
    EXPECT_EQ(Hit(T, 200, 200), -1);
    const QImage Short = Drawn(T);
    EXPECT_EQ(Short.pixel(200, 200), QColor(Qt::black).rgb());
}

TEST_F(GridKinds, AfineGridKeysTurnResizeAndMove)
{
    Image(200, 200);
    const int32_t T = Make(ttGrid);
    // Restores the whole geometry before each key, so steps do not add up, and sets Hitplace,
    // which decides what an arrow key changes.
    const auto Reset = [&](int32_t Place) {
        TToolImg &G = *ImgToolGet(B, 0, T);
        G.DblCoord = {{100, 100}, {2, 2}, {0, 0}};
        G.Params[0] = G.Params[1] = 20;
        G.Params[2] = Pi / 2;
        G.RotAngle = 0;
        G.Hitplace = Place;
        return &G;
    };
    // One key press turns an axis by half a degree, here in radians.
    const double Half = 0.5 * Pi / 180;
    TToolImg *G = Reset(3);
    EXPECT_TRUE(ToolKindKeyDown(B, 0, T, 38, false, false, false)); // up: axis 1 turns back
    EXPECT_NEAR(G->RotAngle, Half, 1e-12);
    // The angle between the axes shrinks by what the rotation gained. Their sum stays Pi / 2, so
    // the second axis keeps its direction while the first turns.
    EXPECT_NEAR(G->Params[2], Pi / 2 - Half, 1e-12);
    G = Reset(3);
    EXPECT_TRUE(ToolKindKeyDown(B, 0, T, 39, false, false, false)); // right: a grows
    EXPECT_EQ(G->Params[0], 21);
    G = Reset(4);
    EXPECT_TRUE(ToolKindKeyDown(B, 0, T, 37, false, false, false)); // left: axis 2 turns back
    EXPECT_NEAR(G->Params[2], Pi / 2 + Half, 1e-12);
    EXPECT_EQ(G->RotAngle, 0);
    G = Reset(4);
    EXPECT_TRUE(ToolKindKeyDown(B, 0, T, 38, false, false, false)); // up: b grows
    EXPECT_EQ(G->Params[1], 21);
    G = Reset(1);
    EXPECT_TRUE(ToolKindKeyDown(B, 0, T, 40, false, false, false));
    EXPECT_EQ(G->DblCoord[0], (TDoublePoint{100, 101}));
    EXPECT_FALSE(ToolKindKeyDown(B, 0, T, 107, false, false, false)); // keypad plus
    G = Reset(5);
    EXPECT_FALSE(ToolKindKeyDown(B, 0, T, 39, false, false, false));

    // At the smallest angle a key turns no further.
    G = Reset(3);
    // Ten degrees is the limit; another step would leave 9.5, so the key reports false and the
    // rotation must stay unchanged too.
    G->Params[2] = 10 * Pi / 180;
    EXPECT_FALSE(ToolKindKeyDown(B, 0, T, 38, false, false, false));
    EXPECT_EQ(G->RotAngle, 0);

    // Bound and touching the border: the turn is refused whole.
    G = Reset(3);
    B->bIsToolsBound = true;
    G->DblCoord[0] = {100, 80}; // the top corners at y = 0
    // Two cells of 40 reach 80 pixels up from y = 80, exactly to the border. Half a degree would
    // lift one corner by about 80 * sin(0.5°) = 0.7 pixels, out of the image.
    G->Params[0] = G->Params[1] = 40;
    EXPECT_FALSE(ToolKindKeyDown(B, 0, T, 38, false, false, false));
    EXPECT_EQ(G->RotAngle, 0);
    // Up changes both angles, so both are checked: a refusal that undid only one would leave the
    // grid skewed.
    EXPECT_EQ(G->Params[2], Pi / 2);
}

} // namespace
