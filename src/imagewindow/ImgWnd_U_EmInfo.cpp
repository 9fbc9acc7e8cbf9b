// The microscope information strip: drawn into the window, appended below
// pictures and burned into image data.
#include "imagewindow/ImgWnd_U.h"

#include "core/Array_L.h"
#include "core/Metric_H.h"
#include "core/String_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U_Impl.h"
#include "platform/FormatSettings.h"
#include "services/LanguageTranslator_L.h"
#include "toolkinds/ToolMetric_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

using imgwnd::R;

namespace {

// Padding in pixels: Items widths get it on both sides of the wider text, and captions start this
// far below the top edge.
constexpr int32_t Margin = 3;

// Text is a key in <$...$> form that LngTranslate looks up in the ImgWnd section; it must be
// Latin-1.
QString Tr(const char *Text) { return LngTranslate(QString::fromLatin1(Text), QStringLiteral("ImgWnd")); }

QString Num(double V) { return StrFloatToText(V, 7, DigitsPrecision, true); }

// Sets every font field the strip depends on, so a size, bold style or rotation left on the canvas
// by earlier drawing cannot leak in. Call it before each measurement, since text widths and
// heights follow the current font.
void SetStripFont(TCanvas &C, int32_t Size, uint8_t Style = 0)
{
    C.Font.Name = MicroscopeInfoView.FontName;
    C.Font.Height = imgwnd::PointHeight(Size);
    C.Font.Style = Style;
    C.Font.Orientation = 0;
}

// Item height for the strip font on the canvas: 0 without items.
int32_t ItemHeight(TCanvas &C)
{
    if (!EmInfoAnyShown())
        return 0;
    SetStripFont(C, MicroscopeInfoView.FontSize);
    // Two text rows plus fixed gaps: 3 above the caption, 2 between the rows, 2 below the value. A
    // text height of 13 gives 33, with the caption at 3 to 16 and the value at 18 to 31.
    return 2 * C.TextHeight(QStringLiteral("W")) + 7;
}

// Decides whether the comment box takes up height. EmInfoDraw and ImgWndSetEmInfoHeight both ask
// here, which keeps the drawn strip and the reserved window height in agreement. The index check
// must come before the array access.
bool HasComment(PImgBuffer Buff, int32_t Index)
{
    return MicroscopeInfoView.bShowComment && ImgIndexValid(Buff, Index) &&
           !Buff->ImgArr[size_t(Index)].DataHdrImg.LongComment.isEmpty();
}

// One boxed cell of the strip, caption above value. Width stays 0 until EmInfoDraw has measured
// both texts in the strip font.
struct TItem {
    QString Caption, Value;
    int32_t Width = 0;
};

QString DateText(double DateTime, bool Time)
{
    const QDateTime T = PlatDateTimeToQt(DateTime);
    const QLocale L;
    return Time ? L.toString(T.time(), QLocale::ShortFormat) : L.toString(T.date(), QLocale::ShortFormat);
}

// Collects the cells switched on in MicroscopeInfoView; the order of the pushes is their order
// from left to right. Index must already be valid, as it is used unchecked.
std::vector<TItem> Items(PImgBuffer Buff, int32_t Index)
{
    const TMicroscopeInfoView &V = MicroscopeInfoView;
    const tImg &Img = Buff->ImgArr[size_t(Index)];
    const TDataHdrImg &D = Img.DataHdrImg;
    std::vector<TItem> L;
    if (V.bShowOperator)
        L.push_back({Tr("<$Operator$>"), QString::fromLatin1(D.AuthorCreator)});
    // An unnamed image is labelled by its buffer name and one-based position, so index 2 shows as
    // "name [3]".
    if (V.bShowImgName)
        L.push_back({Tr("<$Image$>"), Img.OprHdrImg.NameImg.isEmpty() ? QStringLiteral("%1 [%2]").arg(Buff->NameBuff).arg(Index + 1)
                                                                          : Img.OprHdrImg.NameImg});
    if (V.bShowDate)
        L.push_back({Tr("<$Date$>"), DateText(D.DateTime, false)});
    if (V.bShowTime)
        L.push_back({Tr("<$Time$>"), DateText(D.DateTime, true)});
    if (V.bShowSpecimen)
        L.push_back({Tr("<$Specimen$>"), D.Specimen});
    // Images with the centre flag show their camera length; the others show the stored
    // magnification name, or the number when that name is empty.
    if (V.bShowMagnification) {
        if (ImgHasCenterFlag(Buff, Index))
            L.push_back({Tr("<$CamLen$>"), D.CamLenName});
        else
            L.push_back({Tr("<$Magn$>"), D.MagnName.isEmpty() ? Num(D.EMSMagnification) : D.MagnName});
    }
    // The stored value is divided by 1000 for display in kV, so 200000 reads 200.
    if (V.bShowHighVoltage)
        L.push_back({Tr("<$HV$>"), Num(D.EMSHightVoltage / 1000.0) + QLatin1Char(' ') + Tr("<$kV$>")});
    if (V.bShowEnergyLoss)
        L.push_back({Tr("<$Energy$>"), Num(D.EMSEnergy) + QLatin1Char(' ') + Tr("<$eV$>")});
    if (V.bShowMicroscopeName)
        L.push_back({Tr("<$Microscope$>"), D.MicroscopeType.isEmpty() ? QStringLiteral("NONE") : D.MicroscopeType});
    return L;
}

// The scale line: its text and length in strip pixels.
void ScaleLine(PImgBuffer Buff, int32_t Index, double Zoom, int32_t StripW, int32_t Running, QString &Text,
               int32_t &Line)
{
    Text = Tr("<$0 pixels$>");
    Line = 0;
    const int32_t T = ImgToolFindMetric(Buff, Index);
    const PToolImg Tool = T >= 0 ? ImgToolGet(Buff, Index, T) : nullptr;
    // Without a metric tool the caller still gets a text, but a length of 0, which makes it draw
    // no bar.
    if (!Tool)
        return;
    int32_t W = 0, H = 0;
    ArrGetSize(Buff->ImgArr[size_t(Index)].hImgZ, W, H);
    int32_t K = ToolGetPoint(*Tool, 1).X;
    double Metric = 0;
    // Shortens the bar until it fits beside the cells with 3 pixels on each side, or K is down to
    // 1. An image 1000 wide with K = 5 starts at 40 * 5 = 200 image pixels, or 100 strip pixels at
    // zoom 0.5 if ToolScaleBarLength keeps that length. With Running 500 and StripW 600, 606 is
    // too wide, so K = 4 gives 80 and 586 fits. At K = 1 the bar is accepted even if too wide.
    for (;;) {
        int32_t Pixels = R(W * 0.8 / 20) * K;
        ToolScaleBarLength(Buff, Index, Metric, Pixels);
        Line = R(Pixels * Zoom);
        if (!(StripW < Running + Line + 6 && K > 1))
            break;
        --K;
    }
    Text = StrFloatToText(Metric, 8, DigitsPrecision, true) + QLatin1Char(' ') +
           LngTranslate(MetricLengthUnitText(ImgLengthUnit(Buff, Index)), QStringLiteral("ImgWnd"));
}

} // namespace

// The strip has no flag of its own here: it counts as shown while the buffer is active, and
// ImgWndToggleEmInfo negates this answer.
bool EmInfoShown(PImgBuffer Buff) { return ImgBuffIsActive(Buff); }

// Renders the strip into Bmp. Only the incoming width matters; the height is replaced by the cell
// height plus, if there is a comment, EmInfoCommentHeight. False leaves a 0 by 0 bitmap. True can
// still come with height 0, for instance when only the comment is switched on and it is empty, so
// callers that need pixels must check the height too.
bool EmInfoDraw(PImgBuffer Buff, int32_t Index, TBitmap &Bmp, double Zoom, uint32_t Background, uint32_t Foreground)
{
    const TMicroscopeInfoView &V = MicroscopeInfoView;
    const int32_t W = Bmp.Width();
    // Nothing to show, or no width to show it in.
    if (!ImgIndexValid(Buff, Index) || (!EmInfoAnyShown() && !V.bShowComment && !V.bShowLogo) || W <= 0) {
        Bmp.SetSize(0, 0);
        return false;
    }
    TCanvas &C = Bmp.Canvas();
    const int32_t IH = ItemHeight(C);
    int32_t Height = IH;
    Bmp.SetSize(W, Height);

    const tImg &Img = Buff->ImgArr[size_t(Index)];
    const bool Comment = HasComment(Buff, Index);
    int32_t CommentSize = V.FontSize;
    if (Comment) {
        // Lowers the font size until the estimated wrapped lines fit the comment box, stopping at
        // 6 even if they don't. The line count is text width over strip width, rounded up: 900
        // over 400 gives 3 lines, and at text height 13 they need 3 + 3 * 15 = 48 pixels. W is
        // above 0 here, so the division is valid.
        for (;; --CommentSize) {
            SetStripFont(C, CommentSize);
            const int32_t TW = C.TextWidth(Img.DataHdrImg.LongComment);
            const int32_t TH = C.TextHeight(Img.DataHdrImg.LongComment);
            if (3 + (TW + W - 1) / W * (2 + TH) <= EmInfoCommentHeight || CommentSize <= 6)
                break;
        }
        // Also without items: a comment switched on alone is shown, in the
        // height its window keeps for it.
        Height += EmInfoCommentHeight;
    }
    Bmp.SetSize(W, Height);
    if (Height <= 0)
        return true;
    const bool Logo = V.bShowLogo && !EmInfoLogo.isNull();
    // The logo takes a square as wide as the cells are high, so the first cell starts after it.
    int32_t X = Logo ? IH : 0;

    // The comment loop may have left a smaller font on the canvas; the cells must be measured in
    // the font they are drawn with.
    SetStripFont(C, V.FontSize);
    std::vector<TItem> L = Items(Buff, Index);
    int32_t Running = X;
    for (TItem &I : L) {
        I.Width = std::max(C.TextWidth(I.Caption), C.TextWidth(I.Value)) + 2 * Margin;
        Running += I.Width;
    }
    // Transforms and images with the centre flag get no length scale.
    const bool Scale = V.bShowMetricLine && !ImgIsFFT(Buff, Index) && !ImgHasCenterFlag(Buff, Index);
    QString ScaleText;
    int32_t Line = 0;
    if (Scale)
        ScaleLine(Buff, Index, Zoom, W, Running, ScaleText, Line);

    C.Pen.Color = Foreground;
    C.Pen.Width = 1;
    C.Font.Color = Foreground;
    C.Brush.Color = Background;
    C.Brush.Style = bsSolid;
    C.FillRect(TRect{0, 0, W, Height});

    if (Logo && IH > 0) {
        C.Rectangle(0, 0, IH + 1, IH);
        C.StretchDrawImage(TRect{1, 1, IH, IH - 1}, EmInfoLogo);
    }
    for (const TItem &I : L) {
        C.Brush.Style = bsClear;
        // The extra pixel on the right makes neighbouring cells share one border line.
        C.Rectangle(X, 0, X + I.Width + 1, IH);
        C.TextOut(X + (I.Width - C.TextWidth(I.Caption)) / 2, Margin, I.Caption);
        C.TextOut(X + (I.Width - C.TextWidth(I.Value)) / 2, IH - C.TextHeight(I.Value) - 2, I.Value);
        X += I.Width;
    }
    if (Scale && IH > 0) {
        // The scale box takes the rest of the strip, but grows past the right edge if the bar
        // needs more room.
        const int32_t BoxL = X, BoxR = std::max(W, BoxL + Line + 6);
        C.Rectangle(BoxL, 0, BoxR + 1, IH);
        SetStripFont(C, V.FontSize, fsBold);
        const int32_t TW = C.TextWidth(ScaleText), TH = C.TextHeight(ScaleText);
        int32_t TL = BoxR - R(Line / 2.0) - R(TW / 2.0) - 3;
        if (TL + TW > BoxR - 3)
            TL = BoxR - TW - 6;
        if (TL < BoxL)
            TL = BoxL + 3;
        C.TextOut(TL, IH - TH - 2, ScaleText);
        if (Line > 0) {
            // When the text is the wider one, the bar moves left by half the difference to stay
            // roughly centred over it.
            int32_t Right = TW > Line ? BoxR - R((TW - Line) / 2.0) - 3 : BoxR - 3;
            int32_t Left = Right - Line;
            if (Left < BoxL) {
                Left = BoxL + 3;
                Right = Left + Line;
            }
            const int32_t Y = R(V.FontSize / 2.0) + 3;
            for (int32_t dy : {-1, 0, 1}) {
                C.MoveTo(Left, Y + dy);
                C.LineTo(Right, Y + dy);
            }
            for (int32_t E : {Left, Right - 1}) {
                C.MoveTo(E, Y - 3);
                C.LineTo(E, Y + 4);
            }
        }
        SetStripFont(C, V.FontSize);
    }
    if (Comment && Height > IH) {
        C.Brush.Style = bsClear;
        // Under items the box shares their bottom line; alone it has its own top.
        const int32_t Top = std::max(IH - 1, 0);
        C.Rectangle(Logo ? IH : 0, Top, (Logo ? IH : 0) + W, IH + EmInfoCommentHeight);
        QPainter P(&Bmp.Image());
        QFont F(V.FontName);
        // PointHeight yields a negative height, so it is negated; the minimum of 1 is there
        // because Qt accepts only pixel sizes above zero.
        F.setPixelSize(std::max(1, -imgwnd::PointHeight(CommentSize)));
        P.setFont(F);
        P.setPen(TColorToQColor(Foreground));
        const int32_t L0 = (Logo ? IH : 0) + 3;
        P.drawText(QRect(L0, Top + 3, W - 6, EmInfoCommentHeight - 5), Qt::TextWordWrap,
                   Img.DataHdrImg.LongComment);
    }
    C.Brush.Style = bsSolid;
    return true;
}

// Reserves the strip's height without drawing it. The sum must match the one in EmInfoDraw; the 1
// by 1 bitmap only supplies a canvas for measuring text.
void ImgWndSetEmInfoHeight(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!W)
        return;
    TBitmap Probe;
    Probe.SetSize(1, 1);
    int32_t H = ItemHeight(Probe.Canvas());
    if (HasComment(Buff, Index))
        H += EmInfoCommentHeight;
    W->pbMicroscopePrm->setFixedHeight(H);
}

void ImgWndPaintEmInfo(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = nullptr;
    double F = 1;
    TRect V;
    if (!imgwnd::ViewOf(Buff, Index, W, F, V))
        return;
    const TRect P = imgwnd::VisiblePart(Buff, Index, V, F);
    const int32_t First = P.Left, Last = P.Right;
    const int32_t X = R(First * F) - V.Left;
    int32_t Width = R((Last - First) * F);
    if (Buff->RulerViewProps.RulerVisible)
        Width += W->PntBoxVertScale->width();
    TCanvas *C = W->pbMicroscopePrm->Canvas();
    C->Brush.Color = QRgbToTColor(W->palette().color(QPalette::Button).rgb());
    C->Brush.Style = bsSolid;
    C->FillRect(TRect{0, 0, C->Width(), C->Height()});
    TBitmap Strip;
    Strip.SetPixelFormat(pf24bit);
    // The height given here is provisional, as EmInfoDraw sets the real one. A width clamped to 0
    // makes it return false, and the box then collapses to height 0.
    Strip.SetSize(std::max(Width - X, 0), EmInfoCommentHeight);
    if (EmInfoDraw(Buff, Index, Strip, F, clWhite, clBlack)) {
        W->pbMicroscopePrm->setFixedHeight(Strip.Height());
        C = W->pbMicroscopePrm->Canvas();
        C->StretchDraw(TRect{0, 0, C->Width(), C->Height()}, Strip);
    } else {
        W->pbMicroscopePrm->setFixedHeight(0);
    }
    W->pbMicroscopePrm->update();
}

void EmInfoAppendToBitmap(PImgBuffer Buff, int32_t Index, double Zoom, TBitmap &Bmp)
{
    TBitmap Strip;
    Strip.SetPixelFormat(Bmp.PixelFormat());
    Strip.SetSize(Bmp.Width(), EmInfoCommentHeight);
    if (!EmInfoDraw(Buff, Index, Strip, Zoom, clWhite, clBlack) || Strip.Height() <= 0)
        return;
    // The old height must be read before the bitmap grows, because it is where the strip goes: a
    // picture 512 high with a strip of 33 becomes 545, with the strip at 512. This relies on
    // SetSize keeping the picture's pixels.
    const int32_t H = Bmp.Height();
    Bmp.SetSize(Bmp.Width(), H + Strip.Height());
    Bmp.Canvas().Draw(0, H, Strip);
}

void ImgBuffSetEmInfoVisible(PImgBuffer Buff, bool Visible)
{
    if (!Buff)
        return;
    ImgBuffSetTemImgVisible(Buff, Visible);
    // List drawing is held off while the windows are re-placed, then put back to its earlier value
    // rather than to true, so a caller that had already switched it off keeps it off.
    const bool Permit = Buff->ImgListDrawPermit;
    Buff->ImgListDrawPermit = false;
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I)
        if (Buff->ImgArr[size_t(I)].OprHdrImg.ImgForm)
            ImgWndUpdatePlacement(Buff, I, true);
    Buff->ImgListDrawPermit = Permit;
}

// With Toggle set, Value is ignored and the current state is reversed; otherwise Value is applied
// as given. The window at Index is activated after all placements are updated.
void ImgWndToggleEmInfo(PImgBuffer Buff, int32_t Index, bool Toggle, bool Value)
{
    if (!Buff)
        return;
    ImgBuffSetEmInfoVisible(Buff, Toggle ? !EmInfoShown(Buff) : Value);
    ImgWndActivate(Buff, Index);
}
