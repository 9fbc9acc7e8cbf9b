/*
 * Checks the order in which a tool's handles are visited when stepping forwards or backwards. A
 * test writes the current handle into Hitplace, calls the step and reads Hitplace back; for
 * polygons and polylines the active point and the show mode move along with it. The order depends
 * on type and sub-type, for lines and line stripes also on whether the buffer's spectrum window is
 * shown, and for circles on a setting of the image.
 */
#include "tools/ImgTool_L.h"

#include "ToolFixture.h"
#include "graphs/CustomGraphViewer_L.h"

#include <QtCore/QObject>

namespace {

class ToolHandles : public ToolFixture {
public:
    int32_t I = -1;
    void SetUp() override
    {
        ToolFixture::SetUp();
        I = AddImage(100, 100);
    }
    // The points are left at zero: these tests depend on how many there are, not on where they
    // lie.
    int32_t Make(int32_t Type, int32_t Sub, int32_t Points)
    {
        const int32_t T = Create(I, Type);
        Tool(I, T).SubType = Sub;
        Tool(I, T).DblCoord.assign(size_t(Points), TDoublePoint{});
        return T;
    }
    // The handle after H, forwards or backwards.
    int32_t Step(int32_t T, int32_t H, bool Next)
    {
        // The step has to report success even where the handle stays the same, so false is
        // reserved for tools that have no handle order.
        Tool(I, T).Hitplace = H;
        EXPECT_TRUE(Next ? ImgToolNextHitplace(&Buff, I, T) : ImgToolPrevHitplace(&Buff, I, T));
        return Tool(I, T).Hitplace;
    }
};

// The buffer's spectrum window, shown or hidden.
class TSpectrumWindow {
public:
    // Ties a viewer to the form and enters it as the buffer's spectrum window. The buffer is held
    // by reference, so it must outlive this object.
    explicit TSpectrumWindow(tImgBuff &B) : FBuff(B), FViewer(GraphViewerAlloc())
    {
        GraphViewerAttachForm(FViewer, &FForm);
        FBuff.nSpcWnd = FViewer;
    }
    // The buffer forgets the viewer before it is closed, and the form is detached while it still
    // exists, since members are destroyed after this body.
    ~TSpectrumWindow()
    {
        FBuff.nSpcWnd = -1;
        GraphViewerDetachForm(FViewer);
        GraphViewerClose(FViewer);
    }
    // A plain QObject serves as the form: setting the property creates it dynamically, so no real
    // window is needed.
    void Show(bool Visible) { FForm.setProperty("visible", Visible); }

private:
    tImgBuff &FBuff;
    QObject FForm;
    int32_t FViewer;
};

// One chain of expected handles per direction. {10, 1, 5, 10} reads as 10 to 1, 1 to 5 and 5 back
// to 10, so a chain that returns to an earlier handle also proves that the cycle closes.
struct THandleCase {
    const char *Name;
    int32_t Type, Sub;
    bool Spectrum;
    std::vector<int32_t> Next; // each entry steps forward to the following one
    std::vector<int32_t> Prev;
};

TEST_F(ToolHandles, OrdersPerType)
{
    // A chain may begin outside its cycle: for two circles 10 leads to 1, but the cycle is 1, 2, 9
    // and does not come back to 10. With the spectrum shown a line also gets handles 2 and 6.
    const std::vector<THandleCase> Cases = {
        {"line", ttLine, 0, false, {10, 1, 5, 10}, {10, 5, 1, 10}},
        {"line, spectrum shown", ttLine, 0, true, {10, 1, 2, 6, 5, 10}, {10, 5, 6, 2, 1, 10}},
        {"rectangle", ttRectangle, 0, false, {2, 1, 8, 7, 6, 5, 4, 3, 9, 2}, {2, 9, 3, 4, 5, 6, 7, 8, 1, 2}},
        {"two circles", ttDblCircle, -1, false, {10, 1, 2, 9, 1}, {10, 2, 1, 9, 2}},
        {"arc", ttDblCircle, 1, false, {10, 7, 6, 4, 5, 9, 7}, {10, 5, 4, 6, 7, 9, 5}},
        {"line stripe", ttLineStripe, 0, false, {10, 2, 1, 8, 4, 5, 10}, {10, 5, 4, 8, 1, 2, 10}},
        {"line stripe, spectrum", ttLineStripe, 0, true, {6, 1, 8, 4, 5, 3, 10}, {2, 3, 10}},
        {"sector", ttSector, 0, false, {1, 2, 3, 4, 5, 10, 1}, {1, 10, 5, 4, 3, 2, 1}},
        {"ellipse", ttEllipse, 0, false, {10, 1, 5, 2, 6, 7, 10}, {10, 7, 6, 2, 5, 1, 10}},
        {"grid", ttGrid, 0, false, {1, 4, 3, 1}, {1, 3, 4, 1}},
    };
    TSpectrumWindow Spectrum(Buff);
    for (const THandleCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Set for each case before stepping, because the window is the same object throughout and
        // keeps its last state.
        Spectrum.Show(C.Spectrum);
        const int32_t T = Make(C.Type, C.Sub, 4);
        // Written as K + 1 < size, not K < size - 1, which would wrap round to a huge number for
        // an empty chain.
        for (size_t K = 0; K + 1 < C.Next.size(); ++K)
            EXPECT_EQ(Step(T, C.Next[K], true), C.Next[K + 1]) << "from " << C.Next[K];
        for (size_t K = 0; K + 1 < C.Prev.size(); ++K)
            EXPECT_EQ(Step(T, C.Prev[K], false), C.Prev[K + 1]) << "back from " << C.Prev[K];
    }
}

TEST_F(ToolHandles, CatchAllsAndHandlesOutsideTheOrder)
{
    const int32_t A = Make(ttDblCircle, 1, 3);
    // Handle 2 is not in the arc's order 7, 6, 4, 5, 9. Double circles fall back to 9 from such a
    // handle.
    EXPECT_EQ(Step(A, 2, true), 9); // not another handle
    const int32_t D = Make(ttDblCircle, -1, 3);
    EXPECT_EQ(Step(D, 6, false), 9);
    const int32_t O = Make(ttDblCircle, 4, 3);
    EXPECT_EQ(Step(O, 6, true), 6); // a sub-type without an order: nothing
    const int32_t R = Make(ttRectangle, 0, 4);
    EXPECT_EQ(Step(R, 3, true), 9);
    EXPECT_EQ(Step(R, 3, false), 4);
    // A rectangle, unlike a double circle, keeps a handle it does not know.
    EXPECT_EQ(Step(R, 42, true), 42);

    // A Circle steps onto its rim only where circles may be resized.
    const int32_t C = Make(ttCircle, 0, 1);
    Opr(I).bIsSizeCircleEnable = false;
    // With resizing off, 1 is the sole stop: it leads to itself, and a tool left on 2 returns to
    // it.
    EXPECT_EQ(Step(C, 1, true), 1);
    EXPECT_EQ(Step(C, 2, true), 1);
    Opr(I).bIsSizeCircleEnable = true;
    EXPECT_EQ(Step(C, 1, false), 2);

    // For these types both steps return false and must leave Hitplace alone.
    for (int32_t Type : {ttStripe, ttMarker, ttCursor, ttBlob, ttColorGrid}) {
        const int32_t T = Make(Type, 0, 3);
        Tool(I, T).Hitplace = 1;
        EXPECT_FALSE(ImgToolNextHitplace(&Buff, I, T)) << Type;
        EXPECT_FALSE(ImgToolPrevHitplace(&Buff, I, T)) << Type;
        EXPECT_EQ(Tool(I, T).Hitplace, 1);
    }
    EXPECT_FALSE(ImgToolNextHitplace(&Buff, I, 99));
}

// The three fields that together name a position on a polygon or polyline, compared as one value:
// the handle, the index of the point, and a show mode of 0 for the vertex or 1 for the side that
// starts there.
struct TVertexState {
    int32_t Hit, Act, Show;
    bool operator==(const TVertexState &) const = default;
};

TVertexState StateOf(const TToolImg &T) { return {T.Hitplace, T.iActPoint, T.nShowMode}; }

// Forwards the walk alternates vertex and edge: vertex 0, edge 0, vertex 1 and so on to edge 3,
// which closes the four points, then the whole polygon as handle 9. Backwards it runs the other
// way.
TEST_F(ToolHandles, PolygonVerticesAndEdges)
{
    const int32_t P = Make(ttPolygon, 1, 4);
    TToolImg &T = Tool(I, P);
    T.Hitplace = 9;
    ASSERT_TRUE(ImgToolNextHitplace(&Buff, I, P));
    EXPECT_EQ(StateOf(T), (TVertexState{1, 0, 0}));
    ASSERT_TRUE(ImgToolNextHitplace(&Buff, I, P));
    EXPECT_EQ(StateOf(T), (TVertexState{10, 0, 1}));
    ASSERT_TRUE(ImgToolNextHitplace(&Buff, I, P));
    EXPECT_EQ(StateOf(T), (TVertexState{1, 1, 0}));
    T.iActPoint = 3;
    T.nShowMode = 1;
    ASSERT_TRUE(ImgToolNextHitplace(&Buff, I, P));
    EXPECT_EQ(T.Hitplace, 9); // past the last edge: the whole polygon

    ASSERT_TRUE(ImgToolPrevHitplace(&Buff, I, P));
    EXPECT_EQ(StateOf(T), (TVertexState{10, 3, 1}));
    ASSERT_TRUE(ImgToolPrevHitplace(&Buff, I, P));
    EXPECT_EQ(StateOf(T), (TVertexState{1, 3, 0}));
    ASSERT_TRUE(ImgToolPrevHitplace(&Buff, I, P));
    // Backwards from vertex 3 comes edge 2. Here the handle stays 1, so the show mode is what
    // tells it from a vertex.
    EXPECT_EQ(StateOf(T), (TVertexState{1, 2, 1}));
    T = Tool(I, P);
    T.iActPoint = 0;
    T.nShowMode = 0;
    ASSERT_TRUE(ImgToolPrevHitplace(&Buff, I, P));
    EXPECT_EQ(T.Hitplace, 9);

    // Free-hand polygons have no vertex handles.
    const int32_t F = Make(ttPolygon, 0, 4);
    Tool(I, F).Hitplace = 9;
    EXPECT_FALSE(ImgToolNextHitplace(&Buff, I, F));
    EXPECT_EQ(StateOf(Tool(I, F)), (TVertexState{9, 0, 0}));
}

// Three points give two segments and no closing one. The handle is 4 throughout, and the last
// vertex wraps straight to the first, with no stop for the whole tool between them.
TEST_F(ToolHandles, PolylineVerticesAndSegments)
{
    const int32_t P = Make(ttPolyline, 0, 3);
    TToolImg &T = Tool(I, P);
    T.Hitplace = 4;
    T.iActPoint = 2;
    T.nShowMode = 0;
    ASSERT_TRUE(ImgToolNextHitplace(&Buff, I, P));
    EXPECT_EQ(StateOf(T), (TVertexState{4, 0, 0}));
    ASSERT_TRUE(ImgToolPrevHitplace(&Buff, I, P));
    EXPECT_EQ(StateOf(T), (TVertexState{4, 2, 0}));
    ASSERT_TRUE(ImgToolPrevHitplace(&Buff, I, P));
    // Segment 1 joins vertices 1 and 2, so it comes before vertex 2 on the way back.
    EXPECT_EQ(StateOf(T), (TVertexState{4, 1, 1}));
    ASSERT_TRUE(ImgToolNextHitplace(&Buff, I, P));
    EXPECT_EQ(StateOf(T), (TVertexState{4, 2, 0}));
    // No segment follows the last vertex: stepping on stays on it.
    T.nShowMode = 1;
    ASSERT_TRUE(ImgToolNextHitplace(&Buff, I, P));
    EXPECT_EQ(StateOf(T), (TVertexState{4, 2, 0}));

    const int32_t S = Make(ttPolyline, 1, 3);
    EXPECT_FALSE(ImgToolNextHitplace(&Buff, I, S));
}

} // namespace
