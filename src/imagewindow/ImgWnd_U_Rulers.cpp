// Metric rulers of image windows and pictures, and the status texts.
#include "imagewindow/ImgWnd_U.h"

#include "core/Array_L.h"
#include "core/Service_L.h"
#include "core/String_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U_Impl.h"
#include "services/LanguageTranslator_L.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

// Draws metric scales along an image and fills the window's status fields. ImgWndPaintRulers finds
// the visible part of the image, clears both scale canvases and calls RulerDrawHorz and
// RulerDrawVert. Those two supply callbacks for drawing a tick and placing a label, while the
// shared RulerDraw converts pixels to metric values and decides where ticks fall. The status
// functions are separate from this and share just the window lookup.
bool StatusShowToolCoord = false;

using imgwnd::R;

namespace {

// Value is the metric reading used for the label. Pos counts from the low-value edge, so RulerDraw
// can mirror it when values fall along the ruler.
struct TTick {
    double Value;
    int32_t Pos; // pixels from the target's start edge
};

// Ticks -1 .. count of the range, Lo at the start edge and Hi at the end
// edge (Length pixels on); none for an empty range.
std::vector<TTick> Ticks(double Lo, double Hi, int32_t Length)
{
    std::vector<TTick> T;
    const int32_t N = SvcRulerTickCount(Lo, Hi);
    // Starting at -1 and running through N brings in ticks beyond the range, so minor ticks can
    // reach both edges. Pos may therefore be negative or exceed Length; RulerDraw clips them.
    for (int32_t b = -1; b <= N; ++b) {
        double V = 0;
        if (!SvcRulerTick(Lo, Hi, b, V))
            break;
        const double Span = Hi - Lo;
        // For a range of 0 to 50 over 200 pixels, the value 10 lands at 40 and -10 at -40. A span
        // near zero gets position 0 instead of a division.
        const int32_t P = std::abs(Span) <= 1e-12 ? 0 : R((V - Lo) / Span * Length);
        T.push_back({V, P});
    }
    return T;
}

// Minor ticks between two major positions (A < B or A > B).
template <class F> void Minor(int32_t A, int32_t B, F &&Draw)
{
    const int32_t Lower = std::min(A, B);
    const int32_t D = std::abs(B - A);
    // Keeps minor ticks at least 6 pixels apart. A gap of 60 is cut into 10 parts, 59 or 30 into
    // 5, and 29 gets none, as the loop does not run for 0 parts.
    const int32_t Parts = D / 10 >= 6 ? 10 : (D / 5 > 5 ? 5 : 0);
    for (int32_t j = 1; j < Parts; ++j)
        Draw(R(Lower + double(D) * j / Parts));
}

// Labels never overlap: the extents of the labels drawn so far.
struct TLabelSpan {
    // One growing interval is enough because labels arrive in order along the ruler; a gap between
    // earlier labels would count as taken. Touching is overlap: after 10..40, a label at 40..60 is
    // refused and one at 41..60 fits.
    bool Any = false;
    int32_t Lo = 0, Hi = 0;
    bool Free(int32_t A, int32_t B) const { return !Any || B < Lo || A > Hi; }
    void Take(int32_t A, int32_t B)
    {
        Lo = Any ? std::min(Lo, A) : A;
        Hi = Any ? std::max(Hi, B) : B;
        Any = true;
    }
};

// A direction of 0 counts as positive.
double DirSign(int32_t Dir) { return Dir < 0 ? -1.0 : 1.0; }

// One ruler of image Index along its columns or (Vert) its rows: the image
// pixels Part shown over the target's span First..Last. Line(P, Len) draws a
// tick at P, Label(P, Text) places the label of a major tick.
template <class TLine, class TLabel>
void RulerDraw(PImgBuffer Buff, int32_t Index, const TRect &Part, bool Vert, int32_t First, int32_t Last, TCanvas &C,
               int32_t A, TLine &&Line, TLabel &&Label)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    const TDataHdrImg &D = Buff->ImgArr[size_t(Index)].DataHdrImg;
    // A negative direction flips the sign of the readings, not the place of the ticks.
    const double S = DirSign(Vert ? D.RulerDirY : D.RulerDirX);
    auto Metric = [&](int32_t P) {
        return (Vert ? ImgPixelToMetricY(Buff, Index, P, -1) : ImgPixelToMetricX(Buff, Index, P, -1)) * S;
    };
    const double M0 = Metric(Vert ? Part.Top : Part.Left), M1 = Metric(Vert ? Part.Bottom : Part.Right);
    C.Font.Name = QStringLiteral("Arial");
    // The tick length A also sets the font size, with 4 as the lower limit.
    C.Font.Height = imgwnd::PointHeight(std::max(A, 4));
    C.Font.Orientation = 0;
    C.Brush.Style = bsClear;
    const bool Up = M1 > M0;
    const std::vector<TTick> T = Ticks(std::min(M0, M1), std::max(M0, M1), Last - First);
    const int32_t Minor7 = R(0.7 * A);
    int32_t Prev = 0;
    for (size_t k = 0; k < T.size(); ++k) {
        // If the readings fall, positions are counted back from Last. With 0..-50 over First = 0
        // and Last = 200, the value -10 has Pos 160 and is drawn at 40.
        const int32_t P = Up ? First + T[k].Pos : Last - T[k].Pos;
        if (P >= First && P <= Last)
            Line(P, A);
        if (k > 0)
            Minor(Prev, P, [&](int32_t M) {
                if (M >= First && M <= Last)
                    Line(M, Minor7);
            });
        // Kept even when the tick itself was outside, so the minor ticks between it and the next
        // one still appear.
        Prev = P;
        // Called for ticks outside the span too; the label callbacks do their own edge test.
        Label(P, StrFloatToText(T[k].Value, 6, 2, true));
    }
    C.Brush.Style = bsSolid;
}

} // namespace

void RulerDrawHorz(PImgBuffer Buff, int32_t Index, const TRect &Part, const TRect &Target, TCanvas &C, int32_t A)
{
    const int32_t Bottom = Target.Bottom;
    TLabelSpan Span;
    auto Tick = [&](int32_t X, int32_t Len) {
        C.MoveTo(X, Bottom);
        C.LineTo(X, Bottom - Len);
    };
    RulerDraw(Buff, Index, Part, false, Target.Left, Target.Right, C, A, Tick, [&](int32_t X, const QString &Text) {
        const int32_t W = C.TextWidth(Text);
        const int32_t L = X - W / 2;
        // The right end of the text must lie within the target, while its left end may pass the
        // left edge.
        if (X + W / 2 < Target.Left || X + W / 2 > Target.Right || !Span.Free(L, L + W))
            return;
        // The text sits above the major ticks, clear of their length A.
        C.TextOut(L, Bottom - C.TextHeight(Text) - A, Text);
        Span.Take(L, L + W);
    });
}

void RulerDrawVert(PImgBuffer Buff, int32_t Index, const TRect &Part, const TRect &Target, TCanvas &C, int32_t A)
{
    const int32_t Right = Target.Right;
    TLabelSpan Span;
    auto Tick = [&](int32_t Y, int32_t Len) {
        C.MoveTo(Right, Y);
        C.LineTo(Right - Len, Y);
    };
    RulerDraw(Buff, Index, Part, true, Target.Top, Target.Bottom, C, A, Tick, [&](int32_t Y, const QString &Text) {
        const int32_t W = C.TextWidth(Text);
        if (Y + W / 2 < Target.Top || Y + W / 2 > Target.Bottom)
            return;
        // AY is the lower end of the turned text, which runs upward from there for W pixels.
        int32_t AY = Y + W / 2;
        if (Text.size() == 1 && AY - W < Target.Top)
            AY = Target.Top + W;
        // Reserves W on both sides of AY, twice the text's own extent, so vertical labels stand
        // further apart than horizontal ones.
        if (!Span.Free(AY - W, AY + W))
            return;
        const int32_t TH = C.TextHeight(Text);
        // Turned for drawing, back afterwards.
        C.Font.Orientation = 900;
        C.TextOut(Right - A - TH, AY, Text);
        C.Font.Orientation = 0;
        Span.Take(AY - W, AY + W);
    });
}

bool imgwnd::ViewOf(PImgBuffer Buff, int32_t Index, TImgWnd *&W, double &F, TRect &V)
{
    W = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!W)
        return false;
    F = ImgGetZoomFactor(Buff, Index);
    V = W->GetScrollBoxImgRect();
    // On true, W is set and F is positive, so callers may divide by it. Without a window F and V
    // are left untouched.
    return F > 0;
}

TRect imgwnd::VisiblePart(PImgBuffer Buff, int32_t Index, const TRect &V, double F)
{
    int32_t IW = 0, IH = 0;
    if (ImgIndexValid(Buff, Index))
        ArrGetSize(Buff->ImgArr[size_t(Index)].hImgZ, IW, IH);
    const TRect P{R(V.Left / F), R(V.Top / F), R(V.Right / F), R(V.Bottom / F)};
    // The far edge is cut to the image size but never falls below the near edge. An image 100 wide
    // at F = 2 in a view of 0..400 gives 0..100, not 0..200. An invalid index has size 0 and gives
    // an empty part.
    return TRect{P.Left, P.Top, std::max(P.Left, std::min(P.Right, IW)), std::max(P.Top, std::min(P.Bottom, IH))};
}

void ImgWndPaintRulers(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = nullptr;
    double F = 1;
    TRect V;
    if (!imgwnd::ViewOf(Buff, Index, W, F, V))
        return;
    // The scale ends where the image ends, however wide the window.
    const TRect P = imgwnd::VisiblePart(Buff, Index, V, F);
    const TColor Color = TColor(Buff->RulerViewProps.RulerColor);
    const int32_t A = Buff->RulerViewProps.RulerFontSize;
    TCanvas *HC = W->PntBoxHorzScale->Canvas();
    TCanvas *VC = W->PntBoxVertScale->Canvas();
    for (TCanvas *C : {HC, VC}) {
        C->Brush.Color = Color;
        C->Brush.Style = bsSolid;
        C->FillRect(TRect{0, 0, C->Width(), C->Height()});
        C->Pen.Color = clBlack;
        C->Font.Color = clBlack;
    }
    // The horizontal scale also spans the width of the vertical one, so its readings start that
    // much further right, or at 0 when that scale is hidden.
    const int32_t VW = W->PntBoxVertScale->isHidden() ? 0 : W->PntBoxVertScale->width();
    // With F = 2, V.Left = 100 and columns 50 to 150, the scale runs from VW to VW + 200.
    const TRect HT{VW + R(P.Left * F) - V.Left, 0, VW + R((P.Right - P.Left) * F), W->PntBoxHorzScale->height() - 1};
    const TRect VT{0, R(P.Top * F) - V.Top, W->PntBoxVertScale->width() - 1, R((P.Bottom - P.Top) * F)};
    RulerDrawHorz(Buff, Index, P, HT, *HC, A);
    RulerDrawVert(Buff, Index, P, VT, *VC, A);
    W->PntBoxHorzScale->update();
    W->PntBoxVertScale->update();
}

bool ImgBuffGetRulerVisible(PImgBuffer Buff) { return Buff && Buff->RulerViewProps.RulerVisible; }

bool ImgBuffGetRulerColor(PImgBuffer Buff, uint32_t &Color)
{
    if (!Buff || Buff->ImgArr.empty()) {
        // Color is set on failure too, so the caller has a usable value either way.
        Color = 0x00FF00;
        return false;
    }
    Color = uint32_t(Buff->RulerViewProps.RulerColor);
    return true;
}

void ImgWndSetRulersVisible(PImgBuffer Buff, int32_t Index, bool Toggle, bool Value)
{
    if (!Buff)
        return;
    // Toggle takes precedence, and Value is then ignored.
    ImgBuffSetRulerVisible(Buff, Toggle ? !Buff->RulerViewProps.RulerVisible : Value);
    ImgWndActivate(Buff, Index);
}

// ---------------------------------------------------------------------------
// Status texts

QString ImgGetUnitsText(PImgBuffer Buff, int32_t Index, int32_t UnitMode)
{
    QString U, P;
    // Both texts come from one call; the one not wanted is dropped.
    ImgGetStatusTexts(Buff, Index, UnitMode, -1, U, P);
    return U;
}

QString ImgGetParamText(PImgBuffer Buff, int32_t Index, int32_t ParamKind)
{
    QString U, P;
    ImgGetStatusTexts(Buff, Index, -1, ParamKind, U, P);
    return P;
}

void ImgGetStatusTexts(PImgBuffer Buff, int32_t Index, int32_t UnitMode, int32_t ParamKind, QString &UnitText,
                       QString &ParamText)
{
    ImgWndInfoTexts(Buff, Index, UnitMode, ParamKind, UnitText, ParamText);
}

void ImgWndUpdateStatusTexts(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!W || W->stbrImgXY->isHidden())
        return;
    const tImg &Img = Buff->ImgArr[size_t(Index)];
    QString Unit = LngTranslate(Img.OprHdrImg.InfoToolCoord.ToolUnitName, QStringLiteral("ImgWnd"));
    // Reciprocal units.
    if (ImgIsFFT(Buff, Index) || ImgHasCenterFlag(Buff, Index))
        Unit = QStringLiteral("1/") + Unit;
    W->btnUnits->setText(Unit);
    // The panel takes over the unit when the button that normally shows it is hidden.
    if (W->btnUnits->isHidden())
        W->StatusPanel0->setText(Unit);
    // Switching the flag off clears the panel, so no old coordinates stay behind.
    W->StatusPanel1->setText(StatusShowToolCoord ? Img.OprHdrImg.InfoToolCoord.ToolCoordInf : QString());
}
