/*
 * Converts between mouse, image and canvas coordinates for the tool kinds and answers when a
 * tool's marks, guides and handles apply. Mouse positions from the shared tool state are divided
 * by the zoom to reach image pixels; drawing goes the other way, multiplying by the zoom and
 * taking off ToolDrawOrigin. Tool points are doubles, rounded to 32 bits before hit tests and
 * handle positions. The angle and handle functions share fixed parameter lists so that a kind can
 * put them in its record.
 */
#include "toolkinds/ToolKindShared_L.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolLine_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolInfo_L.h"

#include <cmath>
#include <limits>

int32_t ToolRoundInt(double V)
{
    // NaN would fail both comparisons below and reach the cast, which is undefined for it. An
    // infinity also gives 0 here, not the nearest limit.
    if (!std::isfinite(V))
        return 0;
    const double R = std::nearbyint(V);
    constexpr double Lo = std::numeric_limits<int32_t>::min(), Hi = std::numeric_limits<int32_t>::max();
    // Limits are applied while the value is still a double, since casting an out-of-range double
    // is undefined: 3e9 gives 2147483647.
    return int32_t(R < Lo ? Lo : R > Hi ? Hi : R);
}

TPoint ToolRoundPoint(const TDoublePoint &P) { return {ToolRoundInt(P.X), ToolRoundInt(P.Y)}; }

TPoint ToolMouseImgPoint(PImgBuffer Buff, const tImgToolState &S)
{
    TPoint M;
    ScaleDivXY(ImgGetZoomFactor(Buff, S.hMouseImg), S.MouseImgX, S.MouseImgY, M.X, M.Y);
    return M;
}

void ToolMouseStep(PImgBuffer Buff, const tImgToolState &S, int32_t &DX, int32_t &DY)
{
    const TPoint M = ToolMouseImgPoint(Buff, S);
    // The capture point is subtracted after the zoom is divided out, so the step is in image
    // pixels.
    DX = M.X - S.MouseCaptureX;
    DY = M.Y - S.MouseCaptureY;
}

TPoint ToolToWindow(double Zoom, const TPoint &P)
{
    TPoint Q;
    ScaleMulPoint(Zoom, P, Q);
    return {Q.X - ToolDrawOrigin.X, Q.Y - ToolDrawOrigin.Y};
}

// A point is 1/72 inch, so 12 points at 96 pixels an inch store a height of -16.
void ToolSetFontPoints(TCanvas &C, int32_t Points) { C.Font.Height = -ToolRoundInt(Points * 96.0 / 72.0); }

bool ToolOutlineWanted(PImgBuffer Buff, int32_t Index, const TToolImg &T, bool ForPrint)
{
    if (ForPrint && !Buff->ToolLegendViewProps.bIsMarkActTool)
        return false;
    int32_t Curr = -1;
    ImgToolGetCurrType(Buff, Index, Curr);
    return T.Active != 0 && T.TypeTool == Curr;
}

TRect ToolImageRect(PImgBuffer Buff, int32_t Index)
{
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // Right and bottom are the last pixels, not one past them: 640 x 480 gives (0, 0, 639, 479). A
    // width of 0 gives a right edge of -1, so ToolPointIn finds no point inside.
    return {0, 0, W - 1, H - 1};
}

bool ToolPointIn(const TRect &R, const TPoint &P)
{
    return P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom;
}

void ToolArrowStep(uint16_t Key, int32_t &DX, int32_t &DY)
{
    DX = Key == ToolKeyLeft ? -1 : Key == ToolKeyRight ? 1 : 0;
    DY = Key == ToolKeyUp ? -1 : Key == ToolKeyDown ? 1 : 0;
}

void ToolZeroMoveCorrect(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    int32_t DX = 0, DY = 0;
    bool LX = false, LY = false;
    // The move asked for is zero, so a shift that comes back is purely the correction. With
    // neither axis flagged the points stay as they are.
    ImgToolLimitMove(Buff, Index, Tool, DX, DY, LX, LY);
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || (!LX && !LY) || T->DblCoord.empty())
        return;
    const int32_t H = int32_t(T->DblCoord.size()) - 1;
    DoublePolygonOffset(T->DblCoord, H, DX, DY);
    // Clamping follows the shift because a tool larger than the image still sticks out after being
    // centred.
    DoublePolygonClamp(T->DblCoord, H, ToolImageRect(Buff, Index));
}

void ToolDrawOpenCross(tBufPxl &Bp, const TPoint &C, int32_t M)
{
    // For M = 5 the arms run from 2 to 5 pixels off the centre. For M = 1 the half is 0 and the
    // arms meet at C.
    const int32_t h = M / 2;
    BufPxlLine(Bp, C.X - M, C.Y, C.X - h, C.Y, true, true);
    BufPxlLine(Bp, C.X + h, C.Y, C.X + M, C.Y, true, true);
    BufPxlLine(Bp, C.X, C.Y - M, C.X, C.Y - h, true, true);
    BufPxlLine(Bp, C.X, C.Y + h, C.X, C.Y + M, true, true);
}

bool ToolResetWhenEndsOutside(PImgBuffer Buff, int32_t Index, const TToolImg &T)
{
    const TRect R = ToolImageRect(Buff, Index);
    // Only the two ends are tested, so a line that crosses the image with both ends outside still
    // counts as outside. A held button blocks the reset, so a tool is not taken away in the middle
    // of a drag.
    if (T.DblCoord.size() < 2 || ToolPointIn(R, ToolRoundPoint(T.DblCoord[0])) ||
        ToolPointIn(R, ToolRoundPoint(T.DblCoord[1])) || ImgToolStateGet()->MousePressed)
        return false;
    bool Changed = false;
    ImgToolResetOutside(Buff, Index, T.TypeTool, -1, Changed);
    // The answer is true whatever Changed says, so the caller should fetch the tool again before
    // using T.
    return true;
}

bool ToolGuidesWanted(PImgBuffer Buff, int32_t Index, const TToolImg &T, double G, const TRect &Box)
{
    const tImgToolState &S = *ImgToolStateGet();
    // Unlike in ToolMouseImgPoint the zoom is not divided out, because Box is in the zoomed
    // coordinates of the drawing.
    TPoint Mouse{S.MouseImgX - ToolDrawOrigin.X, S.MouseImgY - ToolDrawOrigin.Y};
    PointRotate(Mouse, G);
    const bool Near = Mouse.X >= Box.Left && Mouse.X < Box.Right && Mouse.Y >= Box.Top && Mouse.Y < Box.Bottom;
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(Buff, Index, Mode, NT, NS);
    int32_t Curr = -1;
    ImgToolGetCurrType(Buff, Index, Curr);
    // While a tool is being created the mouse may be anywhere; otherwise it must be pressed inside
    // Box. The left button, the active flag and the current type are needed in both cases.
    return ((Near && S.MousePressed) || Mode == tmCreating) && S.MouseButton == mbLeft && T.Active && Curr == T.TypeTool;
}

bool ToolAngleOfEnds(PImgBuffer, int32_t, int32_t, const TToolImg &T, double &Angle)
{
    TPoint P[2];
    if (!ToolRoundedPoints(T, 2, P))
        return false;
    // y counted upwards, as the user reads it on the screen.
    Angle = GeoVectorAngle(double(P[1].X) - P[0].X, double(P[0].Y) - P[1].Y);
    return true;
}

bool ToolAngleOfRotation(PImgBuffer, int32_t, int32_t, const TToolImg &T, double &Angle)
{
    Angle = T.RotAngle;
    return true;
}

int32_t ToolStepHandle(TToolHandleSteps Steps, int32_t H)
{
    // One step is taken, not a chain: with pairs (1, 2) and (2, 3), handle 1 gives 2. If two pairs
    // start at H, the first wins.
    for (const auto &[From, To] : Steps)
        if (From == H)
            return To;
    return H;
}

int32_t ToolStepCatchAll(int32_t H, std::initializer_list<int32_t> From)
{
    for (int32_t F : From)
        if (F == H)
            return 9;
    return H;
}

QString ToolSummaryNamed(int32_t ToolType, const QString &Of) { return ImgToolTypeName(ToolType) + Of; }

TPoint ToolPointOrZero(const TToolImg &T, int32_t I)
{
    if (I < 0 || size_t(I) >= T.DblCoord.size())
        return {0, 0};
    return ToolGetPoint(T, I);
}

TPoint ToolHandleFirst(PImgBuffer, int32_t, int32_t, const TToolImg &T, int32_t) { return ToolPointOrZero(T, 0); }

TPoint ToolHandleTwoEnded(PImgBuffer, int32_t, int32_t, const TToolImg &T, int32_t HitPlace)
{
    const TPoint P0 = ToolPointOrZero(T, 0), P1 = ToolPointOrZero(T, 1);
    // Here y counts downwards, unlike in ToolAngleOfEnds, so the cosine and sine can be added
    // straight to image coordinates. From (10, 10) to (10, 30), a mark at distance 5 lies at (10,
    // 15).
    const double A = GeoVectorAngle(double(P1.X) - P0.X, double(P1.Y) - P0.Y);
    auto Along = [&](double D) { return TPoint(TDoublePoint{P0.X + D * std::cos(A), P0.Y + D * std::sin(A)}); };
    switch (HitPlace) {
    case hpLineMark1: return Along(T.Params[1]);
    case hpLineMark2: return Along(T.Params[2]);
    case hpLineEnd: return P1;
    // The sum is taken in 64 bits because two large coordinates could overflow 32. Halving drops
    // the fraction: 3 and 6 give 4.
    case hpLineBody: return {int32_t((int64_t(P0.X) + P1.X) / 2), int32_t((int64_t(P0.Y) + P1.Y) / 2)};
    default: return P0;
    }
}

TPoint ToolHandleActiveVertex(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, int32_t HitPlace)
{
    if (HitPlace != hpPolygoneEdgeStart)
        return {0, 0};
    // If no active point is filled in, A stays -1 and ToolPointOrZero turns it into (0, 0).
    int32_t A = -1;
    ImgToolGetActPoint(Buff, Index, Tool, A);
    return ToolPointOrZero(T, A);
}
