// The graph viewer over points of any value (not numbers, infinite, equal or
// falling X), stripes of any limits and a sequence of mouse presses, moves,
// wheel turns, double clicks, keys and added stripes; the overlays are
// painted after each step.
#include "FuzzEntry.h"

#include "app/Settings_U.h"
#include "core/ByteStream_L.h"
#include "services/XMLConfig_L.h"
#include "graphs/CustomGraphViewer_L.h"
#include "graphs/GraphViewer_L.h"

#include <QtCore/QBuffer>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>

namespace {

// The source pointer need not be aligned: stripe limits start at offset 4 and step by 17. Copying
// the bytes avoids a misaligned read, and every bit pattern passes unchanged, NaN and infinities
// included. The caller must guarantee eight readable bytes.
double FuzzDouble(const uint8_t *P)
{
    double D;
    std::memcpy(&D, P, sizeof D);
    return D;
}

} // namespace

int FuzzGraphViewer(const uint8_t *Data, size_t Size)
{
    // The input is a 4-byte head (style, flags, stripe count, event count), then 17-byte stripes
    // (two doubles and a mode byte), then 6-byte events, then the points.
    constexpr size_t Head = 4, StripeSize = 17, EventSize = 6;
    if (Size < Head)
        return 0;
    const uint8_t Style = Data[0], Flags = Data[1];
    // Each count is cut to what still fits, so Size - Pos cannot wrap below zero. With Size 100,
    // Data[2] = 20 and Data[3] = 70, two stripes end at 38, five events end at 68, and the 32
    // bytes left give two points.
    const size_t nStripes = std::min<size_t>(Data[2] % 9, (Size - Head) / StripeSize);
    size_t Pos = Head + nStripes * StripeSize;
    const size_t nEvents = std::min<size_t>(Data[3] % 65, (Size - Pos) / EventSize);
    const uint8_t *Events = Data + Pos;
    Pos += nEvents * EventSize;
    // The rest: points as pairs of doubles, at most 4096 of them.
    const size_t nPoints = std::min<size_t>((Size - Pos) / 16, 4096);

    TCustomGraphViewer V;
    V.SetDefaultViewerParameters();
    V.PlotRect = QRectF(40, 60, 400, 300);
    V.ViewSize = QSizeF(480, 420);
    V.bChangeableVisibleMinMax = Flags & 1;
    V.bVisibleStripes = Flags & 2;
    V.bLockedStripesWidth = Flags & 4;
    V.bStripeLimitedMovement = Flags & 8;
    V.nStripeMode = Flags & 16 ? 1 : 0;
    V.bGraphFittingToMinY = V.bGraphFittingToMaxY = Flags & 32;
    V.bVisibleColorRanges = Flags & 64;
    V.bVisibleMarkers = V.bVisibleStripeCaption = V.bVisibleCursorInfo = V.bVisibleStripeInfo = true;
    V.bGraphBringToFront = Flags & 128;
    V.stUnitX = QStringLiteral("nm");
    V.stUnitY = QStringLiteral("Counts");
    V.SetNumCursor(2);
    V.nActCursor = 0;
    V.CursorArr[0] = TViewerCursor{0, 0, 0xFF, 3, 1, true};
    TSpcToGraphPrm Prm;
    Prm.nStyle = Style % 12;
    for (size_t i = 0; i < nPoints; ++i) {
        const double X = FuzzDouble(Data + Pos + i * 16), Y = FuzzDouble(Data + Pos + i * 16 + 8);
        TViewerPoint P{X, Y, X, 0xFF00};
        // Marker types run 0, 1, 2, 16 and repeat, so four points in a row cover all of them.
        P.nMarkerType = int32_t(i % 4 == 3 ? 16 : i % 4);
        if (i % 5 == 0)
            P.stMarkerText = QStringLiteral("Peak");
        P.bMarkerBounded = i % 2;
        Prm.PointsArr.push_back(P);
    }
    V.AddGraphToViewer(Prm);
    // The ranges are taken from the graph, so it must be added first. The visible range starts
    // equal to the full one, and both may be NaN or infinite here.
    V.dMinX = V.dVisMinX = V.GetAllGraphsMinX();
    V.dMaxX = V.dVisMaxX = V.GetAllGraphsMaxX();
    V.dMinY = V.dVisMinY = V.GetAllGraphsMinY();
    V.dMaxY = V.dVisMaxY = V.GetAllGraphsMaxY();
    for (size_t s = 0; s < nStripes; ++s) {
        const uint8_t *S = Data + Head + s * StripeSize;
        // The two limits go in as read: they may be reversed, equal or not numbers.
        V.AddStripe(FuzzDouble(S), FuzzDouble(S + 8), QString(), tArrPal{}, S[16] % 3);
    }
    QImage Canvas(480, 420, QImage::Format_RGB32);
    // The painter is local, so it ends with each call and the next one can begin on the same
    // canvas. The lengths 400 and 300 are the sides of PlotRect.
    const auto Paint = [&] {
        QPainter P(&Canvas);
        V.BeforeDrawGraph(P);
        V.AfterDrawGraph(P);
        (void)GraphDecimate(V.GraphArr.empty() ? TViewerPointArr() : V.GraphArr[0].Points, V.dVisMinX, V.dVisMaxX, 400);
        (void)V.GetAxisLabels(true, 400);
        (void)V.GetAxisLabels(false, 300);
        (void)V.GetViewInfo();
    };
    Paint();
    for (size_t e = 0; e < nEvents; ++e) {
        const uint8_t *E = Events + e * EventSize;
        // Signed 16-bit positions reach from -32768 to 32767, far outside the 480 x 420 view on
        // every side.
        int16_t X, Y;
        std::memcpy(&X, E + 2, 2);
        std::memcpy(&Y, E + 4, 2);
        const QPointF At(X, Y);
        const uint32_t Shift = E[1] & (GvShift | GvAlt | GvCtrl | GvLeft | GvRight | GvMiddle | GvMeta);
        switch (E[0] % 8) {
        case 0:
            V.DefineMousePlace(At);
            V.OnMouseDown(At, Shift);
            break;
        case 1:
            V.OnMouseMove(At);
            break;
        case 2:
            V.OnMouseUp();
            break;
        case 3:
        case 4:
            V.DefineMousePlace(At);
            V.OnMouseWheel(V.ValueX(At.x()), E[0] % 8 == 3);
            break;
        case 5:
            // The mode comes from the place left by earlier steps, not from this event's point. It
            // is put back to none so that the double click's mode does not carry into the next
            // event.
            V.nMouseMode = V.DefineMouseMode(V.nMousePos, -1);
            V.OnMouseDblClick();
            V.nMouseMode = GvModeNone;
            break;
        case 6:
            V.OnKeyDown(E[1] & 1 ? 37 : 39);
            break;
        default:
            V.AddStripeByMode(E[1] % 3, QString(), tArrPal{}, E[2] % 2);
            break;
        }
        Paint();
    }
    return 0;
}

// The "GraphViewer" element of a settings document applied to a viewer of
// each kind with a graph: the axis labels and the readout are built from
// the precisions read, so a huge one must not build a huge text.
int FuzzGraphConfig(const uint8_t *Data, size_t Size)
{
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Dev(&Bytes);
    Dev.open(QIODevice::ReadOnly);
    TXMLConfig Doc;
    // The result is not checked: whatever a failed load leaves in the document is applied too.
    Doc.LoadFromToStream(Dev);
    // The configurations outlive a call, so they go back to defaults first; otherwise an element
    // absent from this input would keep the previous input's values.
    for (int32_t I = 0; I < GraphViewerConfigCount; ++I)
        GraphViewerSetConfig(I, TGraphViewerConfig());
    SettingsReadGraphViewers(Doc);
    GraphViewerDone();
    GraphViewerInit();
    for (int32_t I = 0; I < GraphViewerConfigCount; ++I) {
        const int32_t h = GraphViewerAlloc();
        TCustomGraphViewer *V = GraphViewerGet(h);
        V->SetNumCursor(2);
        V->nActCursor = 0;
        V->PlotRect = QRectF(40, 10, 400, 200);
        TSpcToGraphPrm P;
        for (int k = 0; k < 8; ++k)
            P.PointsArr.push_back({k * 0.37, k * k * 1.5, k * 0.37, 0xFF});
        P.stName = QStringLiteral("G");
        GraphViewerPutSpc(h, std::move(P));
        GraphViewerApplyConfig(h, GraphViewerGetConfig(I));
        // The pointer is fetched again, so nothing below relies on the viewer staying at the same
        // address across the two calls.
        V = GraphViewerGet(h);
        // Index 3 is the point X = 1.11, Y = 13.5, which gives the readout a real position to
        // format.
        V->SetCursorPosByIndex(0, 3);
        V->bVisibleCursorInfo = true;
        (void)V->GetAxisLabels(true, 400);
        (void)V->GetAxisLabels(false, 200);
        (void)V->GetViewInfo();
    }
    // The viewers made above are dropped and the module is left initialised for the next input.
    GraphViewerDone();
    GraphViewerInit();
    return 0;
}
