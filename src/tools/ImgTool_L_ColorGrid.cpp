// The nodes of Color Grid tools.
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/Img_L.h"

#include <algorithm>
#include <cmath>

// Nodes take their colour from here by clIndColorDefault; entry 0 also serves when that index is
// out of range.
const std::array<uint32_t, 9> ToolColorGridIndexColors = {0xFFFFFF, 0x00FFFF, 0x00FF00, 0x0000FF, 0xFF0000,
                                                          0xFF00FF, 0xFFFF00, 0x00807F, 0x807F00};

// Lays out (Steps + 1) squared nodes, so 4 steps give 25. Because the order goes by rings, a
// node's index stands for the same column and row at any grid size, and colours stay with their
// nodes when the grid grows or shrinks. Ring 1 puts column 1, row 0 at index 1, the corner at 2
// and column 0, row 1 at 3.
bool ToolColorGridInitPoints(tColorPointArr &List, const TPoint &P0, const TPoint &P1, int32_t Steps)
{
    if (Steps < ColorGridMinSteps || Steps > ColorGridMaxSteps)
        return false;
    const int32_t K = Steps + 1;
    List.ClrPoints.resize(size_t(K) * size_t(K));
    // The grid is square: the X extent gives the step both ways.
    const double Step = (double(P1.X) - double(P0.X)) / Steps;
    // Corners from a file may lie far apart: nodes beyond 32 bits are held at its limits.
    const auto Coord = [](double V) { return int32_t(std::clamp(V, -2147483648.0, 2147483647.0)); };
    // Sets only the position and the caption; colour and visibility are left alone, which lets
    // callers lay out an existing set again. Captions count from 1, so column 1, row 0 reads
    // "2,1".
    const auto Place = [&](int32_t Col, int32_t Row, size_t At) {
        tColorPoint &N = List.ClrPoints[At];
        N.Point = {Coord(P0.X + std::nearbyint(Col * Step)), Coord(P0.Y + std::nearbyint(Row * Step))};
        N.stCaption = QString::number(Col + 1) + QLatin1Char(',') + QString::number(Row + 1);
    };
    // Ring r starts at r^2: column r downwards to the corner, then row r leftwards.
    for (int32_t R = 0; R < K; ++R) {
        const size_t Base = size_t(R) * size_t(R);
        for (int32_t J = 0; J <= R; ++J)
            Place(R, J, Base + size_t(J));
        for (int32_t I = R - 1; I >= 0; --I)
            Place(I, R, Base + size_t(2 * R - I));
    }
    // A smaller grid may have lost the active node: with 25 nodes left, 40 becomes 24.
    if (List.nActNode >= int32_t(List.ClrPoints.size()))
        List.nActNode = int32_t(List.ClrPoints.size()) - 1;
    return true;
}

void ToolColorGridAttachRead(TToolImg &Tool, bool KeepNodes)
{
    if (Tool.TypeTool != ttColorGrid)
        return;
    double &Size = Tool.Params[0];
    // Written as a negated range test so that NaN also falls back to 4.
    if (!(Size >= ColorGridMinSteps && Size <= ColorGridMaxSteps))
        Size = 4;
    const auto Corner = [&](size_t I) {
        // A missing corner counts as the origin. With both missing the step is 0 and the nodes
        // share one point.
        return I < Tool.DblCoord.size() ? static_cast<TPoint>(Tool.DblCoord[I]) : TPoint{};
    };
    TPoint P0, P1;
    try {
        P0 = Corner(0);
        P1 = Corner(1);
    } catch (const ERangeError &) {
        // Corners beyond any image: the nodes are laid out on the origin.
    }
    // A new set, rather than clearing the old one, leaves any other record that shares the old set
    // untouched.
    if (!KeepNodes || !Tool.ColorPoints)
        Tool.ColorPoints = std::make_shared<tColorPointArr>();
    ToolColorGridInitPoints(*Tool.ColorPoints, P0, P1, int32_t(std::nearbyint(Size)));
}

// Recovers the step count from the node count: 25 nodes give 5 - 1 = 4. An empty set gives -1,
// which is raised to ColorGridMinSteps.
int32_t ToolColorGridSteps(const tColorPointArr &List)
{
    const auto K = int32_t(std::lround(std::sqrt(double(List.ClrPoints.size())))) - 1;
    return std::clamp(K, ColorGridMinSteps, ColorGridMaxSteps);
}

namespace {

// The node set of a Color Grid tool; nullptr for another type. A grid that
// lost its node set gets an empty one.
tColorPointArr *ColorGridNodes(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->TypeTool != ttColorGrid)
        return nullptr;
    // This makes even the getters able to change the tool: asking about a grid without nodes
    // attaches an empty set.
    if (!T->ColorPoints)
        T->ColorPoints = std::make_shared<tColorPointArr>();
    return T->ColorPoints.get();
}

tColorPoint *ColorGridNode(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node)
{
    tColorPointArr *L = ColorGridNodes(Buff, Index, Tool);
    if (!L || Node < 0 || Node >= int32_t(L->ClrPoints.size()))
        return nullptr;
    // Points into the vector, so it must not be kept across a call that resizes the node set.
    return &L->ClrPoints[size_t(Node)];
}

} // namespace

bool ImgToolColorGridSetSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Steps)
{
    tColorPointArr *L = ColorGridNodes(Buff, Index, Tool);
    if (!L || Steps < ColorGridMinSteps || Steps > ColorGridMaxSteps)
        return false;
    TToolImg &T = *ImgToolGet(Buff, Index, Tool);
    T.Params[0] = Steps;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // The grid covers a square of the shorter side from the top left corner. A 640 by 480 image
    // gives corners 0 and 479, and 4 steps then put the columns at 0, 120, 240, 359 and 479.
    const int32_t M = std::min(W, H);
    // Taken before the layout resizes the set. Nodes below this count keep their colour and
    // visibility; growing from 25 to 36 nodes resets only 25 to 35, to white and hidden.
    const size_t Kept = L->ClrPoints.size();
    T.DblCoord.resize(std::max<size_t>(T.DblCoord.size(), 2));
    T.DblCoord[0] = {0, 0};
    T.DblCoord[1] = {double(M - 1), double(M - 1)};
    ToolColorGridInitPoints(*L, {0, 0}, {M - 1, M - 1}, Steps);
    for (size_t K = Kept; K < L->ClrPoints.size(); ++K) {
        L->ClrPoints[K].Color = 0xFFFFFF;
        L->ClrPoints[K].Visible = false;
    }
    ImgToolClearLegendCache(Buff, Index, Tool);
    return true;
}

bool ImgToolColorGridGetSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &Steps)
{
    const tColorPointArr *L = ColorGridNodes(Buff, Index, Tool);
    if (!L)
        return false;
    const double P = ImgToolGet(Buff, Index, Tool)->Params[0];
    // A size parameter out of range is not trusted; the steps then come from the node count.
    Steps = P >= ColorGridMinSteps && P <= ColorGridMaxSteps ? int32_t(std::nearbyint(P))
                                                              : ToolColorGridSteps(*L);
    return true;
}

bool ImgToolColorGridSetActNode(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node)
{
    if (!ColorGridNode(Buff, Index, Tool, Node))
        return false;
    ColorGridNodes(Buff, Index, Tool)->nActNode = Node;
    return true;
}

int32_t ImgToolColorGridHitNode(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y)
{
    const tColorPointArr *L = ColorGridNodes(Buff, Index, Tool);
    if (!L)
        return -1;
    const auto &P = ImgToolGet(Buff, Index, Tool)->DblCoord;
    if (P.size() < 2)
        return -1;
    // A third of the node spacing, from the node set's own size: a size
    // parameter changed since may be anything.
    int64_t Hr = 0;
    try {
        const TPoint A = DoublePointRound(P[0]), B = DoublePointRound(P[1]);
        // With corners at 0 and 479 and 4 steps this is 479 / 12, rounded to 40. The comparisons
        // below are strict, so a hit lies at most 39 pixels from the node on either axis, and a
        // value of 0 or less hits nothing. Hr has 64 bits so that adding it to a node near the
        // 32-bit limits cannot overflow.
        Hr = RoundToInt32((double(B.X) - A.X) / (3.0 * ToolColorGridSteps(*L)));
    } catch (const EPictoraError &) {
        return -1;
    }
    for (size_t K = 0; K < L->ClrPoints.size(); ++K) {
        const TPoint &N = L->ClrPoints[K].Point;
        if (N.X - Hr < X && X < N.X + Hr && N.Y - Hr < Y && Y < N.Y + Hr)
            return int32_t(K);
    }
    return -1;
}

bool ImgToolColorGridClickNode(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node)
{
    tColorPoint *N = ColorGridNode(Buff, Index, Tool, Node);
    if (!N)
        return false;
    const tColorPointArr &L = *ColorGridNodes(Buff, Index, Tool);
    // Outside add mode, or with Ctrl held, a click hides the node but leaves its colour.
    if (!L.bIsAddedMode || (ImgToolStateGet()->KeyShiftState & ToolKeyCtrl)) {
        N->Visible = false;
        return true;
    }
    N->Visible = true;
    const int32_t C = L.clIndColorDefault;
    N->Color = ToolColorGridIndexColors[C >= 0 && C < 9 ? size_t(C) : 0];
    return true;
}

bool ImgToolColorGridGetNodeVisible(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node,
                                    bool &Visible)
{
    // Cleared first, so the caller gets a defined value even when the node does not exist.
    Visible = false;
    const tColorPoint *N = ColorGridNode(Buff, Index, Tool, Node);
    if (!N)
        return false;
    Visible = N->Visible;
    return true;
}

bool ImgToolColorGridGetNodeCaption(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node,
                                    QString &Caption)
{
    Caption.clear();
    const tColorPoint *N = ColorGridNode(Buff, Index, Tool, Node);
    if (!N)
        return false;
    Caption = N->stCaption;
    return true;
}

// The caption must match exactly, as "column,row" counted from 1; the first match wins and -1
// means none.
int32_t ImgToolColorGridFindNode(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Caption)
{
    const tColorPointArr *L = ColorGridNodes(Buff, Index, Tool);
    if (!L)
        return -1;
    for (size_t K = 0; K < L->ClrPoints.size(); ++K)
        if (L->ClrPoints[K].stCaption == Caption)
            return int32_t(K);
    return -1;
}

bool ImgToolColorGridGetNodePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node,
                                  TPoint &Point)
{
    // Unlike the two getters above, a missing node leaves the output as it was.
    const tColorPoint *N = ColorGridNode(Buff, Index, Tool, Node);
    if (!N)
        return false;
    Point = N->Point;
    return true;
}

bool ImgToolColorGridSetDefColor(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t ColorIndex)
{
    tColorPointArr *L = ColorGridNodes(Buff, Index, Tool);
    if (!L || ColorIndex < 0 || ColorIndex >= int32_t(ToolColorGridIndexColors.size()))
        return false;
    // Used by later clicks in add mode; nodes already coloured do not change.
    L->clIndColorDefault = ColorIndex;
    return true;
}

bool ImgToolColorGridGetDefColor(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &ColorIndex)
{
    const tColorPointArr *L = ColorGridNodes(Buff, Index, Tool);
    if (!L)
        return false;
    ColorIndex = L->clIndColorDefault;
    return true;
}

bool ImgToolColorGridSetAddMode(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Mode)
{
    tColorPointArr *L = ColorGridNodes(Buff, Index, Tool);
    if (!L)
        return false;
    L->bIsAddedMode = Mode;
    return true;
}

bool ImgToolColorGridGetAddMode(PImgBuffer Buff, int32_t Index, int32_t Tool, bool &Mode)
{
    const tColorPointArr *L = ColorGridNodes(Buff, Index, Tool);
    if (!L)
        return false;
    Mode = L->bIsAddedMode;
    return true;
}
