/*
 * Checks two lattice tools through the calls that act on a tool by buffer, image and tool index.
 * The Grid tests write a tool's points, parameters and turn straight into its record, then compare
 * axis mappings, outline and bounds with pixels worked out by hand, and feed it values no pixel
 * can hold. The Colour Grid tests go through its node list: setting the size lays the nodes out,
 * and clicks, captions and hit tests then refer to them by index. A size therefore has to be set
 * before nodes are clicked or looked up.
 */
#include "tools/ImgTool_L.h"

#include "ToolFixture.h"

#include <limits>
#include <numbers>

namespace {

constexpr double GridPi = std::numbers::pi;

class ToolGrid : public ToolFixture {
public:
    int32_t I = -1;
    void SetUp() override
    {
        ToolFixture::SetUp();
        I = AddImage(400, 300);
    }
    // A Grid at (100, 100) with square cells of 10, two to each side.
    int32_t MakeGrid(double Angle = GridPi / 2, double Rot = 0)
    {
        // DblCoord holds the origin and then the cell counts per side, and Params holds cell
        // width, cell height and the angle between the axes. The turn of the whole grid is kept
        // apart in RotAngle, so shear and rotation can be tested separately.
        const int32_t G = Create(I, ttGrid);
        TToolImg &T = Tool(I, G);
        T.DblCoord = {{100, 100}, {2, 2}, {0, 0}};
        T.Params = {10, 10, Angle, 0};
        T.RotAngle = Rot;
        return G;
    }
    // MatTransformPoint writes its result back into X and Y. They are by-value copies here, so the
    // caller's numbers stay as they were.
    TPoint Map(const TMatrix3x3 &M, int32_t X, int32_t Y)
    {
        MatTransformPoint(M, X, Y);
        return {X, Y};
    }
};

TEST_F(ToolGrid, AxesMapBothWays)
{
    const int32_t G = MakeGrid();
    TMatrix3x3 ToImg, ToGrid;
    ASSERT_TRUE(ImgToolGridGetAxes(&Buff, I, G, ToImg, ToGrid));
    // Grid point (10, 10) lies one cell along both axes from the origin (100, 100): X becomes 100
    // + 10, Y becomes 100 - 10.
    EXPECT_EQ(Map(ToImg, 10, 10), (TPoint{110, 90})); // v grows upwards
    EXPECT_EQ(Map(ToGrid, 110, 90), (TPoint{10, 10}));

    // An axis angle below the limit is used as 10 degrees.
    Tool(I, G).Params[2] = 5 * GridPi / 180;
    ASSERT_TRUE(ImgToolGridGetAxes(&Buff, I, G, ToImg, ToGrid));
    // At 10 degrees the second axis gives 10 * cos = 9.8 across and 10 * sin = 1.7 up, which
    // rounds to (110, 98). X is 110 at 5 degrees too, so Y alone shows that the limit was applied.
    EXPECT_EQ(Map(ToImg, 0, 10), (TPoint{110, 98})); // 5 degrees would give (110, 99)

    // Turned and sheared, the two mappings undo each other.
    Tool(I, G).Params[2] = GridPi / 3;
    Tool(I, G).RotAngle = 0.3;
    ASSERT_TRUE(ImgToolGridGetAxes(&Buff, I, G, ToImg, ToGrid));
    // Both mappings deliver whole pixels, so a round trip through a sheared grid can miss by the
    // rounding of two steps; hence the tolerance of 2 instead of equality.
    for (TPoint P : {TPoint{0, 0}, TPoint{40, -30}, TPoint{-25, 60}}) {
        const TPoint Back = Map(ToGrid, Map(ToImg, P.X, P.Y).X, Map(ToImg, P.X, P.Y).Y);
        EXPECT_NEAR(Back.X, P.X, 2);
        EXPECT_NEAR(Back.Y, P.Y, 2);
    }
    // A turn of +90 degrees sends the first axis up the screen.
    Tool(I, G).Params[2] = GridPi / 2;
    Tool(I, G).RotAngle = GridPi / 2;
    ASSERT_TRUE(ImgToolGridGetAxes(&Buff, I, G, ToImg, ToGrid));
    EXPECT_EQ(Map(ToImg, 10, 0), (TPoint{100, 90}));
}

TEST_F(ToolGrid, HandlesBoundsAndParameters)
{
    const int32_t G = MakeGrid();
    std::array<TPoint, 8> H;
    // Counts of -1 mean those stored in the tool, here 2 by 2. The eight points are the four
    // corners of the part right of and above the origin, the far ends of the first cell's two
    // axes, and the middles of that cell's right and upper sides.
    ASSERT_TRUE(ImgToolGridGetOutline(&Buff, I, G, -1, -1, H));
    const std::array<TPoint, 8> Want = {
        TPoint{100, 100}, {120, 100}, {120, 80}, {100, 80}, {110, 100}, {100, 90}, {110, 95}, {105, 90}};
    EXPECT_EQ(H, Want);
    ASSERT_TRUE(ImgToolGridGetOutline(&Buff, I, G, 1, 3, H));
    // Counts passed in replace the stored ones: 1 cell of 10 across and 3 up put the far corner at
    // (100 + 10, 100 - 30).
    EXPECT_EQ(H[2], (TPoint{110, 70}));

    TRect R;
    ASSERT_TRUE(ImgToolGridGetBounds(&Buff, I, G, R));
    // The outline covers one quarter, but the bounds take in the cells on both sides of the
    // origin: 100 - 2 * 10 to 100 + 2 * 10.
    EXPECT_EQ(R, (TRect{80, 80, 120, 120}));
    ASSERT_TRUE(ImgToolGetBoundRect(&Buff, I, G, R));
    EXPECT_EQ(R, (TRect{80, 80, 120, 120}));

    // A width of 10.4 is reported as 10, whereas the angle comes back as stored, without the 10
    // degree limit that the axis mapping applies.
    Tool(I, G).Params[0] = 10.4;
    Tool(I, G).Params[2] = 5 * GridPi / 180;
    double Rot = -1, Angle = -1, CW = -1, CH = -1;
    int32_t NX = -1, NY = -1;
    ASSERT_TRUE(ImgToolGridGetParams(&Buff, I, G, Rot, Angle, CW, CH, NX, NY));
    EXPECT_EQ(Rot, 0);
    EXPECT_DOUBLE_EQ(Angle, 5 * GridPi / 180); // as stored
    EXPECT_EQ(CW, 10);
    EXPECT_EQ(CH, 10);
    EXPECT_EQ(NX, 2);
    EXPECT_EQ(NY, 2);
    ASSERT_TRUE(ImgToolGridSetSize(&Buff, I, G, 7, 3));
    EXPECT_EQ(Tool(I, G).DblCoord[1], TDoublePoint(7, 3));

    // The parameters are read and set by position in the record, so a tool of another type has to
    // be refused instead of having its own numbers taken for cell counts.
    const int32_t C = Create(I, ttCircle);
    EXPECT_FALSE(ImgToolGridGetParams(&Buff, I, C, Rot, Angle, CW, CH, NX, NY));
    EXPECT_FALSE(ImgToolGridSetSize(&Buff, I, C, 1, 1));
}

// Cell counts and sizes from a file can be anything: the grid then has no
// bounds, and the rules after an open put it back without raising.
TEST_F(ToolGrid, ValuesBeyondThePixelRangeGiveNoBounds)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const int32_t G = MakeGrid();
    // Filled with numbers so that the check for an empty rectangle below proves that a failed call
    // clears it.
    TRect R{1, 2, 3, 4};
    // In the first row even 7 cells of 1e9 reach 7e9, past the largest 32-bit integer. The other
    // rows spoil one value at a time: the origin, the cell width and the turn.
    for (const auto &[P0, P1, CW, Rot] : std::vector<std::tuple<TDoublePoint, TDoublePoint, double, double>>{
             {{100, 100}, {2e9, 2e9}, 1e9, 0}, // counts held to 7: the cells reach out
             {{NaN, 100}, {2, 2}, 10, 0},
             {{100, 100}, {2, 2}, 1e300, 0},
             {{100, 100}, {2, 2}, 10, NaN}}) {
        // The calls at the end of a pass may alter the tool, so the next row writes its points,
        // parameters and turn afresh.
        TToolImg &T = Tool(I, G);
        T.DblCoord = {P0, P1, {0, 0}};
        T.Params = {CW, 10, GridPi / 2, 0};
        T.RotAngle = Rot;
        EXPECT_FALSE(ImgToolGetBoundRect(&Buff, I, G, R));
        EXPECT_EQ(R, (TRect{0, 0, 0, 0}));
        bool Changed = false;
        // The two -1 arguments stand for any type and any tool. Whether a change is reported is
        // left open here; the point is that neither rule throws.
        EXPECT_NO_THROW(ImgToolResetOutside(&Buff, I, -1, -1, Changed));
        EXPECT_NO_THROW(ImgToolKeepInside(&Buff, I, -1, -1, Changed));
    }
    // A NaN origin counts as outside and comes back.
    Tool(I, G).DblCoord[0] = {NaN, 5};
    bool Changed = false;
    ImgToolResetOutside(&Buff, I, ttGrid, G, Changed);
    EXPECT_TRUE(Changed);
    // The outside origin goes to the middle of the 400 x 300 image, and its valid Y of 5 is not
    // kept.
    EXPECT_EQ(Tool(I, G).DblCoord[0], TDoublePoint(200, 150));
}

// ---- Colour Grid -------------------------------------------------------------

class ToolColorGrid : public ToolFixture {
public:
    // Both stay -1 until Make has run, as the tests need images of different sizes.
    int32_t I = -1, G = -1;
    // Returns void because a failing ASSERT leaves its function by a plain return. That ends Make
    // but not the test, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void Make(int32_t W, int32_t H)
    {
        I = AddImage(W, H);
        G = Create(I, ttColorGrid);
        ASSERT_GE(G, 0);
    }
    // Throws where the tool has no node list, which fails the test with a message instead of
    // following a null pointer. Tests call it again after a size change rather than holding on to
    // the reference.
    tColorPointArr &Nodes()
    {
        const auto &P = Tool(I, G).ColorPoints;
        if (!P)
            throw std::out_of_range("the colour grid has no nodes");
        return *P;
    }
};

// The lattice covers a square of the image's shorter side: 400 pixels run from 0 to 399, and size
// 3 divides them into steps of 399 / 3 = 133. Three cells need four nodes a side, so there are 4 *
// 4 = 16.
TEST_F(ToolColorGrid, SizeLaysTheLatticeOverTheImageSquare)
{
    ASSERT_NO_FATAL_FAILURE(Make(512, 400));
    ASSERT_TRUE(ImgToolColorGridSetSize(&Buff, I, G, 3));
    EXPECT_EQ(Tool(I, G).DblCoord[0], TDoublePoint(0, 0));
    EXPECT_EQ(Tool(I, G).DblCoord[1], TDoublePoint(399, 399));
    ASSERT_EQ(Nodes().ClrPoints.size(), 16u);
    // Nodes are not numbered row by row. The first four fill the 2 by 2 corner and the fifth opens
    // the next column, so a smaller lattice is the beginning of a larger one. Captions give column
    // and row, counted from 1.
    const struct {
        TPoint At;
        const char *Label;
    } Want[] = {{{0, 0}, "1,1"}, {{133, 0}, "2,1"}, {{133, 133}, "2,2"}, {{0, 133}, "1,2"}, {{266, 0}, "3,1"}};
    for (int32_t K = 0; K < 5; ++K) {
        TPoint P;
        QString Caption;
        ASSERT_TRUE(ImgToolColorGridGetNodePoint(&Buff, I, G, K, P));
        ASSERT_TRUE(ImgToolColorGridGetNodeCaption(&Buff, I, G, K, Caption));
        EXPECT_EQ(P, Want[K].At) << K;
        EXPECT_EQ(Caption, QString::fromLatin1(Want[K].Label)) << K;
    }
    int32_t C = 0;
    ASSERT_TRUE(ImgToolColorGridGetSize(&Buff, I, G, C));
    EXPECT_EQ(C, 3);
    // The sizes just outside the accepted range, 0 and 51, are refused.
    EXPECT_FALSE(ImgToolColorGridSetSize(&Buff, I, G, 0));
    EXPECT_FALSE(ImgToolColorGridSetSize(&Buff, I, G, 51));
}

// Since a lattice grows by appending its new column and row, nodes 0 to 15 of size 3 are the same
// nodes at size 4. Marks can then stay at their indices, with no mapping between the sizes.
TEST_F(ToolColorGrid, GrowingAndShrinkingKeepTheMarks)
{
    ASSERT_NO_FATAL_FAILURE(Make(512, 400));
    ASSERT_TRUE(ImgToolColorGridSetSize(&Buff, I, G, 3));
    Nodes().ClrPoints[5].Visible = true;
    Nodes().ClrPoints[5].Color = 0x0000FF;
    Nodes().ClrPoints[15].Visible = true;
    ASSERT_TRUE(ImgToolColorGridSetSize(&Buff, I, G, 4));
    ASSERT_EQ(Nodes().ClrPoints.size(), 25u);
    EXPECT_TRUE(Nodes().ClrPoints[5].Visible);
    EXPECT_EQ(Nodes().ClrPoints[5].Color, 0x0000FFu);
    EXPECT_TRUE(Nodes().ClrPoints[15].Visible);
    // The nine nodes added by growing from 16 to 25 start unmarked and white.
    for (size_t K = 16; K < 25; ++K) {
        EXPECT_FALSE(Nodes().ClrPoints[K].Visible) << K;
        EXPECT_EQ(Nodes().ClrPoints[K].Color, 0xFFFFFFu) << K;
    }
    ASSERT_TRUE(ImgToolColorGridSetActNode(&Buff, I, G, 20));
    ASSERT_TRUE(ImgToolColorGridSetSize(&Buff, I, G, 3));
    // Size 3 ends at node 15, so the active node 20 is pulled back to the last one left and does
    // not point past the list.
    EXPECT_EQ(Nodes().nActNode, 15);
    EXPECT_TRUE(Nodes().ClrPoints[15].Visible);
    EXPECT_FALSE(ImgToolColorGridSetActNode(&Buff, I, G, 16)); // beyond the nodes
}

TEST_F(ToolColorGrid, HitClickAndFind)
{
    // Nodes lie at 0, 100, 200, 300 and 400, and the hit radius is a third of the step.
    ASSERT_NO_FATAL_FAILURE(Make(401, 401)); // step 100 at size 4: a hit radius of 33
    ASSERT_TRUE(ImgToolColorGridSetSize(&Buff, I, G, 4));
    EXPECT_EQ(ImgToolColorGridHitNode(&Buff, I, G, 33, 0), -1); // strict
    EXPECT_EQ(ImgToolColorGridHitNode(&Buff, I, G, 32, 0), 0);
    // Node 2 is at (100, 100), so the point is 32 away from it, just within the radius.
    EXPECT_EQ(ImgToolColorGridHitNode(&Buff, I, G, 100, 132), 2); // labelled 2,2
    // A size parameter changed since does not break the hit test.
    Tool(I, G).Params[0] = 0;
    EXPECT_EQ(ImgToolColorGridHitNode(&Buff, I, G, 32, 0), 0);
    Tool(I, G).Params[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ImgToolColorGridHitNode(&Buff, I, G, 32, 0), 0);
    int32_t C = 0;
    ASSERT_TRUE(ImgToolColorGridGetSize(&Buff, I, G, C));
    // Params[0] is still NaN here, so the size reported is not taken from it.
    EXPECT_EQ(C, 4);

    ASSERT_TRUE(ImgToolColorGridSetDefColor(&Buff, I, G, 3));
    EXPECT_FALSE(ImgToolColorGridSetDefColor(&Buff, I, G, 9));
    bool Visible = false, Mode = false;
    ASSERT_TRUE(ImgToolColorGridGetAddMode(&Buff, I, G, Mode));
    // Adding marks is the mode a new grid starts in, so the click below marks its node without any
    // setup.
    EXPECT_TRUE(Mode);
    ASSERT_TRUE(ImgToolColorGridClickNode(&Buff, I, G, 2));
    ASSERT_TRUE(ImgToolColorGridGetNodeVisible(&Buff, I, G, 2, Visible));
    EXPECT_TRUE(Visible);
    EXPECT_EQ(Nodes().ClrPoints[2].Color, 0x0000FFu);
    // With Ctrl held a click takes the mark off although the add mode is on. The key state is
    // shared by the tools, so it is put back before the next click, which has to mark again.
    ImgToolStateGet()->KeyShiftState = ToolKeyCtrl;
    ASSERT_TRUE(ImgToolColorGridClickNode(&Buff, I, G, 2));
    ImgToolStateGet()->KeyShiftState = 0;
    ASSERT_TRUE(ImgToolColorGridGetNodeVisible(&Buff, I, G, 2, Visible));
    EXPECT_FALSE(Visible);
    ASSERT_TRUE(ImgToolColorGridClickNode(&Buff, I, G, 2));
    // With the add mode off a plain click removes the mark that the click before has just set.
    ASSERT_TRUE(ImgToolColorGridSetAddMode(&Buff, I, G, false));
    ASSERT_TRUE(ImgToolColorGridClickNode(&Buff, I, G, 2));
    ASSERT_TRUE(ImgToolColorGridGetNodeVisible(&Buff, I, G, 2, Visible));
    EXPECT_FALSE(Visible);
    // The hit test gives -1 for a miss, and a click with that index is refused.
    EXPECT_FALSE(ImgToolColorGridClickNode(&Buff, I, G, -1));

    EXPECT_EQ(ImgToolColorGridFindNode(&Buff, I, G, QStringLiteral("2,1")), 1);
    // Captions are compared exactly, so a blank after the comma finds nothing.
    EXPECT_EQ(ImgToolColorGridFindNode(&Buff, I, G, QStringLiteral("2, 1")), -1);

    // Other types have no nodes.
    const int32_t L = Create(I, ttLine);
    EXPECT_EQ(ImgToolColorGridHitNode(&Buff, I, L, 0, 0), -1);
    EXPECT_EQ(ImgToolColorGridFindNode(&Buff, I, L, QStringLiteral("1,1")), -1);
    EXPECT_FALSE(ImgToolColorGridSetSize(&Buff, I, L, 3));
    EXPECT_FALSE(ImgToolColorGridGetNodeVisible(&Buff, I, L, 0, Visible));
}

// Copies of a grid on another image keep their own nodes, marks included.
TEST_F(ToolColorGrid, SynchronisedCopiesKeepTheirNodes)
{
    ASSERT_NO_FATAL_FAILURE(Make(300, 300));
    const int32_t J = AddImage(300, 300);
    ASSERT_TRUE(ImgToolColorGridSetSize(&Buff, I, G, 5));
    ASSERT_TRUE(ImgToolColorGridClickNode(&Buff, I, G, 7));
    int32_t Copy = -1;
    ASSERT_TRUE(ImgToolCopyToImage(&Buff, I, G, J, Copy));
    const TToolImg &C = Tool(J, Copy);
    ASSERT_TRUE(C.ColorPoints);
    // Two tools that shared one list would also share marks and size. The copy must own a separate
    // list with the same content: 6 * 6 = 36 nodes at size 5, node 7 marked.
    EXPECT_NE(C.ColorPoints.get(), Tool(I, G).ColorPoints.get());
    ASSERT_EQ(C.ColorPoints->ClrPoints.size(), 36u);
    EXPECT_TRUE(C.ColorPoints->ClrPoints[7].Visible);
    // Changing one leaves the other.
    ASSERT_TRUE(ImgToolColorGridSetSize(&Buff, J, Copy, 3));
    EXPECT_EQ(Nodes().ClrPoints.size(), 36u);
    EXPECT_TRUE(Nodes().ClrPoints[7].Visible);
}

} // namespace
