// The legend's lines, drawing, hit test, drag and cursor. Its place is kept
// in image pixels (point 0); its text has a fixed size on the screen, so its
// extent in image pixels (point 1) is laid out again at every drawing.
#include "toolkinds/ToolLegend_L.h"

#include "platform/CodePage.h"
#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "core/Sensor_H.h"
#include "core/String_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "services/LanguageTranslator_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QStringList>

#include <cmath>

namespace {

PToolImg LegendTool(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    // Callers index points 0 and 1 without a check of their own, so a tool of another type or with
    // fewer than two points counts as no tool.
    return T && T->TypeTool == ttLegend && T->DblCoord.size() >= 2 ? T : nullptr;
}

QString LegendNumber(double V) { return StrFloatToText(V, FloatPrecision, DigitsPrecision, true); }

QString LegendTr(const char *Text) { return LngTranslate(QString::fromLatin1(Text)); }

// Keeps the program-wide translucent fill off and the canvas's brush style
// for the scope.
class TLegendFillScope {
public:
    // The old style and fill flag are read in the initialiser list, before the body turns the flag
    // off.
    explicit TLegendFillScope(TCanvas &C) : FC(C), FStyle(C.Brush.Style), FFill(BufPxlTranslucentFill)
    {
        BufPxlTranslucentFill = false;
    }
    ~TLegendFillScope()
    {
        // BufPxlTranslucentFill is shared by the whole program, so it has to be put back on each
        // way out of ToolLegendDraw, the early return for an empty text included.
        BufPxlTranslucentFill = FFill;
        FC.Brush.Style = FStyle;
    }
    TLegendFillScope(const TLegendFillScope &) = delete;
    TLegendFillScope &operator=(const TLegendFillScope &) = delete;

private:
    TCanvas &FC;
    int32_t FStyle;
    bool FFill;
};

TPoint LegendWindowPoint(const TDoublePoint &P, double Zoom)
{
    // The point is rounded to a whole image pixel before the zoom is applied, so a start at 10.4
    // is placed as 10.
    return ToolToWindow(Zoom, ToolRoundPoint(P));
}

} // namespace

QString ToolLegendText(PImgBuffer Buff, int32_t Index, int32_t Mask)
{
    if (!ImgIndexValid(Buff, Index))
        return QString();
    const TDataHdrImg &D = Buff->ImgArr[size_t(Index)].DataHdrImg;
    QStringList L;
    const auto Bit = [Mask](int32_t B) { return (Mask >> B) & 1; };
    const auto Line = [&L](const QString &Fmt, const auto &...Args) { L << Format(Fmt, Args...); };
    if (Bit(0))
        L << ImgGetName(Buff, Index);
    if (Bit(1)) {
        // A unit code outside the table (a damaged camera file) names no unit
        // instead of failing every repaint.
        const int32_t U = ActSensorHdr ? ActSensorHdr->ExposureUnit : -1;
        // Without an active sensor header U is -1, which this range test turns into an empty unit.
        const QString Unit = U >= 0 && U < MetricTimeUnitCount ? LngTranslate(MetricTimeUnitText(U)) : QString();
        // The stored exposure is divided by 1000 and rounded to a whole number, so 1600 is shown
        // as 2.
        Line(QStringLiteral("%s %d %s"), LegendTr("<$Exposure$>"), ToolRoundInt(D.DataExposure / 1000.0), Unit);
    }
    if (Bit(2)) {
        int32_t W = 0, H = 0;
        ImgGetSize(Buff, Index, W, H);
        const int32_t LU = ImgLengthUnit(Buff, Index);
        const QString Unit =
            LU >= 0 && LU < MetricLengthUnitCount ? LngTranslate(MetricLengthUnitText(LU)) : QString();
        // Each side by its own axis of the image drawn.
        Line(QStringLiteral("%s x %s %s"), LegendNumber(ImgPixelToMetricX(Buff, Index, W, -1)),
             LegendNumber(ImgPixelToMetricY(Buff, Index, H, -1)), Unit);
    }
    if (Bit(3))
        Line(QStringLiteral("%s %s"), LegendTr("<$Magnification$>"), D.MagnName);
    // The stored voltage is divided by 1000 for the kV text, so 200000 gives 200.
    if (Bit(4))
        Line(QStringLiteral("%s %s %s"), LegendTr("<$High voltage$>"), LegendNumber(D.EMSHightVoltage / 1000.0),
             LegendTr("<$kV$>"));
    if (Bit(5))
        Line(QStringLiteral("%s %s"), LegendTr("<$Microscope$>"), D.MicroscopeType);
    if (Bit(6))
        Line(QStringLiteral("%s %s %s"), LegendTr("<$Energy loss$>"), LegendNumber(D.EMSEnergy), LegendTr("<$eV$>"));
    if (Bit(7))
        Line(QStringLiteral("%s %f"), LegendTr("<$Spc magn$>"), double(D.EMSSpcMagn));
    if (Bit(8))
        Line(QStringLiteral("%s %d"), LegendTr("<$Sensor bits$>"), D.NumBits);
    if (Bit(9))
        Line(QStringLiteral("%s %d : %d"), LegendTr("<$Shift$>"), D.nDriftShiftX, D.nDriftShiftY);
    // Bit 10 has no line, so a mask with only that bit gives an empty text and nothing is drawn.
    if (Bit(11))
        Line(QStringLiteral("%s %d x %d"), LegendTr("<$Binning$>"), D.HorzGrpImg, D.VertGrpImg);
    if (Bit(12))
        Line(QStringLiteral("%s %s"), LegendTr("<$Camera$>"), PlatAnsiToString(D.CameraType));
    if (Bit(13))
        Line(QStringLiteral("%s %s"), LegendTr("<$Firmware$>"), PlatAnsiToString(D.Firmware));
    if (Bit(14))
        Line(QStringLiteral("%s %s"), LegendTr("<$Software$>"), PlatAnsiToString(D.SoftwareName));
    if (Bit(15))
        Line(QStringLiteral("%s %s"), LegendTr("<$Author$>"), PlatAnsiToString(D.AuthorCreator));
    if (Bit(16) && !D.LongComment.isEmpty())
        L << D.LongComment;
    QString Text = L.join(QStringLiteral("\r\n"));
    // A comment may end in its own line break, and an empty last line leaves the joining CR LF at
    // the end; one such pair is cut so that the box does not grow by an empty line.
    if (Text.endsWith(QStringLiteral("\r\n")))
        Text.chop(2);
    return Text;
}

void ToolLegendDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool)
{
    const PToolImg T = LegendTool(Buff, Index, Tool);
    // Written as !(Zoom > 0) so that NaN is refused along with zero and negative zooms.
    if (!T || !(Zoom > 0))
        return;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    bool Changed = false;
    const auto Outside = [&](const TDoublePoint &P) {
        const TPoint R = ToolRoundPoint(P);
        return R.X < 0 || R.X > W || R.Y < 0 || R.Y > H;
    };
    // This first check uses the place kept from earlier, before the text is measured; the second
    // one below deals with the new far corner.
    if (Outside(T->DblCoord[0]))
        ImgToolResetOutside(Buff, Index, ttLegend, -1, Changed);
    // A mask of 0 means the default 13, binary 1101: bits 0, 2 and 3, so name, size and
    // magnification.
    const int32_t Mask = Buff->ImgLegendPrmsMask == 0 ? 13 : Buff->ImgLegendPrmsMask;
    T->FlagsTool = Mask;
    const QString Text = ToolLegendText(Buff, Index, Mask);
    const TLegendFillScope Fill(Canvas);
    if (Text.isEmpty())
        return;
    Canvas.Font.Name = Buff->ImgLegendFontName;
    ToolSetFontPoints(Canvas, std::clamp(Buff->ImgLegendFontSize, 1, ToolFontSizeMax));
    Canvas.Font.Color = Buff->ImgLegendFontColor;
    Canvas.Font.Style = Buff->ImgLegendFontStyle;
    Canvas.Font.Orientation = 0;
    Canvas.Brush.Color = Buff->ImgLegendBkgColor;
    T->BkgColorVisible = Buff->ImgLegendBkgColor != clNone;
    // The font has to be complete by now, because the measured size depends on its name, size and
    // style.
    const QSize Sz = Canvas.TextBlockSize(Text);
    T->szTxt = tSizeWH{Sz.width() + 1, Sz.height() + 1};

    // Sets point 1 from point 0 and the text size, and returns point 0 in window pixels. The text
    // size is in window pixels too, so at zoom 2 a text 200 wide takes about 100 image pixels.
    const auto Place = [&] {
        const TPoint P0 = LegendWindowPoint(T->DblCoord[0], Zoom);
        const TPoint BR{P0.X + Sz.width() + ToolDrawOrigin.X, P0.Y + Sz.height() + ToolDrawOrigin.Y};
        TPoint P1;
        ScaleDivPoint(Zoom, BR, P1);
        T->DblCoord[1] = {double(P1.X), double(P1.Y)};
        return P0;
    };
    TPoint P0 = Place();
    if (Outside(T->DblCoord[1])) {
        ImgToolResetOutside(Buff, Index, ttLegend, -1, Changed);
        // The reset can move point 0, so the window position is taken anew; otherwise the text
        // would be drawn at the old place.
        P0 = LegendWindowPoint(T->DblCoord[0], Zoom);
    }
    const bool Bkg = T->BkgColorVisible != 0;
    Canvas.Brush.Style = Bkg ? bsSolid : bsClear;
    ToolDrawText(Buff, Index, T->BufPxl, P0.X, P0.Y, Text, Bkg ? 255 : 0);
}

bool ToolLegendHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                       int32_t &HitPlace)
{
    const PToolImg T = LegendTool(Buff, Index, Tool);
    if (!T)
        return false;
    TRect R;
    // The box is the one kept from the last drawing, in image pixels, so X and Y have to be image
    // pixels too.
    RectFromPoints(ToolRoundPoint(T->DblCoord[0]), ToolRoundPoint(T->DblCoord[1]), R);
    if (X < R.Left || X > R.Right || Y < R.Top || Y > R.Bottom)
        return false;
    HitPlace = hpLegendBox;
    return true;
}

uint32_t ToolLegendMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t, bool &)
{
    const int32_t Index = S.hMouseImg, Tool = S.MouseToolInd;
    // Only a move with the mouse captured edits the legend; press and release return 0.
    if (!S.MouseCaptureMode || S.MouseEvent != meMove)
        return 0;
    const PToolImg T = LegendTool(Buff, Index, Tool);
    if (!T)
        return 0;
    int32_t DX = 0, DY = 0;
    ToolMouseStep(Buff, S, DX, DY);
    // Both points take the same step, so the box keeps its size until the next drawing.
    for (int32_t i = 0; i < 2; ++i) {
        const TDoublePoint P = T->DblCoord[size_t(i)];
        ImgToolSetDblPointRec(Buff, Index, Tool, i, {P.X + DX, P.Y + DY});
    }
    ImgToolSyncTypeToAll(Buff, Index, ttLegend);
    return tmeRedraw;
}

void ToolLegendSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    ToolSetCursor(Buff, S.hMouseImg, S.MouseToolPos == hpLegendBox ? 4 : 0);
}
