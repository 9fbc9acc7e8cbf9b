// Text on a see-through box through a tool's drawing context.
#include "toolkinds/ImgToolMode_L.h"

#include "core/Array_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int32_t PoolPaintRows = 128;

bool BurnsColour(int32_t Type) { return Type >= itRGB24 && Type <= itRGBF32; }

// The box of a text at (X, Y), or false when it lies beyond the 32-bit range.
bool TextBox(int32_t X, int32_t Y, const QSize &Size, TRect &S)
{
    const int64_t R = int64_t(X) + Size.width(), B = int64_t(Y) + Size.height();
    if (R > INT32_MAX || B > INT32_MAX)
        return false;
    S = {X, Y, int32_t(R), int32_t(B)};
    return true;
}

// Burns the text: composed on a surface of the part inside the array only,
// then each covered pixel written through the context (which keeps what it
// overwrites). Monochrome targets get black text on a white box.
void BurnText(tBufPxl &Ctx, TCanvas &C, const TRect &S, const QString &Text, int32_t Transparency)
{
    const bool Mono = !BurnsColour(Ctx.DstType) || !BurnsColour(Ctx.ArrType);
    ToolBurnPainted(Ctx, S, [&](TCanvas &SC, const TRect &Local) {
        SC.Font = C.Font;
        SC.Brush = C.Brush;
        if (Mono) {
            SC.Font.Color = clBlack;
            SC.Brush.Color = clWhite;
        }
        // Burned pixels are all or nothing: a box at least half opaque is
        // kept, and 255 is opaque as on the canvas.
        if (SC.Brush.Style != bsClear && (Transparency < 128 || Transparency == 255))
            SC.FillRect(Local);
        SC.Brush.Style = bsClear;
        SC.TextBlock(Local, Text, false);
    });
}

} // namespace

void ToolBurnPainted(tBufPxl &Ctx, const TRect &S, const std::function<void(TCanvas &, const TRect &)> &Paint)
{
    int32_t W = 0, H = 0;
    if (!Ctx.BurnPxl || !ArrGetSize(Ctx.hBurnImg, W, H))
        return;
    const TRect Part{std::max(S.Left, 0), std::max(S.Top, 0), std::min(S.Right, W), std::min(S.Bottom, H)};
    if (Part.Right <= Part.Left || Part.Bottom <= Part.Top)
        return;
    QImage Surf(Part.Right - Part.Left, Part.Bottom - Part.Top, QImage::Format_ARGB32);
    Surf.fill(0);
    TCanvas SC(&Surf);
    SC.Aliased = true;
    if (Ctx.bpCanvas)
        SC.Pen = Ctx.bpCanvas->Pen;
    const auto Draw = [&] { Paint(SC, TRect{S.Left - Part.Left, S.Top - Part.Top, S.Right - Part.Left, S.Bottom - Part.Top}); };
    // Fills over many rows are what the raster engine splits over the pool;
    // a few rows are not worth handing to another thread.
    if (Surf.height() >= PoolPaintRows)
        CanvasPaintInPool(Draw);
    else
        Draw();
    BufPxlBurnSurface(Ctx, Part.Left, Part.Top, Surf);
}

void ToolDrawTurnedText(tBufPxl &Context, int32_t X, int32_t Y, const QString &Text)
{
    TCanvas *C = Context.bpCanvas;
    if (!C || Text.isEmpty())
        return;
    const int32_t Style = C->Brush.Style;
    C->Brush.Style = bsClear;
    if (!Context.BurnPxl) {
        C->TextOut(X, Y, Text);
        C->Brush.Style = Style;
        return;
    }
    // Only the box of the turned text is composed, with a margin for glyphs
    // that reach past their advance.
    const QSize Sz = C->TextBlockSize(Text);
    const double M = Sz.height() / 4.0 + 2;
    const QRectF Box = QTransform()
                           .translate(X, Y)
                           .rotate(-C->Font.Orientation / 10.0)
                           .mapRect(QRectF(-M, -M, Sz.width() + 2 * M, Sz.height() + 2 * M));
    const auto Cut = [](double V) { return int32_t(std::clamp(V, double(INT32_MIN / 2), double(INT32_MAX / 2))); };
    const TRect S{Cut(std::floor(Box.left())), Cut(std::floor(Box.top())), Cut(std::ceil(Box.right()) + 1),
                  Cut(std::ceil(Box.bottom()) + 1)};
    const TCanvasFont Font = C->Font;
    ToolBurnPainted(Context, S, [&](TCanvas &SC, const TRect &Local) {
        SC.Font = Font;
        SC.Brush.Style = bsClear;
        SC.TextOut(Local.Left + int32_t(X - int64_t(S.Left)), Local.Top + int32_t(Y - int64_t(S.Top)), Text);
    });
    C->Brush.Style = Style;
}

void ToolDrawText(PImgBuffer, int32_t, tBufPxl &Context, int32_t X, int32_t Y, const QString &Text,
                  int32_t Transparency)
{
    TCanvas *C = Context.bpCanvas;
    if (!C || Text.isEmpty())
        return;
    Transparency = std::clamp(Transparency, 0, 255);
    TRect S;
    if (!TextBox(X, Y, C->TextBlockSize(Text), S))
        return;
    if (Context.BurnPxl) {
        BurnText(Context, *C, S, Text, Transparency);
        return;
    }
    // Everything is drawn straight onto the canvas, which paints only inside
    // its clip: the size of the text never sizes a bitmap.
    const bool Clear = C->Brush.Style == bsClear;
    if (Clear || Transparency == 255) {
        C->FillRect(S);
        C->Brush.Style = bsClear;
    } else if (Transparency == 0) {
        C->FillRect(S);
    } else {
        C->FillRectBlend(S, 255 - Transparency);
    }
    C->TextBlock(S, Text, false);
}
