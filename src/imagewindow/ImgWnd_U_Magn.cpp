// The magnifier's routines: show, place, render, draw and describe the
// square around an image's Cursor tool.
#include "imagewindow/ImgWnd_U.h"

#include "core/Events_H.h"
#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "core/String_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/ImgMagnWnd_F.h"
#include "imagewindow/ImgWnd_F.h"
#include "render/DrawImg_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/WndFunc_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Yields null for a bad index or a window of another class, so callers test the result alone. A
// hidden magnifier is still returned.
TImgMagnWnd *Magn(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return nullptr;
    return dynamic_cast<TImgMagnWnd *>(ImgWndGetMagnifier(Buff, Index));
}

TImgMagnWnd *ShownMagn(PImgBuffer Buff, int32_t Index)
{
    TImgMagnWnd *M = Magn(Buff, Index);
    return M && M->isVisible() && !M->IsDestroyed ? M : nullptr;
}

// Halves to even, as everywhere in the image geometry.
int32_t Nint(double X)
{
    // The bounds lie inside the int32_t range of about 2.147e9 either way, so a huge finite value
    // is cut off instead of overflowing in the cast. 2.5 gives 2 and 3.5 gives 4.
    return int32_t(std::clamp(std::nearbyint(X), -2e9, 2e9));
}

// The square around the Cursor as far as it lies on the image: at an edge
// the magnifier shows and names only pixels the image has.
bool MagnSourceRect(PImgBuffer Buff, int32_t Index, TRect &R)
{
    if (!ImgGetCursorRect(Buff, Index, R))
        return false;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // Right and Bottom are exclusive here, hence the upper limits W and H and not W - 1. On an
    // image 100 wide a square from -5 to 15 becomes 0 to 15; one wholly outside collapses to zero
    // width and yields false.
    R = TRect{std::clamp(R.Left, 0, W), std::clamp(R.Top, 0, H), std::clamp(R.Right, 0, W),
              std::clamp(R.Bottom, 0, H)};
    return R.Right > R.Left && R.Bottom > R.Top;
}

QString MetricText(double V)
{
    return StrFloatToText(V, FloatPrecision, DigitsPrecision, true);
}

// The numbers of the status line as texts: the square's width and corners,
// the readout at the cursor.
struct TMagnStatusParts {
    QString W, L, T, R, B, Z, X, Y;
};

// Builds both the live text and the longest one, so the two share their layout and the measured
// width holds for the parts shown. A part whose flag is off adds nothing, and its texts may stay
// empty.
QString MagnStatusLine(const TMagnifierViewProps &V, const TMagnStatusParts &P)
{
    QString S;
    if (V.MagnWidthVis)
        S += Format(QStringLiteral("W: %s"), P.W);
    if (V.MagnCoordRectVis)
        S += QStringLiteral(" [LT(") + P.L + QStringLiteral("; ") + P.T + QStringLiteral(") RB(") + P.R +
             QStringLiteral("; ") + P.B + QStringLiteral(")]");
    if (V.MagnCoordCursorVis)
        S += Format(QStringLiteral("%s %s %s "), P.Z, P.X, P.Y);
    return S;
}

QString MagnWidestText(const QFontMetrics &M, std::initializer_list<QString> Texts)
{
    QString Best;
    for (const QString &T : Texts)
        if (M.horizontalAdvance(T) > M.horizontalAdvance(Best))
            Best = T;
    return Best;
}

// The longest line the image can show: each number at its widest over the
// image's extent and its pixel values, or as it reads now where that is
// wider, so that the window does not grow as the Cursor moves.
QString MagnLongestStatusLine(PImgBuffer Buff, int32_t Index, const QFontMetrics &M, const TMagnStatusParts &Now)
{
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // Pixel positions 0 and W are the image's outer edges, matching the exclusive right edge that
    // the status line names. A position between them can read longer than either end, which is why
    // the texts of now compete too.
    const double X0 = ImgPixelToMetricX(Buff, Index, 0, -1), X1 = ImgPixelToMetricX(Buff, Index, W, -1);
    const double Y0 = ImgPixelToMetricY(Buff, Index, 0, -1), Y1 = ImgPixelToMetricY(Buff, Index, H, -1);
    // The values the image can hold: its bit depth's, or a float image's own.
    double Lo = 0, Hi = 0, Mean = 0, DepthLo = 0, DepthHi = 0;
    ImgGetMinMaxMean(Buff, Index, Lo, Hi, Mean);
    if (!ImgBitDepthRange(Buff, Index, DepthLo, DepthHi))
        DepthLo = DepthHi = 0;
    // The Cursor readout's numbers, as ImgToolReadout writes them.
    const auto Readout = [](const char *Key, double V) {
        return QLatin1String(Key) + StrFloatToText(V, 9, 2, true);
    };
    const QString X = MagnWidestText(M, {MetricText(X0), MetricText(X1)});
    const QString Y = MagnWidestText(M, {MetricText(Y0), MetricText(Y1)});
    TMagnStatusParts P;
    P.W = MagnWidestText(M, {Now.W, MetricText(std::abs(X1 - X0))});
    P.L = MagnWidestText(M, {Now.L, X});
    P.R = MagnWidestText(M, {Now.R, X});
    P.T = MagnWidestText(M, {Now.T, Y});
    P.B = MagnWidestText(M, {Now.B, Y});
    P.Z = MagnWidestText(M, {Now.Z, Readout("z:", Lo), Readout("z:", Hi), Readout("z:", DepthLo),
                             Readout("z:", DepthHi)});
    P.X = MagnWidestText(M, {Now.X, Readout("x:", X0), Readout("x:", X1)});
    P.Y = MagnWidestText(M, {Now.Y, Readout("y:", Y0), Readout("y:", Y1)});
    return MagnStatusLine(Buff->MagnifierViewProps, P);
}

} // namespace

int32_t ImgMagnZoomCode(double Fit)
{
    if (!(Fit < 1.0) || !(Fit > 0))
        return 1;
    // Reductions become negative codes: a Fit of 0.5 gives -2 + 1 = -1, and 0.25 gives -3. A Fit
    // of 0.9 rounds to -1 + 1 = 0, which is replaced by 1, so 0 is never returned; 0.01 gives -99
    // and is held at -24.
    const int32_t Code = Nint(-1.0 / Fit) + 1;
    return Code == 0 ? 1 : std::max(Code, -24);
}

// Creates the magnifier at the first call and keeps it afterwards; later calls show the same
// window again. With Toggle a visible one is hidden, without it a visible one stays and only gets
// its owner and title set anew.
void ImgMagnShow(PImgBuffer Buff, int32_t Index, bool Toggle)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    TImgWnd *W = ImgGetWnd(Buff, Index);
    if (!W || !W->isVisible())
        return;
    TImgMagnWnd *M = Magn(Buff, Index);
    if (!M) {
        M = new TImgMagnWnd;
        ImgWndSetMagnifier(Buff, Index, M);
        // Beside the image it magnifies.
        WndPlaceNewForm(M, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop), W->frameGeometry());
    }
    M->ptrImgBuff = Buff;
    M->SetTag(Index);
    M->setWindowTitle(ImgBuffIsSingleForm(Buff)
                          ? QString::number(Index + 1)
                          : Format(QStringLiteral("%s %d"), LngTranslate(QStringLiteral("<$Magnifier$>")), Index + 1));
    if (!M->isVisible()) {
        // Shown before the refresh, because the refresh ends in ImgMagnRender, which does nothing
        // for a hidden magnifier.
        M->show();
        EvtSendBuf(Buff, EvtBufMagnifierRefresh, Index);
        ImgWndPostRepaint(Buff, Index);
    } else if (Toggle) {
        M->hide();
    }
}

void ImgMagnHide(PImgBuffer Buff, int32_t Index)
{
    if (TImgMagnWnd *M = Magn(Buff, Index))
        M->hide();
}

// Works in two stages: the image pixels go into the back buffer hTmpBmp, then ImgMagnDraw
// stretches that buffer to the box and adds the tools.
void ImgMagnRender(PImgBuffer Buff, int32_t Index)
{
    TImgMagnWnd *M = ShownMagn(Buff, Index);
    if (!M)
        return;
    ImgMagnUpdateCaption(Buff, Index);
    // The square of now, not of the last drawing: a moved Cursor would show
    // the old square under the tools of the new place.
    TRect R;
    // MagnRect holds the last column and row inclusively, so 1 is added to get the exclusive form
    // used here.
    if (!MagnSourceRect(Buff, Index, R))
        R = TRect{M->MagnRect.Left, M->MagnRect.Top, M->MagnRect.Right + 1, M->MagnRect.Bottom + 1};
    const double Pw = std::max(1, R.Right - R.Left), Ph = std::max(1, R.Bottom - R.Top);
    const double Fit = std::min(M->ImgMagnBox->width() / Pw, M->ImgMagnBox->height() / Ph);
    // Enlargements all render with code 1; the stretching up is left to ImgMagnDraw. Only a square
    // larger than the box can be reduced here.
    int32_t Code = ImgMagnZoomCode(Fit);
    ImgRenderToDynBmp(Buff, Index, M->hTmpBmp, TRect{R.Left, R.Top, R.Right - 1, R.Bottom - 1}, Code, false,
                      Buff->bIsThresholdMode != 0, 255, false);
    ImgMagnDraw(Buff, Index);
}

// Reuses the pixels of the last ImgMagnRender but takes the square from the Cursor's present
// place, so after a Cursor move ImgMagnRender has to run first.
void ImgMagnDraw(PImgBuffer Buff, int32_t Index)
{
    TImgMagnWnd *M = ShownMagn(Buff, Index);
    if (!M)
        return;
    ImgMagnUpdateCaption(Buff, Index);
    TRect R;
    if (!MagnSourceRect(Buff, Index, R))
        return;
    // From here on R is inclusive, the form MagnRect keeps: 0 to 20 becomes 0 to 19, and Cw counts
    // 20 columns again.
    R.Right -= 1;
    R.Bottom -= 1;
    const int32_t Cw = R.Right - R.Left + 1, Ch = R.Bottom - R.Top + 1;
    if (Cw <= 0 || Ch <= 0)
        return;
    const int32_t Bw = M->ImgMagnBox->width(), Bh = M->ImgMagnBox->height();
    // The smaller ratio lets the whole square fit: a 20 x 20 square in a 200 x 100 box gets
    // min(10, 5) = 5 and a picture of 100 x 100. ImgMagnClickAt divides by this value later.
    M->MagnZoom = std::min(double(Bw) / Cw, double(Bh) / Ch);
    M->MagnRect = R;
    const int32_t Dw = std::max(1, Nint(Cw * M->MagnZoom)), Dh = std::max(1, Nint(Ch * M->MagnZoom));
    QImage Pic(Dw, Dh, QImage::Format_RGB32);
    Pic.fill(Qt::black);
    {
        // The inner block ends the canvas before Pic is moved into the window. With no source
        // bitmap the black fill stays under the tools.
        TCanvas C(&Pic);
        if (const TBitmap *Src = GraphResGetBmp(M->hTmpBmp); Src && !Src->Empty())
            C.StretchDraw(TRect{0, 0, Dw, Dh}, *Src);
        ImgToolsDrawAll(Buff, Index, R.Left, R.Top, M->MagnZoom, &C, true, true, false, false);
    }
    M->FMagnBmp = std::move(Pic);
    M->ImgMagnBox->update();
}

void ImgMagnUpdateCaption(PImgBuffer Buff, int32_t Index)
{
    TImgMagnWnd *M = Magn(Buff, Index);
    int32_t Cursor = -1;
    if (!M || !ImgToolFindNext(Buff, Index, ttCursor, -1, Cursor))
        return;
    M->setWindowTitle(Format(QStringLiteral("%s: %s [%d] - %s"),
                             LngTranslate(QStringLiteral("<$Magnifier$>"), M->objectName()), Buff->NameBuff,
                             Index + 1, ImgGetName(Buff, Index)));
    TRect R;
    if (!MagnSourceRect(Buff, Index, R)) {
        // No square to name (an empty image): no numbers of another one.
        M->labMagnInfo->clear();
        return;
    }
    const double L = ImgPixelToMetricX(Buff, Index, R.Left, -1), Rt = ImgPixelToMetricX(Buff, Index, R.Right, -1);
    const double T = ImgPixelToMetricY(Buff, Index, R.Top, -1), B = ImgPixelToMetricY(Buff, Index, R.Bottom, -1);
    const TMagnifierViewProps &V = Buff->MagnifierViewProps;
    TMagnStatusParts P;
    P.W = MetricText(std::abs(Rt - L));
    P.L = MetricText(L);
    P.T = MetricText(T);
    P.R = MetricText(Rt);
    P.B = MetricText(B);
    if (V.MagnCoordCursorVis) {
        TToolReadoutTexts X;
        ImgToolReadoutTexts(Buff, Index, Cursor, X);
        P.Z = X.Z;
        P.X = X.X;
        P.Y = X.Y;
    }
    M->labMagnInfo->setText(MagnStatusLine(V, P));
    M->FitStatusLine(MagnLongestStatusLine(Buff, Index, M->labMagnInfo->fontMetrics(), P));
}

void ImgMagnResetShown(PImgBuffer Buff, int32_t Index)
{
    if (TImgMagnWnd *M = Magn(Buff, Index))
        M->bIsWasShow = false;
}

void ImgMagnSetBounds(PImgBuffer Buff, int32_t Index, int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    if (TImgMagnWnd *M = Magn(Buff, Index))
        M->setGeometry(Left, Top, Width, Height);
}

// Also answers for a hidden magnifier. Visible is -1 for shown and 0 for hidden; on false the
// outputs keep their old values.
bool ImgMagnGetBounds(PImgBuffer Buff, int32_t Index, int32_t &Left, int32_t &Top, int32_t &Width, int32_t &Height,
                      int32_t &Visible)
{
    const TImgMagnWnd *M = Magn(Buff, Index);
    if (!M)
        return false;
    Left = M->x();
    Top = M->y();
    Width = M->width();
    Height = M->height();
    Visible = M->isVisible() ? -1 : 0;
    return true;
}

// Returns the square of the last drawing, with inclusive right and bottom, which can lag behind a
// moved Cursor.
void ImgMagnGetRect(PImgBuffer Buff, int32_t Index, TRect &Rect)
{
    const TImgMagnWnd *M = Magn(Buff, Index);
    Rect = M ? M->MagnRect : TRect{0, 0, 1, 1};
}

bool ImgMagnGetBoxSize(PImgBuffer Buff, int32_t Index, int32_t &Width, int32_t &Height)
{
    const TImgMagnWnd *M = Magn(Buff, Index);
    if (!M) {
        Width = Height = 1;
        return false;
    }
    Width = M->ImgMagnBox->width();
    Height = M->ImgMagnBox->height();
    return Width > 0 && Height > 0;
}

void ImgMagnClickAt(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y)
{
    const TImgMagnWnd *M = Magn(Buff, Index);
    if (!M || !(M->MagnZoom > 0))
        return;
    // The distance from the box centre, divided by the zoom, is the Cursor's step in image pixels:
    // in a box 200 wide at zoom 5, a click at X = 130 gives 30 / 5 = 6 columns to the right.
    const int32_t Dx = Nint((X - M->ImgMagnBox->width() / 2) / M->MagnZoom);
    const int32_t Dy = Nint((Y - M->ImgMagnBox->height() / 2) / M->MagnZoom);
    if (Dx == 0 && Dy == 0)
        return;
    int32_t Cursor = -1;
    if (!ImgToolFindNext(Buff, Index, ttCursor, -1, Cursor))
        return;
    int32_t Cx = 0, Cy = 0, W = 0, H = 0;
    ImgToolGetCursorPos(Buff, Index, Cursor, Cx, Cy);
    ImgGetSize(Buff, Index, W, H);
    // Summed in 64 bits, since Nint can return up to 2e9. A target outside the image is ignored,
    // not moved to the edge.
    const int64_t Nx = int64_t(Cx) + Dx, Ny = int64_t(Cy) + Dy;
    if (Nx < 0 || Ny < 0 || Nx >= W || Ny >= H)
        return;
    ImgToolSetCursorPos(Buff, Index, double(Nx), double(Ny));
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
    EvtPostBuf(Buff, EvtBufImgResized, Index);
    ImgToolNotifyActiveChanged(Buff, Index, false);
    EvtPostBuf(Buff, EvtBufStatusChanged, Index);
    EvtPostBuf(Buff, EvtBufImgDataChanged, Index, 0);
}
