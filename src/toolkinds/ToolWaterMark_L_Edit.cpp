// The water mark's hit test, mouse editing, cursor and drawing: a text
// along the axis from point 0 to point 1, in the largest font that fits the
// stripe of half height Params[0] around it.
#include "toolkinds/ToolWaterMark_L.h"

#include "core/Number_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolKindShared_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <algorithm>
#include <cmath>

namespace {

// Both ends must exist: callers read DblCoord[0] and DblCoord[1] without a further check.
PToolImg WaterMarkTool(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->TypeTool == ttWaterMark && T->DblCoord.size() >= 2 ? T : nullptr;
}

// The stripe of half height H about the axis P0 -> P1 in the frame turned so
// that the axis runs along +x: c1, c2 on the upper side, c3, c4 on the lower.
struct TWaterMarkFrame {
    // All six points are in turned coordinates; WaterMarkBack has to be applied before they are
    // drawn.
    TPoint P0, P1, C1, C2, C3, C4;
};
// Turning the axis level reduces the stripe to an upright rectangle, so hit test and drawing can
// work with plain x and y offsets. The length is taken before the turn. An axis from (0,0) to
// (30,40) with H 5 has L 50 and gives C1 (0,-5), C2 (50,-5), C3 (50,5) and C4 (0,5).
TWaterMarkFrame WaterMarkFrameOf(TPoint P0, TPoint P1, int32_t H, double Theta)
{
    const int32_t L = ToolRoundInt(PointDistance(P0, P1));
    PointPairRotate(P0, P1, Theta);
    TWaterMarkFrame F{P0, P1, {}, {}, {}, {}};
    F.C1 = {P0.X, GeoSub(P0.Y, H)};
    F.C2 = {GeoAdd(P0.X, L), GeoSub(P0.Y, H)};
    F.C3 = {GeoAdd(P0.X, L), GeoAdd(P0.Y, H)};
    F.C4 = {P0.X, GeoAdd(P0.Y, H)};
    return F;
}

TPoint WaterMarkBack(TPoint P, double Theta)
{
    PointRotate(P, -Theta);
    return P;
}

// The low sides belong to the square and the high sides do not: C.X 10 with D 4 takes x from 6 to
// 13.
bool WaterMarkInSquare(const TPoint &P, const TPoint &C, int32_t D)
{
    return P.X >= C.X - D && P.X < C.X + D && P.Y >= C.Y - D && P.Y < C.Y + D;
}

// The point at distance D from S along the axis direction (A, B of y = A x +
// B), on the side where Towards lies.
TPoint WaterMarkAlong(const TPoint &S, const TPoint &Towards, double A, double D)
{
    // (1, A) scaled to length 1: a slope of 0.75 gives (0.8, 0.6). A vertical axis has no slope,
    // so callers must handle it themselves.
    double UX = 1 / std::sqrt(1 + A * A), UY = A / std::sqrt(1 + A * A);
    // A negative dot product means that the direction points away from Towards, so it is reversed.
    if ((Towards.X - S.X) * UX + (Towards.Y - S.Y) * UY < 0) {
        UX = -UX;
        UY = -UY;
    }
    return {ToolRoundInt(S.X + D * UX), ToolRoundInt(S.Y + D * UY)};
}

QStringList WaterMarkLines(const QString &Text)
{
    QStringList L;
    // Splitting at each CR and LF leaves an empty part inside a CRLF pair; skipping empty parts
    // removes it, and blank lines with it.
    for (const QString &S : Text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts))
        L << S;
    return L;
}

} // namespace

int32_t ToolWaterMarkFitSize(TCanvas &Canvas, const QString &Text, int32_t MaxW, int32_t MaxH, QSize &Last)
{
    // Each trial leaves Canvas at the size it tried, which is why the chosen size has to be set
    // once more at the end.
    const auto Fits = [&](int32_t S, QSize &Sz) {
        ToolSetFontPoints(Canvas, S);
        Sz = Canvas.TextBlockSize(Text);
        // Inclusive extents against the stripe's height and the axis length.
        return Sz.height() + 1 < MaxH && Sz.width() + 1 < MaxW;
    };
    // The extent grows about linearly with the size: one measurement guesses
    // the size, a bisection settles it on the largest size that fits.
    constexpr int32_t Ref = 64, Top = ToolFontSizeMax;
    QSize Sz;
    // Only the extent matters here; whether Ref itself fits is not used.
    Fits(Ref, Sz);
    int32_t Guess = 1;
    // Without an extent there is nothing to scale by and the guess stays 1. Otherwise the tighter
    // ratio decides: a text of 320 by 80 at size 64, for 1000 by 100, has the ratios 3.125 and
    // 1.25 and gives 80.
    if (Sz.width() > 0 && Sz.height() > 0)
        Guess = std::clamp(int32_t(Ref * std::min(double(MaxW) / Sz.width(), double(MaxH) / Sz.height())), 1, Top);
    int32_t Lo = 0, Hi = Top + 1; // Lo fits (0: nothing does), Hi does not
    QSize HiSize;
    if (Fits(Guess, Sz)) {
        Lo = Guess;
        // The step doubles until a size fails: from 80 the trials are 81, 83 and 87. If none fails
        // before Top is passed, Hi stays at Top + 1 and the bisection covers the rest.
        for (int32_t Step = 1; Lo + Step <= Top; Step *= 2) {
            if (!Fits(Lo + Step, Sz)) {
                Hi = Lo + Step;
                HiSize = Sz;
                break;
            }
            Lo += Step;
        }
    } else {
        Hi = Guess;
        HiSize = Sz;
        // The same search downwards. Lo stays 0 when no trial fits, and the sizes still between
        // are left to the bisection.
        for (int32_t Step = 1; Hi - Step >= 1; Step *= 2) {
            if (Fits(Hi - Step, Sz)) {
                Lo = Hi - Step;
                break;
            }
            Hi -= Step;
            HiSize = Sz;
        }
    }
    // Lo fits and Hi does not, throughout, and HiSize is the extent measured at Hi. Mid lies
    // strictly between them, so it is at least 1 and the gap shrinks until the two are neighbours.
    while (Hi - Lo > 1) {
        const int32_t Mid = Lo + (Hi - Lo) / 2;
        if (Fits(Mid, Sz))
            Lo = Mid;
        else {
            Hi = Mid;
            HiSize = Sz;
        }
    }
    // If no tried size failed, HiSize is still a default QSize, -1 by -1.
    Last = HiSize;
    // Nothing fits: the smallest font rather than a default size.
    const int32_t Size = std::max(Lo, 1);
    ToolSetFontPoints(Canvas, Size);
    return Size;
}

bool ToolWaterMarkHitTest(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y, TCanvas *,
                          int32_t &HitPlace)
{
    const PToolImg T = WaterMarkTool(Buff, Index, Tool);
    if (!T)
        return false;
    const TPoint A = ToolRoundPoint(T->DblCoord[0]), B = ToolRoundPoint(T->DblCoord[1]);
    const double Theta = GeoVectorAngle(B.X - A.X, B.Y - A.Y);
    const TWaterMarkFrame F = WaterMarkFrameOf(A, B, ToolRoundInt(T->Params[0]), Theta);
    TPoint P{X, Y};
    // The mouse point gets the same turn as the axis, so the tests below compare like with like.
    PointRotate(P, Theta);
    const int32_t D = ToolPickDistance;
    const bool Free = Buff->WaterMarkMode == wmFree;
    // The ends are tested before the axis, which passes through them and would otherwise claim
    // them as the body. Where both squares overlap the start wins.
    if (WaterMarkInSquare(P, F.P0, D)) {
        HitPlace = Free ? hpWaterMarkStart : hpWaterMarkStartCap;
        return true;
    }
    if (WaterMarkInSquare(P, F.P1, D)) {
        HitPlace = Free ? hpWaterMarkEnd : hpWaterMarkEndCap;
        return true;
    }
    int32_t Code = 0;
    // With Ctrl the long sides are left out here, so that the test of the whole outline further
    // down can report its own code for them.
    if (!SvcIsCtrlDown()) {
        GeoSegmentHitTest(P.X, P.Y, D, F.C1, F.C2, Code);
        if (Code != 0) {
            HitPlace = hpWaterMarkUpper;
            return true;
        }
        GeoSegmentHitTest(P.X, P.Y, D, F.C3, F.C4, Code);
        if (Code != 0) {
            HitPlace = hpWaterMarkLower;
            return true;
        }
    }
    GeoSegmentHitTest(P.X, P.Y, D, F.P0, F.P1, Code);
    if (Code == shtAlong) {
        HitPlace = hpWaterMarkBody;
        return true;
    }
    GeoQuadHitTest(P.X, P.Y, D, F.C1, F.C2, F.C3, F.C4, Code);
    if (Code == htOutside)
        return false;
    // Apart from the inside, the outline's code is passed on as it is; the mouse editing knows the
    // ends among these codes by their Ctrl names.
    HitPlace = Code == htInside ? hpWaterMarkBody : Code;
    return true;
}

uint32_t ToolWaterMarkMouseEdit(PImgBuffer Buff, tImgToolState &S, int32_t, bool &)
{
    const int32_t Index = S.hMouseImg, Tool = S.MouseToolInd;
    const PToolImg T = Tool >= 0 ? WaterMarkTool(Buff, Index, Tool) : nullptr;
    if (!T || !S.MouseCaptureMode)
        return tmeRedraw;
    const TRect R = ToolImageRect(Buff, Index);
    const TPoint M = ToolMouseImgPoint(Buff, S);
    int32_t DX = M.X - S.MouseCaptureX, DY = M.Y - S.MouseCaptureY;
    TPoint P0 = ImgToolGetPoint(Buff, Index, Tool, 0), P1 = ImgToolGetPoint(Buff, Index, Tool, 1);
    // Loaded first because both are written back after each event; dragging a free end is the one
    // case that works them out anew.
    double A = T->LineCoeffA[0], B = T->LineCoeffB[0];
    const TPoint S0 = P0, S1 = P1;
    const bool Bound = ImgBuffIsToolsBound(Buff);
    const auto Clamp = [&](TPoint &P) {
        if (Bound)
            PointClamp(P, R);
    };
    // History gets one entry for a whole drag, at the release and only for the left button, not
    // one for each step.
    if (S.MouseEvent == meRelease) {
        if (S.MouseButton == mbLeft)
            ToolHistoryPush(Buff, Index);
        EvtPostWnd(Buff, EvtWndToolReleased, Index, S.MouseToolType, S.MouseToolInd);
    } else if (S.MouseEvent == meMove) {
        const bool Free = Buff->WaterMarkMode == wmFree;
        int32_t E = S.MouseToolPos;
        if (!Free && E == hpWaterMarkStart)
            E = hpWaterMarkLower;
        if (!Free && E == hpWaterMarkEnd)
            E = hpWaterMarkEndCap;
        // Ctrl is read at every move, so pressing it in the middle of a drag turns a free end into
        // one that slides along the axis.
        if (SvcIsCtrlDown() && (S.MouseToolPos == hpWaterMarkStart || S.MouseToolPos == hpWaterMarkEnd))
            E = S.MouseToolPos + hpCtrl;
        // The branch is empty because nothing is left to do for this mark itself when
        // ToolLimitSelMove answers true; storing and notices after the chain still run.
        if (ToolLimitSelMove(Buff, Index, Tool, DX, DY)) {
        } else if ((S.KeyShiftState == (ssShift | ssLeft) && S.MouseToolPos >= hpWaterMarkStart &&
                    S.MouseToolPos <= hpWaterMarkStartCap) ||
                   S.MouseToolPos == hpWaterMarkBody) {
            ToolLimitMoveBound(Buff, Index, Tool, DX, DY);
            // Both ends take the same step, so length and direction stay.
            P0 = {GeoAdd(P0.X, DX), GeoAdd(P0.Y, DY)};
            P1 = {GeoAdd(P1.X, DX), GeoAdd(P1.Y, DY)};
            ImgToolSetPoint(Buff, Index, Tool, 0, P0);
            ImgToolSetPoint(Buff, Index, Tool, 1, P1);
            ImgToolSetOldPoints(Buff, Index, Tool, P0, P1);
        } else {
            switch (E) {
            case hpWaterMarkStart:
            case hpWaterMarkEnd: {
                TPoint &P = E == hpWaterMarkStart ? P0 : P1;
                P = {GeoAdd(P.X, DX), GeoAdd(P.Y, DY)};
                // Clamping comes before the store and the coefficients, so that the slope belongs
                // to the end as it is really kept.
                Clamp(P);
                ImgToolSetPoint(Buff, Index, Tool, E == hpWaterMarkStart ? 0 : 1, P);
                ImgToolSetOldPoints(Buff, Index, Tool, P0, P1);
                GeoLineCoeffs(P0.X, P0.Y, P1.X, P1.Y, A, B);
                break;
            }
            case hpWaterMarkStartCap:
            case hpWaterMarkStartCtrl:
            case hpWaterMarkEndCap:
            case hpWaterMarkEndCtrl: {
                const bool Start = E == hpWaterMarkStartCap || E == hpWaterMarkStartCtrl;
                TPoint &P = Start ? P0 : P1;
                const TPoint &Far = Start ? S1 : S0;
                // A vertical axis has no usable slope, so its end just follows DY. Otherwise the
                // mouse's distance from the other end becomes the new length: with that end at
                // (0,0), slope 0.75 and the mouse at (30,40), the distance is 50 and the end lands
                // on (40,30). Passing P as the direction keeps it on its own side of the other
                // end.
                if (P0.X == P1.X)
                    P = {P.X, GeoAdd(P.Y, DY)};
                else
                    P = WaterMarkAlong(Far, P, A, PointDistance(M, Far));
                Clamp(P);
                ImgToolSetPoint(Buff, Index, Tool, Start ? 0 : 1, P);
                break;
            }
            case hpWaterMarkLower:
            case hpWaterMarkUpper:
                // Either long side sets the one half height, so both move together: with a level
                // axis at y 50, a mouse at y 62 gives 12 and a stripe from 38 to 62.
                ImgToolSetParam(Buff, Index, Tool, 0, GeoPointLineDistance(P0, P1, M));
                break;
            default:
                break;
            }
        }
    }
    ImgToolSetLineCoeffA(Buff, Index, Tool, 0, A);
    ImgToolSetLineCoeffB(Buff, Index, Tool, 0, B);
    ImgToolSyncTypeToAll(Buff, Index, ttWaterMark);
    // The values are read back from the tool rather than taken from P0 and P1, so the buffer gets
    // what was really stored.
    ImgBuffSetWaterMarkAxis(Buff, ImgToolGetPoint(Buff, Index, Tool, 0), ImgToolGetPoint(Buff, Index, Tool, 1),
                            ImgToolGetParam(Buff, Index, Tool, 0));
    // The release is told before the other images' marks follow (their
    // redraws and changes), and its change is announced with the flag set.
    ImgWndPostUpdate(Buff, Index);
    ImgToolNotifyChanged(Buff, Index, Tool, true);
    return 0;
}

void ToolWaterMarkSetCursor(PImgBuffer Buff, tImgToolState &S)
{
    int32_t Code = 100;
    // Selection, a held body and Shift share one cursor, tested first so that it wins over the
    // ends' own.
    if (ImgToolGetSelect(Buff, S.hMouseImg, S.MouseToolInd) || S.MouseToolPos == hpWaterMarkBody || S.KeyShiftState == ssShift)
        Code = 4;
    else if (S.MouseToolPos == hpWaterMarkStart || S.MouseToolPos == hpWaterMarkEnd)
        Code = 105;
    ToolSetCursor(Buff, S.hMouseImg, Code);
}

void ToolWaterMarkDraw(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom, bool)
{
    const PToolImg T = WaterMarkTool(Buff, Index, Tool);
    // A text of line breaks only has no line to fill the stripe with: it is
    // drawn as an empty text, not at all.
    const QStringList Lines = WaterMarkLines(Buff->WaterMarkText);
    // Written as a negation so that a NaN zoom is turned away too; Zoom is a divisor further down.
    // Leaving here comes before any change to the canvas.
    if (!T || Lines.isEmpty() || !(Zoom > 0))
        return;
    const TPoint A = ToolRoundPoint(T->DblCoord[0]), B = ToolRoundPoint(T->DblCoord[1]);
    const double Theta = GeoVectorAngle(B.X - A.X, B.Y - A.Y);
    // The half height is rounded before the zoom as well as after it, so the stripe drawn comes
    // from the same whole number the hit test uses.
    const int32_t HW = ToolRoundInt(Zoom * ToolRoundInt(T->Params[0]));
    const int32_t HS = ToolRoundInt(Zoom * ToolHandleSize);
    const TWaterMarkFrame F = WaterMarkFrameOf(ToolToWindow(Zoom, A), ToolToWindow(Zoom, B), HW, Theta);

    // Brush colour, font name and orientation are borrowed for the text and put back after the
    // lines are drawn.
    const TColor Brush = Canvas.Brush.Color;
    const QString Name = Canvas.Font.Name;
    const int32_t Angle = Canvas.Font.Orientation;
    Canvas.Brush.Color = TColor(Buff->WaterMarkFontColor);
    Canvas.Font.Name = Buff->WaterMarkFontName;
    Canvas.Font.Style = Buff->WaterMarkFontStyle;
    // The text has to be measured level; its real angle is set after the fitting.
    Canvas.Font.Orientation = 0;

    QSize Last;
    // The limits are the axis length and the full height of the stripe in window pixels, with all
    // lines measured as one block.
    const int32_t Size = ToolWaterMarkFitSize(Canvas, Lines.join(QLatin1Char('\n')), F.C2.X - F.C1.X,
                                              F.C4.Y - F.C1.Y, Last);
    // The size was fitted to the zoomed stripe; dividing gives the size at zoom 1, so 24 at zoom 2
    // is kept as 12.
    Buff->WaterMarkFontSize = NumRoundSatExt(Size / Zoom);
    {
        QFont Q;
        // With an empty name the font keeps its default family, and that name is then stored in
        // the buffer.
        if (!Buff->WaterMarkFontName.isEmpty())
            Q.setFamily(Buff->WaterMarkFontName);
        Buff->WaterMarkFontName = Q.family();
    }
    // This is the extent of the first size that did not fit, not of the one drawn; the -1 by -1
    // left when no size failed becomes 0 by 0.
    T->szTxt = tSizeWH{Last.width() + 1, Last.height() + 1};
    // Relies on the fitting having left Canvas at the chosen size. The first line's height spaces
    // all lines.
    const int32_t LineH = Canvas.TextBlockSize(Lines.front()).height();

    const int32_t Style = Canvas.Pen.Style;
    Canvas.Pen.Style = psDashDot;
    BufPxlQuad(T->BufPxl, WaterMarkBack(F.C1, Theta), WaterMarkBack(F.C2, Theta), WaterMarkBack(F.C3, Theta),
               WaterMarkBack(F.C4, Theta));
    Canvas.Pen.Style = Style;
    Canvas.Brush.Style = bsClear;

    // 572.96 is ten times 180 over pi, so radians become tenths of a degree: a Theta of pi/2 gives
    // -900.
    CanvasSetFontAngle(Canvas, NumRoundSatExt(-Theta * 572.9577951308232));
    for (int32_t i = 0; i < Lines.size(); ++i) {
        const TPoint P = WaterMarkBack({F.C1.X, GeoAdd(F.C2.Y, int32_t(std::min<int64_t>(int64_t(i) * LineH, 1 << 29)))}, Theta);
        ToolDrawTurnedText(T->BufPxl, P.X, P.Y, Lines[i]);
    }
    Canvas.Brush.Color = Brush;
    Canvas.Font.Name = Name;
    Canvas.Font.Orientation = Angle;

    if (Buff->WaterMarkMode == wmFree) {
        // The centres are the middles of the short sides, which are the axis ends. The corners are
        // laid out in the turned frame, so the handles tilt with the stripe; HS is half their
        // side.
        for (const auto &[X, Y] : {std::pair{F.C1.X, (F.C1.Y + F.C4.Y) / 2}, std::pair{F.C2.X, (F.C2.Y + F.C3.Y) / 2}})
            BufPxlQuad(T->BufPxl, WaterMarkBack({X - HS, Y - HS}, Theta), WaterMarkBack({X + HS, Y - HS}, Theta),
                       WaterMarkBack({X + HS, Y + HS}, Theta), WaterMarkBack({X - HS, Y + HS}, Theta));
    }
}
