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

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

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
    int32_t W = 0, H = 0;
    if (!ArrGetSize(Ctx.hBurnImg, W, H))
        return;
    const TRect Part{std::max(S.Left, 0), std::max(S.Top, 0), std::min(S.Right, W), std::min(S.Bottom, H)};
    if (Part.Right <= Part.Left || Part.Bottom <= Part.Top)
        return;
    QImage Surf(Part.Right - Part.Left, Part.Bottom - Part.Top, QImage::Format_ARGB32);
    Surf.fill(0);
    TCanvas SC(&Surf);
    SC.Font = C.Font;
    SC.Brush = C.Brush;
    if (!BurnsColour(Ctx.DstType) || !BurnsColour(Ctx.ArrType)) {
        SC.Font.Color = clBlack;
        SC.Brush.Color = clWhite;
    }
    const TRect Local{S.Left - Part.Left, S.Top - Part.Top, S.Right - Part.Left, S.Bottom - Part.Top};
    // Burned pixels are all or nothing: a box at least half opaque is kept.
    if (SC.Brush.Style != bsClear && Transparency < 128)
        SC.FillRect(Local);
    SC.Brush.Style = bsClear;
    SC.TextBlock(Local, Text, false);
    for (int32_t Y = 0; Y < Surf.height(); ++Y) {
        const auto *L = reinterpret_cast<const QRgb *>(Surf.constScanLine(Y));
        for (int32_t X = 0; X < Surf.width(); ++X) {
            if (qAlpha(L[X]) < 128)
                continue;
            BufPxlColorToValue(Ctx.WriteClr, Ctx, QRgbToTColor(L[X]));
            BufPxlPutPixel(Ctx, Part.Left + X, Part.Top + Y);
        }
    }
}

} // namespace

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
