#include "graphs/GraphViewer_L.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEdge = 5; // pixels of a stripe's edge regions

bool GraphShown(const TCustomGraphViewer &V, size_t i) { return V.GraphArr[i].bVisible || int32_t(i) == V.nActGraph; }

// Over the graphs that are shown: the first value starts, Better decides.
template <class TValue, class TBetter>
double OverShownGraphs(const TCustomGraphViewer &V, TValue Value, TBetter Better)
{
    bool Any = false;
    double R = 0;
    for (size_t i = 0; i < V.GraphArr.size(); ++i) {
        if (!GraphShown(V, i))
            continue;
        const double X = Value(V.GraphArr[i]);
        if (!Any || Better(X, R))
            R = X;
        Any = true;
    }
    return R;
}

double LocalY(const TViewerGraph &G, double MinX, double MaxX, bool Max)
{
    bool Any = false;
    double R = 0;
    for (const TViewerPoint &P : G.Points) {
        if (P.dX < MinX)
            continue;
        if (P.dX > MaxX)
            break;
        if (!Any || (Max ? P.dY > R : P.dY < R))
            R = P.dY;
        Any = true;
    }
    return R;
}

// The nearest of Values to X (ties take the higher index); -1 outside them.
int32_t NearestIndex(const std::vector<double> &Values, double X)
{
    if (Values.empty() || X < Values.front() || X > Values.back())
        return -1;
    if (Values.size() == 1)
        return 0;
    size_t j = 1;
    while (j < Values.size() - 1 && X > Values[j])
        ++j;
    return std::abs(X - Values[j - 1]) < std::abs(Values[j] - X) ? int32_t(j - 1) : int32_t(j);
}

bool Uniform(const TViewerPointArr &P)
{
    if (P.size() < 3)
        return true;
    const double Step0 = std::abs(P[1].dClbrX - P[0].dClbrX);
    for (size_t k = 1; k + 1 < P.size(); ++k) {
        const double Step = std::abs(P[k + 1].dClbrX - P[k].dClbrX);
        if (Step == 0 || std::abs(Step0 / Step - 1) > 0.1)
            return false;
    }
    return true;
}

} // namespace

void TCustomGraphViewer::SetDefaultViewerParameters()
{
    const int32_t State = nMouseState;
    *this = TCustomGraphViewer();
    nMouseState = State;
}

double TCustomGraphViewer::ValueX(double Px) const
{
    const double W = PlotRect.width();
    return W > 0 ? dVisMinX + (Px - PlotRect.left()) / W * (dVisMaxX - dVisMinX) : dVisMinX;
}

double TCustomGraphViewer::ValueY(double Py) const
{
    const double H = PlotRect.height();
    return H > 0 ? dVisMinY + (PlotRect.bottom() - Py) / H * (dVisMaxY - dVisMinY) : dVisMinY;
}

double TCustomGraphViewer::PixelX(double X) const
{
    const double D = dVisMaxX - dVisMinX;
    return D != 0 ? PlotRect.left() + (X - dVisMinX) / D * PlotRect.width() : PlotRect.left();
}

double TCustomGraphViewer::PixelY(double Y) const
{
    const double D = dVisMaxY - dVisMinY;
    return D != 0 ? PlotRect.bottom() - (Y - dVisMinY) / D * PlotRect.height() : PlotRect.bottom();
}

// ---------------------------------------------------------------------------
// Graphs.

bool TCustomGraphViewer::AddGraphToViewer(const TSpcToGraphPrm &Prm)
{
    TViewerGraph G;
    G.stName = Prm.stName;
    G.stComment = Prm.stComment;
    G.nStyle = Prm.nStyle;
    G.clColor = Prm.Color;
    G.bSingleColor = Prm.bSingleColor;
    G.Points = Prm.PointsArr;
    G.bClbrMonotone = Uniform(G.Points);
    if (!G.bClbrMonotone)
        for (size_t i = 0; i < G.Points.size(); ++i)
            G.Points[i].dX = double(i);
    for (const TViewerPoint &P : G.Points)
        G.BreakPoints.push_back(P.dX);
    GraphArr.push_back(std::move(G));
    nActGraph = int32_t(GraphArr.size()) - 1;
    stUnitX = Prm.stUnitX;
    stUnitY = Prm.stUnitY;
    return !GraphArr.back().Points.empty();
}

bool TCustomGraphViewer::ReplaceGraphToViewer(const TSpcToGraphPrm &Prm)
{
    bool Any = false;
    for (TViewerGraph &G : GraphArr) {
        if (G.stName.compare(Prm.stName, Qt::CaseInsensitive) != 0)
            continue;
        G.stComment = Prm.stComment;
        G.Points = Prm.PointsArr;
        G.BreakPoints.clear();
        for (const TViewerPoint &P : G.Points)
            G.BreakPoints.push_back(P.dX);
        stUnitX = Prm.stUnitX;
        stUnitY = Prm.stUnitY;
        Any = true;
    }
    return Any;
}

void TCustomGraphViewer::ClearGraphs()
{
    GraphArr.clear();
    nActGraph = -1;
}

double TCustomGraphViewer::GetAllGraphsMinX() const
{
    return OverShownGraphs(*this, [](const TViewerGraph &G) { return G.Points.empty() ? 0 : G.Points.front().dX; },
                           std::less<double>());
}

double TCustomGraphViewer::GetAllGraphsMaxX() const
{
    return OverShownGraphs(*this, [](const TViewerGraph &G) { return G.Points.empty() ? 0 : G.Points.back().dX; },
                           std::greater<double>());
}

double TCustomGraphViewer::GetAllGraphsMinY() const
{
    return OverShownGraphs(*this, [](const TViewerGraph &G) { return LocalY(G, -HUGE_VAL, HUGE_VAL, false); },
                           std::less<double>());
}

double TCustomGraphViewer::GetAllGraphsMaxY() const
{
    return OverShownGraphs(*this, [](const TViewerGraph &G) { return LocalY(G, -HUGE_VAL, HUGE_VAL, true); },
                           std::greater<double>());
}

double TCustomGraphViewer::GetAllGraphsLocalMinY(double MinX, double MaxX) const
{
    return OverShownGraphs(*this, [=](const TViewerGraph &G) { return LocalY(G, MinX, MaxX, false); },
                           std::less<double>());
}

double TCustomGraphViewer::GetAllGraphsLocalMaxY(double MinX, double MaxX) const
{
    return OverShownGraphs(*this, [=](const TViewerGraph &G) { return LocalY(G, MinX, MaxX, true); },
                           std::greater<double>());
}

int32_t TCustomGraphViewer::GetNearestValueXIndex(int32_t i, double X) const
{
    if (!IsValidGraph(i))
        return -1;
    std::vector<double> Xs;
    Xs.reserve(GraphArr[size_t(i)].Points.size());
    for (const TViewerPoint &P : GraphArr[size_t(i)].Points)
        Xs.push_back(P.dX);
    return NearestIndex(Xs, X);
}

int32_t TCustomGraphViewer::GetNearestBreakPointIndex(int32_t i, double X) const
{
    return IsValidGraph(i) ? NearestIndex(GraphArr[size_t(i)].BreakPoints, X) : -1;
}

double TCustomGraphViewer::SnapToBreakPoint(int32_t i, double X) const
{
    const int32_t k = GetNearestBreakPointIndex(i, X);
    return k >= 0 ? GraphArr[size_t(i)].BreakPoints[size_t(k)] : X;
}

// ---------------------------------------------------------------------------
// Cursor.

void TCustomGraphViewer::MoveActiveCursorToPixel(double Px)
{
    if (!IsValidCursor(nActCursor) || !IsValidGraph(nActGraph))
        return;
    const double X = ValueX(Px);
    const TViewerGraph &G = GraphArr[size_t(nActGraph)];
    const int32_t b = GetNearestBreakPointIndex(nActGraph, X);
    TViewerCursor &C = CursorArr[size_t(nActCursor)];
    if (b >= 0) {
        C.dX = G.BreakPoints[size_t(b)];
        C.dY = 0;
        for (const TViewerPoint &P : G.Points)
            if (P.dX == C.dX) {
                C.dY = P.dY;
                break;
            }
    } else if (!bStripeLimitedMovement) {
        C.dX = X;
        C.dY = 0;
    }
}

// ---------------------------------------------------------------------------
// Stripes.

void TCustomGraphViewer::AddStripe(double Min, double Max, const QString &Caption, const tArrPal &Pal,
                                   int32_t Orientation)
{
    TViewerStripe S;
    S.Palette = Pal;
    S.nOrientation = Orientation;
    S.Caption = bVisibleStripeCaption ? Caption : QString();
    arrStripes.push_back(S);
    const int32_t k = int32_t(arrStripes.size()) - 1;
    const double Lo = std::min(dMinX, dMaxX), Hi = std::max(dMinX, dMaxX);
    SetStripeMin(k, std::clamp(Min, Lo, Hi));
    SetStripeMax(k, std::clamp(Max, Lo, Hi));
    nActStripe = k;
}

void TCustomGraphViewer::SetStripeMin(int32_t s, double V)
{
    if (IsValidStripe(s)) {
        arrStripes[size_t(s)].dMin = V;
        arrStripes[size_t(s)].dWidth = arrStripes[size_t(s)].dMax - V;
    }
}

void TCustomGraphViewer::SetStripeMax(int32_t s, double V)
{
    if (IsValidStripe(s)) {
        arrStripes[size_t(s)].dMax = V;
        arrStripes[size_t(s)].dWidth = V - arrStripes[size_t(s)].dMin;
    }
}

void TCustomGraphViewer::MoveStripe(int32_t s, int32_t Mode, double Delta)
{
    if (!IsValidGraph(nActGraph) || !IsValidStripe(s) || Delta == 0)
        return;
    TViewerStripe &S = arrStripes[size_t(s)];
    double Lo = S.dMin, Hi = S.dMax;
    const std::vector<double> &Bp = GraphArr[size_t(nActGraph)].BreakPoints;
    const double CursorX = IsValidCursor(nActCursor) ? CursorArr[size_t(nActCursor)].dX : 0;
    if (Mode == GvModeStripeMove && S.nOrientation == 0) {
        Lo = SnapToBreakPoint(nActGraph, Lo + Delta);
        Hi = SnapToBreakPoint(nActGraph, Lo + S.dWidth);
        if (bStripeLimitedMovement && !Bp.empty()) {
            if (Bp.front() <= Lo && Bp.back() < Hi) {
                Hi = Bp.back();
                Lo = SnapToBreakPoint(nActGraph, Hi - S.dWidth);
            } else if (Lo < Bp.front()) {
                Lo = Bp.front();
                Hi = SnapToBreakPoint(nActGraph, Lo + S.dWidth);
            }
        }
    } else if (Mode == GvModeStripeMove) {
        const double d = std::nearbyint(Delta);
        Lo = ValueY(PixelY(Lo) + d);
        Hi = ValueY(PixelY(Hi) + d);
    } else if (Mode >= GvModeStripeLeft && Mode <= GvModeStripeBottom) {
        if (Mode == GvModeStripeLeft)
            Lo = CursorX;
        else if (Mode == GvModeStripeRight)
            Hi = CursorX;
        else if (Mode == GvModeStripeTop)
            Hi = ValueY(nMousePos.y());
        else
            Lo = ValueY(nMousePos.y());
        if (Lo > Hi)
            std::swap(Lo, Hi);
    }
    SetStripeMin(s, Lo);
    SetStripeMax(s, Hi);
}

QRectF TCustomGraphViewer::GetStripeRegionRect(int32_t s, int32_t Region) const
{
    if (!IsValidStripe(s))
        return {};
    const TViewerStripe &S = arrStripes[size_t(s)];
    double L, T, R, B;
    if (S.nOrientation == 0) {
        L = PixelX(S.dMin) - 1;
        R = PixelX(S.dMax) + 1;
        T = PixelY(dVisMaxY) + 1;
        B = PixelY(dVisMinY);
    } else {
        L = PixelX(dVisMinX) - 1;
        R = PixelX(dVisMaxX) + 1;
        T = PixelY(S.dMax) + 1;
        B = PixelY(S.dMin);
    }
    switch (Region) {
    case 0:
        break;
    case 1:
        if (S.nOrientation == 0) {
            L += kEdge;
            R -= kEdge;
        } else {
            T += kEdge;
            B -= kEdge;
        }
        break;
    case 2:
        R = L + kEdge;
        break;
    case 3:
        L = R - kEdge;
        break;
    case 4:
        B = T + kEdge;
        break;
    case 5:
        T = B - kEdge;
        break;
    default:
        return {};
    }
    return QRectF(QPointF(L, T), QPointF(R, B));
}

QRectF TCustomGraphViewer::GetStripeVisibleRect(int32_t s) const
{
    if (!IsValidStripe(s))
        return {};
    const TViewerStripe &S = arrStripes[size_t(s)];
    const QRectF &P = PlotRect;
    if (S.nOrientation == 0)
        return QRectF(QPointF(std::clamp(PixelX(S.dMin), P.left(), P.right()), P.top()),
                      QPointF(std::clamp(PixelX(S.dMax), P.left(), P.right()), P.bottom()));
    return QRectF(QPointF(P.left(), std::clamp(PixelY(S.dMax), P.top(), P.bottom())),
                  QPointF(P.right(), std::clamp(PixelY(S.dMin), P.top(), P.bottom())));
}

namespace {
// Whether P lies in the rectangle, right and bottom edges included.
bool In(const QRectF &R, const QPointF &P)
{
    return P.x() >= R.left() && P.x() <= R.right() && P.y() >= R.top() && P.y() <= R.bottom();
}

bool OnStripe(const TCustomGraphViewer &V, int32_t s, const QPointF &P)
{
    const bool Vertical = V.arrStripes[size_t(s)].nOrientation == 0;
    return In(V.GetStripeRegionRect(s, 1), P) || In(V.GetStripeRegionRect(s, Vertical ? 2 : 4), P) ||
           In(V.GetStripeRegionRect(s, Vertical ? 3 : 5), P);
}
} // namespace

int32_t TCustomGraphViewer::GetStripeIndexByMouse(const QPointF &P) const
{
    if (IsValidStripe(nActStripe) && arrStripes[size_t(nActStripe)].bVisible && OnStripe(*this, nActStripe, P))
        return nActStripe;
    for (size_t s = 0; s < arrStripes.size(); ++s)
        if (arrStripes[s].bVisible && OnStripe(*this, int32_t(s), P))
            return int32_t(s);
    return -1;
}

int32_t TCustomGraphViewer::DefineMouseModeOnStripe(const QPointF &P, int32_t s) const
{
    if (!IsValidStripe(s))
        return -1;
    if (In(GetStripeRegionRect(s, 1), P))
        return GvModeStripeMove;
    const int32_t O = arrStripes[size_t(s)].nOrientation;
    int32_t Mode = -1;
    if (O == 0)
        Mode = In(GetStripeRegionRect(s, 2), P) ? 2 : In(GetStripeRegionRect(s, 3), P) ? 3 : -1;
    else if (O == 1)
        Mode = In(GetStripeRegionRect(s, 4), P) ? 4 : In(GetStripeRegionRect(s, 5), P) ? 5 : -1;
    return Mode > 0 && bLockedStripesWidth ? GvModeStripeMove : Mode;
}

int32_t TCustomGraphViewer::DefineMouseMode(const QPointF &P, int32_t s) const
{
    if (!bVisibleStripes)
        return -1;
    if (IsValidStripe(s) && arrStripes[size_t(s)].bVisible)
        return DefineMouseModeOnStripe(P, s);
    for (size_t i = 0; i < arrStripes.size(); ++i)
        if (arrStripes[i].bVisible)
            if (const int32_t M = DefineMouseModeOnStripe(P, int32_t(i)); M != -1)
                return M;
    return -1;
}

// ---------------------------------------------------------------------------
// Mouse.

void TCustomGraphViewer::DefineMousePlace(const QPointF &P)
{
    const QRectF &R = PlotRect;
    if (In(R, P))
        nMousePlace = 0;
    else if (P.y() > R.bottom() && P.x() >= R.left() && P.x() <= R.right())
        nMousePlace = P.x() < R.center().x() ? 3 : 4;
    else if (P.x() < R.left() && P.y() >= R.top() && P.y() <= R.bottom())
        nMousePlace = P.y() < R.center().y() ? 5 : 6;
    else
        nMousePlace = -1;
}

void TCustomGraphViewer::OnMouseDown(const QPointF &P, uint32_t Shift)
{
    nMousePos = P;
    if (!IsValidGraph(nActGraph))
        return;
    const bool Left = Shift == GvLeft, ShiftLeft = Shift == (GvShift | GvLeft), Right = Shift == GvRight;
    switch (nMousePlace) {
    case 0:
        if (Shift == (GvCtrl | GvLeft)) {
            if (bChangeableVisibleMinMax) {
                dZoomMinX = dZoomMaxX = ValueX(P.x());
                dZoomMinY = dZoomMaxY = ValueY(P.y());
                nMouseMode = GvModeZoomBox;
            }
        } else if (Left && !bGraphDragging) {
            nMouseMode = GvModeCursor;
            if (bVisibleStripes) {
                const int32_t s = GetStripeIndexByMouse(P);
                if (IsValidStripe(s) && arrStripes[size_t(s)].bVisible) {
                    nMouseMode = DefineMouseMode(P, s);
                    nActStripe = s;
                }
            }
            MoveActiveCursorToPixel(P.x());
        } else if (Left || ShiftLeft || Right)
            nMouseMode = GvModePan;
        break;
    case 3:
    case 4:
        if (bChangeableVisibleMinMax)
            nMouseMode = Right || ShiftLeft ? 14 : nMousePlace == 3 ? 10 : 11;
        break;
    case 5:
    case 6:
        if (bChangeableVisibleMinMax)
            nMouseMode = Right || ShiftLeft ? 15 : nMousePlace == 5 ? 13 : 12;
        break;
    default:
        break;
    }
}

void TCustomGraphViewer::OnMouseMove(const QPointF &P)
{
    if (!IsValidGraph(nActGraph))
        return;
    DefineMousePlace(P);
    const double dx = ValueX(P.x()) - ValueX(nMousePos.x());
    const double dy = ValueY(P.y()) - ValueY(nMousePos.y());
    nMouseState = dx != 0 || dy != 0 ? 1 : 0;
    if (nMouseState == 0)
        return;
    const auto FollowY = [&] {
        dVisMinY = bGraphFittingToMinY ? GetAllGraphsLocalMinY(dVisMinX, dVisMaxX) : dVisMinY - dy;
        dVisMaxY = bGraphFittingToMaxY ? GetAllGraphsLocalMaxY(dVisMinX, dVisMaxX) : dVisMaxY - dy;
    };
    if (nMousePlace == 0) {
        if (nMouseMode == GvModeCursor)
            MoveActiveCursorToPixel(P.x());
        else if (nMouseMode >= GvModeStripeMove && nMouseMode <= GvModeStripeBottom) {
            const bool Usable = bVisibleStripes && IsValidStripe(nActStripe) && arrStripes[size_t(nActStripe)].bVisible &&
                                (!bLockedStripesWidth || nMouseMode == GvModeStripeMove);
            if (Usable && arrStripes[size_t(nActStripe)].nOrientation == 0) {
                const double Old = IsValidCursor(nActCursor) ? CursorArr[size_t(nActCursor)].dX : ValueX(nMousePos.x());
                MoveActiveCursorToPixel(P.x());
                const double New = IsValidCursor(nActCursor) ? CursorArr[size_t(nActCursor)].dX : ValueX(P.x());
                MoveStripe(nActStripe, nMouseMode, New - Old);
            } else if (Usable) {
                MoveActiveCursorToPixel(P.x());
                const QPointF Before = nMousePos;
                nMousePos = P;
                MoveStripe(nActStripe, nMouseMode, P.y() - Before.y());
            }
            nMousePos = P;
        } else if (nMouseMode == GvModePan && bChangeableVisibleMinMax) {
            nMousePos = P;
            MoveActiveCursorToPixel(P.x());
            dVisMinX -= dx;
            dVisMaxX -= dx;
            FollowY();
        } else if (nMouseMode == GvModeZoomBox) {
            nMousePos = P;
            const double x = ValueX(P.x()), y = ValueY(P.y());
            if (x > dZoomMinX)
                dZoomMaxX = x;
            else if (x < dZoomMinX)
                dZoomMinX = x;
            if (y < dZoomMaxY)
                dZoomMinY = y;
            else if (y > dZoomMaxY)
                dZoomMaxY = y;
        }
    } else if ((nMousePlace == 3 || nMousePlace == 4) && bChangeableVisibleMinMax) {
        nMousePos = P;
        if (nMouseMode == 10 && nMousePlace == 3)
            dVisMinX -= dx;
        else if (nMouseMode == 11 && nMousePlace == 4)
            dVisMaxX -= dx;
        else if (nMouseMode == 14) {
            dVisMinX -= dx;
            dVisMaxX -= dx;
        }
        if (nMouseMode == 10 || nMouseMode == 11 || nMouseMode == 14)
            FollowY();
    } else if (nMousePlace == 5 && bChangeableVisibleMinMax && !bGraphFittingToMaxY) {
        nMousePos = P;
        if (nMouseMode == 13 || nMouseMode == 15)
            dVisMaxY -= dy;
        if (nMouseMode == 15)
            dVisMinY -= dy;
    } else if (nMousePlace == 6 && bChangeableVisibleMinMax && !bGraphFittingToMinY) {
        nMousePos = P;
        if (nMouseMode == 12 || nMouseMode == 15)
            dVisMinY -= dy;
        if (nMouseMode == 15)
            dVisMaxY -= dy;
    }
}

void TCustomGraphViewer::OnMouseUp()
{
    if (nMouseMode == GvModeZoomBox) {
        bGraphFittingToMinY = bGraphFittingToMaxY = false;
        dVisMinX = dZoomMinX;
        dVisMaxX = dZoomMaxX;
        dVisMinY = dZoomMinY;
        dVisMaxY = dZoomMaxY;
    }
    nMouseMode = GvModeNone;
}

void TCustomGraphViewer::OnMouseWheel(double Center, bool Up)
{
    if (nMousePlace != 0 || !bChangeableVisibleMinMax || !IsValidGraph(nActGraph))
        return;
    const size_t n = GraphArr[size_t(nActGraph)].Points.size();
    // Without points there is nothing to step by.
    if (n == 0)
        return;
    nMouseMode = GvModeWheel;
    const double a = std::abs(Center - dVisMinX) / double(n), b = std::abs(dVisMaxX - Center) / double(n);
    dVisMinX += Up ? a : -a;
    dVisMaxX += Up ? -b : b;
}

void TCustomGraphViewer::OnMouseDblClick()
{
    if (nMousePlace != 0 || nMouseMode != GvModeNone)
        return;
    dVisMinX = GetAllGraphsMinX();
    dVisMaxX = GetAllGraphsMaxX();
    dVisMinY = GetAllGraphsMinY();
    dVisMaxY = GetAllGraphsMaxY();
}

void TCustomGraphViewer::RepaintView() const
{
    if (View)
        QMetaObject::invokeMethod(View.data(), "UpdateFromViewer", Qt::DirectConnection);
}
