#include "toolkinds/ImgToolMode_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"
#include "toolkinds/ToolLabel_L.h"

#include <array>
#include <algorithm>
#include <cmath>

TPoint ToolDrawOrigin{0, 0};
TToolMetricDrawFn ToolMetricDrawHook = nullptr;
TToolMetricLayoutFn ToolMetricLayoutHook = nullptr;
bool (*PolygnGroupIsSelectedHook)(int32_t Group) = nullptr;

namespace {

// Restores the published origin when the drawing ends, however it ends.
class TOriginScope {
public:
    explicit TOriginScope(TPoint P) : FOld(ToolDrawOrigin) { ToolDrawOrigin = P; }
    ~TOriginScope() { ToolDrawOrigin = FOld; }
    TOriginScope(const TOriginScope &) = delete;
    TOriginScope &operator=(const TOriginScope &) = delete;

private:
    TPoint FOld;
};

class TContextCanvasScope {
public:
    TContextCanvasScope(tBufPxl &Bp, TCanvas *C) : FBp(Bp), FOld(Bp.bpCanvas) { Bp.bpCanvas = C; }
    ~TContextCanvasScope() { FBp.bpCanvas = FOld; }
    TContextCanvasScope(const TContextCanvasScope &) = delete;
    TContextCanvasScope &operator=(const TContextCanvasScope &) = delete;

private:
    tBufPxl &FBp;
    TCanvas *FOld;
};

// The handle size of one tool's drawing and the fill colour of its closed
// shapes (its own colour); both come back however the drawing ends.
class TToolDrawScope {
public:
    TToolDrawScope(double Zoom, uint32_t Fill) : FHandle(Zoom) { BufPxlFillColor = Fill; }
    ~TToolDrawScope() { BufPxlFillColor = BufPxlFillColorDefault; }
    TToolDrawScope(const TToolDrawScope &) = delete;
    TToolDrawScope &operator=(const TToolDrawScope &) = delete;

private:
    TToolHandleScope FHandle;
};

// Draws one visible tool of the list. A tool whose numbers no window can
// show (not finite, or beyond 32 bits once zoomed) is refused by the range
// checks of the drawing: it is left out and the others are drawn.
void DrawListed(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas *Canvas, double Zoom, bool DrawLabel,
                bool ScaleFont, bool ForPrint)
{
    try {
        ToolKindDraw(Buff, Index, Tool, Canvas, Zoom, true, DrawLabel, ScaleFont, ForPrint);
    } catch (const EPictoraError &) {
    }
}

} // namespace

TToolHandleScope::TToolHandleScope(double Zoom) : FKept(ToolHandleSize)
{
    const double Scaled = Zoom > 0 && std::isfinite(Zoom) ? std::nearbyint(FKept / Zoom) : FKept;
    ToolHandleSize = Scaled < 1 ? 1 : int32_t(std::min(Scaled, 1e6));
}

TToolHandleScope::~TToolHandleScope() { ToolHandleSize = FKept; }

void ToolKindSetDraw(int32_t ToolType, TToolKindDrawFn Fn)
{
    const TToolKind *Old = ToolKindFind(ToolType);
    if (!Old && !Fn)
        return;
    TToolKind K = Old ? *Old : TToolKind{};
    K.Draw = Fn;
    ToolKindRegister(ToolType, K);
}

void ToolMetricDraw(PImgBuffer Buff, int32_t Index, double Zoom, TCanvas *Canvas, const TRect &Place, bool ScaleFont)
{
    if (Canvas && ToolMetricDrawHook && ImgIndexValid(Buff, Index))
        ToolMetricDrawHook(Buff, Index, Zoom, *Canvas, Place, ScaleFont);
}

bool ToolMetricLayout(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas *Canvas, TRect &Box,
                      TRect &Bar, TRect &Text, int32_t &BarLength, bool ScaleFont)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!Canvas || !T || T->TypeTool != ttMetric || !ToolMetricLayoutHook)
        return false;
    return ToolMetricLayoutHook(Buff, Index, Tool, Zoom, *Canvas, Box, Bar, Text, BarLength, ScaleFont);
}

void ToolPrepareCanvas(const TToolImg &T, TCanvas &Canvas)
{
    Canvas.Pen.Color = T.Select ? ToolSelectedPenColor : T.Color;
    Canvas.Pen.Width = 0;
    Canvas.Font.Name = T.FontName;
    Canvas.Font.Height = -std::clamp(T.FontSize, 5, ToolFontSizeMax);
    Canvas.Font.Color = T.FontColor;
    Canvas.Font.Style = T.FontStyle;
    Canvas.Brush.Color = T.Color;
}

namespace {
// Every point finite and, zoomed, within 2^30 of the origin: the kinds add
// handles, guides and boxes to window points without overflowing.
bool ToolWithinDrawRange(const TToolImg &T, double Zoom)
{
    const double Limit = double(1 << 30) / std::max(std::fabs(Zoom), 1e-9);
    for (const TDoublePoint &P : T.DblCoord)
        if (!(std::fabs(P.X) <= Limit && std::fabs(P.Y) <= Limit))
            return false;
    return true;
}
} // namespace

void ToolKindDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas *Canvas, double Zoom, bool Prepare,
                  bool DrawLabel, bool ScaleFont, bool ForPrint)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    // Without preparation nothing is drawn; the canvas is not left in the
    // tool either, where a copy of the tool would outlive it.
    if (!Canvas || !T || !Prepare || !ToolWithinDrawRange(*T, Zoom))
        return;
    // The kinds draw through the tool's context, which takes its pen from the
    // canvas; a scratch canvas must not outlive the draw in the tool.
    const TContextCanvasScope ContextCanvas(T->BufPxl, Canvas);
    BufPxlForget(T->BufPxl);
    ToolPrepareCanvas(*T, *Canvas);
    const TToolDrawScope Settings(Zoom, T->Color);
    if (T->TypeTool == ttMetric)
        ToolMetricDraw(Buff, Index, Zoom, Canvas, TRect{-1, -1, -1, -1}, ScaleFont);
    else if (const TToolKind *K = ToolKindFind(T->TypeTool); K && K->Draw)
        K->Draw(Buff, Index, Tool, *Canvas, Zoom, ForPrint);
    ToolDrawNumbers(Buff, Index, Tool, Canvas, Zoom);
    if (DrawLabel)
        ToolKindDrawLabel(Buff, Index, Tool, Zoom, 0, 0, Canvas, ScaleFont);
}

void ImgToolsDrawAll(PImgBuffer Buff, int32_t Index, int32_t OriginX, int32_t OriginY, double Zoom,
                     TCanvas *Canvas, bool DrawLabels, bool DrawScaleBar, bool ScaleFont, bool ForPrint)
{
    if (!Canvas || !ImgIndexValid(Buff, Index))
        return;
    const TOriginScope Origin(TPoint{int32_t(std::nearbyint(OriginX * Zoom)), int32_t(std::nearbyint(OriginY * Zoom))});
    const tToolImgArr &List = Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr;
    for (size_t i = 0; i < List.size(); ++i) {
        const PToolImg T = List[i].get();
        if (!T || !T->Visible)
            continue;
        bool Labels = DrawLabels, Scaled = ScaleFont;
        const TToolKind *K = ToolKindFind(T->TypeTool);
        if (!K || !K->DrawInList || K->DrawInList(*T, ForPrint, Labels, Scaled))
            DrawListed(Buff, Index, int32_t(i), Canvas, Zoom, Labels, Scaled, ForPrint);
        // A tool that may be gone by the next drawing keeps no saved pixels.
        if (const PToolImg Kept = ImgToolGet(Buff, Index, int32_t(i)))
            BufPxlForget(Kept->BufPxl);
    }
    if (DrawScaleBar && ImgToolIsTypeVisible(Buff, Index, ttMetric, -1))
        ToolMetricDraw(Buff, Index, Zoom, Canvas, TRect{-1, -1, -1, -1}, false);
}

void ToolDrawActivePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() <= 1 || !T->BufPxl.bpCanvas)
        return;
    int32_t Active = -1;
    if (!ImgToolFindActive(Buff, Index, T->TypeTool, T->SubType, Active) || Active != Tool)
        return;
    const bool Vertices = ToolKindVertexList(T->TypeTool, T->SubType);
    const bool Polygon = Vertices && ToolKindIs(T->TypeTool, &TToolKind::ClosedVertices);
    const bool Polyline = Vertices && !Polygon;
    const tImgToolState &S = *ImgToolStateGet();
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(Buff, S.hMouseImg, Mode, NT, NS);
    const bool Creating = Mode == tmCreating || Mode == tmCreatingArc;
    const int32_t N = int32_t(std::min<size_t>(T->DblCoord.size(), INT32_MAX));
    const auto W = [&](int32_t I) { return ToolToWindow(Zoom, ToolRoundPoint(T->DblCoord[size_t(I)])); };
    int32_t A = T->iActPoint;
    const int32_t Sm = T->nShowMode;
    std::vector<TPoint> M;
    if (Polygon || Polyline) {
        if (Creating) {
            M = {W(N - 1), W(N - 2)};
            A = N - 1;
        } else if (Sm == 0) {
            if (A == 0)
                M = Polygon ? std::vector<TPoint>{W(N - 1), W(0), W(1)} : std::vector<TPoint>{W(0), W(1)};
            else if (A == N - 1)
                M = Polygon ? std::vector<TPoint>{W(0), W(N - 1), W(N - 2)} : std::vector<TPoint>{W(N - 1), W(N - 2)};
            else if (A > 0 && A < N - 1)
                M = {W(A - 1), W(A), W(A + 1)};
        } else if (Sm == 1) {
            // An active vertex from a file may lie past the list: nothing marked then.
            if (Polygon && A == N - 1)
                M = {W(N - 1), W(0)};
            else if (A >= 0 && A < N - 1)
                M = {W(A), W(A + 1)};
        }
    }
    TCanvas &C = *T->BufPxl.bpCanvas;
    const uint32_t Pen = C.Pen.Color, Brush = C.Brush.Color;
    const int32_t Width = C.Pen.Width;
    C.Pen.Color = 0x0000FF;
    C.Brush.Color = 0x0000FF;
    if (!M.empty()) {
        C.Pen.Width = S.IsStripePolyline ? ToolRoundInt(Zoom * T->Params[1]) : 0;
        BufPxlPolyline(T->BufPxl, M, int32_t(M.size()) - 1, 0, false);
        C.Pen.Width = Width;
    }
    int32_t R = 0;
    ScaleMul(Zoom, ToolHandleSize, R);
    if (Sm == 0) {
        if (Creating ? M.size() > 1 : A >= 0 && A <= N - 1) {
            const TPoint P = W(Creating ? N - 1 : A);
            BufPxlCircle(T->BufPxl, P.X, P.Y, R, BufPxlTranslucentFill);
        }
    }
    C.Pen.Color = Pen;
    C.Brush.Color = Brush;
}
