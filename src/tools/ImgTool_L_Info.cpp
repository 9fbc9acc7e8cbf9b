// The measured values of one tool in the image's units, as the labels beside
// the tools and the measurement readouts show them.
#include "tools/ImgTool_L.h"

#include "core/Array_L.h"
#include "core/MatFun_L.h"
#include "core/Metric_H.h"
#include "core/Number_L.h"
#include "core/ProgOptions_H.h"
#include "core/String_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "imagebuffer/ShapeStat_L.h"
#include "services/LanguageTranslator_L.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Bundles the image, its index and the unit, so the helpers below give every value of one readout
// in the same unit. X and Y convert positions; D, Len and LenY convert distances.
struct TInfoCtx {
    PImgBuffer Buff;
    int32_t Index;
    int32_t U;

    double X(double V) const { return ImgPixelToMetricX(Buff, Index, V, U); }
    // Takes whole pixels where X takes a double, so callers round a computed y themselves before
    // they pass it.
    double Y(int32_t V) const { return ImgPixelToMetricY(Buff, Index, V, U); }
    double D(const TPoint &P, const TPoint &Q) const { return ImgMetricDistance(Buff, Index, P, Q, U, U); }
    // K pixels along the x axis, measured as the distance between two points. Widths and radii go
    // through here and not through X, because a position may carry an origin or offset that a size
    // must not have.
    double Len(int32_t K) const { return D({0, 0}, {K, 0}); }
    double LenY(int32_t K) const { return D({0, 0}, {0, K}); }
};

QString Tr(const char *S) { return LngTranslate(QString::fromUtf8(S)); }

// A number of the texts: ReadoutPrecision digits, the decimals of the
// default unit (none for pixels), trailing zeros cut.
QString Num(double V)
{
    return StrFloatToText(V, ReadoutPrecision, DefMetricUnit != 0 ? MetricDigits : PixelDigits, true);
}
// Angles and a few other values always get MetricDigits decimals.
QString NumA(double V) { return StrFloatToText(V, ReadoutPrecision, MetricDigits, true); }
QString Int(int32_t V) { return QString::number(V); }

// A Params value the readout can round to a pixel count.
bool ParamUsable(double V) { return std::isfinite(V) && std::abs(V) < 2147483648.0; }

// The text of the image's current type when no tool is given.
QString SummaryText(PImgBuffer Buff, int32_t Index)
{
    // Builds a label such as "(3/5)" from the number of tools of the current type and the place of
    // the active one.
    int32_t T = -1;
    ImgToolGetCurrType(Buff, Index, T);
    int32_t Count = 0, Active = -1, Ord = -1;
    ImgToolCount(Buff, Index, T, -1, Count);
    ImgToolFindActive(Buff, Index, T, -1, Active);
    // The ordinal counts from 0, so -1 stands for no active tool and the label then starts with 0:
    // "(0/5)".
    if (Active < 0 || !ImgToolGetOrdinal(Buff, Index, Active, Ord))
        Ord = -1;
    const QString Of = "(" + Int(Ord + 1) + "/" + Int(Count) + ")";
    // The cursor shows its name without a count, and a type not listed here gives an empty text.
    switch (T) {
    case ttCursor:
        return ImgToolTypeName(ttCursor);
    case ttRectangle:
        return Tr("<$Rect$>") + Of;
    case ttDblCircle:
        return Tr("<$Dbl.circle$>") + Of;
    case ttLine: case ttStripe: case ttPolygon: case ttMarker: case ttBlob: case ttLineStripe:
    case ttCircle: case ttSector: case ttEllipse: case ttPolyline: case ttGrid: case ttColorGrid:
        return ImgToolTypeName(T) + Of;
    default:
        return {};
    }
}

TPoint InfoPoint(const TToolImg &T, size_t K)
{
    // A point the tool does not have reads as (0, 0). Callers can therefore ask for points 0 to 2
    // of a tool of any type without checking how many it holds.
    if (K >= T.DblCoord.size())
        return {0, 0};
    return {NumRoundSat(T.DblCoord[K].X), NumRoundSat(T.DblCoord[K].Y)};
}

std::vector<TPoint> InfoPoints(const TToolImg &T)
{
    // Keeps the number of points, so an index into the tool's points, such as iActPoint, is valid
    // here too.
    std::vector<TPoint> P(T.DblCoord.size());
    for (size_t K = 0; K < P.size(); ++K)
        P[K] = InfoPoint(T, K);
    return P;
}

// Copies the sum and extremes only. S.Num, the pixel count, stays with the caller, and only
// PolyInfo turns it into an area.
void TakeStat(tInfoTool &I, const TStatPrmImg &S)
{
    I.ToolSum = S.Sum;
    I.ToolMin = S.Min;
    I.ToolMax = S.Max;
}

// Sum, extremes and area of a polygon or polyline, their lengths and the
// segments at the active point.
// Returns the point text.
QString PolyInfo(const TInfoCtx &C, const TToolImg &T, bool Polygon, bool WithStat, int32_t Src, tInfoTool &I)
{
    int32_t Mode = 0, Type = 0, Sub = 0;
    ImgGetToolMode(C.Buff, C.Index, Mode, Type, Sub);
    // Building means points are still being placed. Creating is wider and tests a range, so it
    // relies on the order of the tm constants from tmCreateWait to tmCreatingArc.
    const bool Building = Mode == tmCreating || Mode == tmCreatingArc;
    const bool Creating = Mode >= tmCreateWait && Mode <= tmCreatingArc;
    const std::vector<TPoint> Pt = InfoPoints(T);
    const int32_t N = int32_t(Pt.size());
    const int32_t A = T.iActPoint;
    // Reads a point by any index, with (0, 0) outside the list. An active point of -1 or an empty
    // tool is therefore harmless in the lookups below.
    auto At = [&](int32_t K) { return K >= 0 && K < N ? Pt[size_t(K)] : TPoint{0, 0}; };
    // The end of the segment that starts at the active point. A polygon wraps around: with 4
    // points and point 3 active, the segment ends at point 0.
    const TPoint Q2 = Polygon && A == N - 1 ? At(0) : At(A + 1);
    // Mode 0 reports a single point, mode 1 both ends of the active segment. In any other mode the
    // metric fields keep what the caller's reset gave them.
    if (T.nShowMode == 0) {
        // While points are being placed, the newest one is reported instead of the active one.
        const TPoint Q = Building ? At(N - 1) : At(A);
        I.ToolMetricX1 = C.X(Q.X);
        I.ToolMetricY1 = C.Y(Q.Y);
    } else if (T.nShowMode == 1) {
        I.ToolMetricX1 = C.X(At(A).X);
        I.ToolMetricY1 = C.Y(At(A).Y);
        I.ToolMetricX2 = C.X(Q2.X);
        I.ToolMetricY2 = C.Y(Q2.Y);
    }
    double L = 0;
    // Adds up the segments between neighbouring points. At one unit per pixel, (0,0), (30,0),
    // (30,40) give 30 + 40 = 70.
    for (int32_t K = 1; K < N; ++K)
        L += C.D(At(K - 1), At(K));
    // A finished polygon also counts its closing side, so the three points above give 70 + 50 =
    // 120. During building the outline is still open and the side is left out.
    if (Polygon && !Building && N > 0)
        L += C.D(At(0), At(N - 1));
    I.ToolLength = L;
    // Params[1] is half the width of the polyline's stripe: a value of 3 gives the length of 6
    // pixels.
    if (!Polygon)
        I.ToolThickness = C.Len(2 * NumRoundSat(T.Params[1]));
    // Only these subtypes report segment lengths. The choice must match the subtype tests in
    // ImgToolGetInfo, which append the segment text.
    const bool Segments = Polygon ? T.SubType >= 1 && T.SubType <= 3 : T.SubType == 0;
    if (Segments) {
        // During creation only the newest segment is measured, and it needs two points to exist.
        if (Creating && N > 1) {
            I.ToolSegm1Len = C.D(At(N - 1), At(N - 2));
        } else if (T.nShowMode == 0) {
            // The first point has a following segment in both kinds of tool, but a preceding one
            // only in a polygon, where the closing side leads to it. The last point below is the
            // mirror case.
            if (A == 0 && N > 1) {
                if (Polygon)
                    I.ToolSegm1Len = C.D(At(0), At(N - 1));
                I.ToolSegm2Len = C.D(At(0), At(1));
            } else if (A == N - 1 && N > 1) {
                I.ToolSegm1Len = C.D(At(N - 1), At(N - 2));
                if (Polygon)
                    I.ToolSegm2Len = C.D(At(N - 1), At(0));
            } else if (A >= 0 && A <= N - 1 && N > 2) {
                // An inner point has a neighbour on both sides, so no wrap is needed.
                I.ToolSegm1Len = C.D(At(A - 1), At(A));
                I.ToolSegm2Len = C.D(At(A), At(A + 1));
            }
        } else if (T.nShowMode == 1) {
            I.ToolSegm1Len = C.D(At(A), Q2);
        }
    }
    // For these tools ToolX1 and ToolX2 are not coordinates: they become the point's number,
    // counted from 1, and the number of points. This replaces the pixel values ImgToolGetInfo
    // stored before the call.
    I.ToolX1 = N == 0 ? 0 : Creating ? N : A + 1;
    I.ToolX2 = N;
    // The area of one pixel, from the length of 100 pixels. At 0.5 units per pixel this is 50 * 50
    // / 10000 = 0.25.
    const double PixelArea = C.Len(100) * C.Len(100) / 10000;
    if (Polygon) {
        if (WithStat) {
            TStatPrmImg S;
            StatPolygon(Src, Pt, S);
            I.ToolSum = S.Sum;
            I.ToolArea = S.Num * PixelArea;
        } else {
            // Without statistics the area is still reported, from a count of the pixels inside the
            // outline.
            I.ToolArea = PolygonPixelCount(Src, Pt) * PixelArea;
        }
    } else if (WithStat) {
        TStatPrmImg S;
        // A program-wide switch, not a property of the tool, decides whether the polyline is
        // measured as a stripe with a width.
        const bool Stripe = ImgToolStateGet()->IsStripePolyline;
        if (T.SubType == 0)
            StatPolyline(Src, Pt, Stripe, NumRoundSat(T.Params[1]), S);
        else
            StatPolygon(Src, Pt, S);
        TakeStat(I, S);
        // A polyline has an area only when it is measured as a stripe; other subtypes go through
        // StatPolygon for their values but report 0 here.
        I.ToolArea = Stripe && T.SubType == 0 ? S.Num * PixelArea : 0;
    }
    auto XY = [&](const char *X, const char *Y, const TPoint &P) {
        return "(" + QString::fromLatin1(X) + Num(C.X(P.X)) + " " + QString::fromLatin1(Y) + Num(C.Y(P.Y)) + ")";
    };
    if (!Segments)
        return XY("X:", "Y:", At(0));
    if (T.nShowMode == 0)
        return XY("X:", "Y:", At(A));
    return XY("X0:", "Y0:", At(A)) + XY("X1:", "Y1:", Q2);
}

// The length from point 0 to point 1, from the centre to point 1 on an
// image with a centre and a unit.
double SegmentLength(const TInfoCtx &C, const TPoint &P0, const TPoint &P1)
{
    // On an image with both a centre and a unit, P0 plays no part. With the centre at (100,100)
    // and P1 at (130,140), the result is the length of hypot(30, 40) = 50 pixels. The differences
    // are taken in double so that far-off points cannot overflow.
    int32_t Cx = 0, Cy = 0;
    ImgGetCenter(C.Buff, C.Index, Cx, Cy);
    if (ImgHasCenterFlag(C.Buff, C.Index) && C.U != 0)
        return C.Len(NumRoundSatExt(std::hypot(double(P1.X) - Cx, double(P1.Y) - Cy)));
    return C.D(P0, P1);
}

} // namespace

// Gives 0 for an invalid image, a missing tool or unusable parameters, the same cases in which
// ImgToolGetInfo leaves its length unset. The tool's type is not looked at.
double ImgToolGetLength(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return 0;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || !ParamUsable(T->Params[0]) || !ParamUsable(T->Params[1]))
        return 0;
    return SegmentLength(TInfoCtx{Buff, Index, ImgGetUnitX(Buff, Index)}, InfoPoint(*T, 0), InfoPoint(*T, 1));
}

// Returns true on every path, so the result does not tell whether values were found. Info is reset
// first, and a call that stops early leaves it blank or with the summary text only.
bool ImgToolGetInfo(PImgBuffer Buff, int32_t Index, int32_t Tool, bool WithStat, tInfoTool &Info)
{
    Info = tInfoTool{};
    if (!Buff || !ImgIndexValid(Buff, Index))
        return true;
    const PToolImg Tp = ImgToolGet(Buff, Index, Tool);
    if (!Tp) {
        Info.ToolCoordInf = SummaryText(Buff, Index);
        return true;
    }
    const TToolImg &T = *Tp;
    const TPoint P0 = InfoPoint(T, 0), P1 = InfoPoint(T, 1), P2 = InfoPoint(T, 2);
    const double p0 = T.Params[0], p1 = T.Params[1];
    // Later steps round both parameters to pixel counts, so the tool is given up here, with Info
    // still blank, when either is not finite or is too large.
    if (!ParamUsable(p0) || !ParamUsable(p1))
        return true;
    int32_t CurType = -1, Count = 0, Ord = 0;
    ImgToolGetCurrType(Buff, Index, CurType);
    ImgToolCount(Buff, Index, CurType, -1, Count);
    ImgToolGetOrdinal(Buff, Index, Tool, Ord);
    // The place is shown only when there is a choice: ordinal 1 of 5 gives "[2/5] ", a single tool
    // just a space.
    const QString Pre = Count > 1 ? "[" + Int(Ord + 1) + "/" + Int(Count) + "] " : QStringLiteral(" ");
    int32_t AngleUnit = 0;
    ImgGetAngleUnit(Buff, Index, AngleUnit);
    const QString AU = "<" + LngTranslate(MetricAngleUnitText(AngleUnit == 1 ? 1 : 0)) + ">";
    const TInfoCtx C{Buff, Index, ImgGetUnitX(Buff, Index)};
    int32_t Cx = 0, Cy = 0;
    ImgGetCenter(Buff, Index, Cx, Cy);
    const bool Centre = ImgHasCenterFlag(Buff, Index) && C.U != 0;
    double MX1, MY1, MX2, MY2, L;
    if (Centre) {
        // Positions are the centre minus the point: with Cx = 100 and a point at 130, C.X receives
        // -30. SegmentLength and the cursor position below go by the same Centre condition.
        MX1 = C.X(double(Cx) - P0.X);
        MY1 = C.Y(NumRoundSat(double(Cy) - P0.Y));
        MX2 = C.X(double(Cx) - P1.X);
        MY2 = C.Y(NumRoundSat(double(Cy) - P1.Y));
    } else {
        MX1 = C.X(P0.X);
        MY1 = C.Y(P0.Y);
        MX2 = C.X(P1.X);
        MY2 = C.Y(P1.Y);
    }
    L = SegmentLength(C, P0, P1);
    // Converted for every type, though only some cases use them as radii or half widths.
    const double R1 = C.Len(NumRoundSat(p0)), R2 = C.Len(NumRoundSat(p1));
    double A = 0;
    ImgToolGetAngle(Buff, Index, Tool, A);
    int32_t Cux = 0, Cuy = 0;
    ImgToolGetCursorPos(Buff, Index, -1, Cux, Cuy);
    if (Centre) {
        Cux = NumRoundSat(double(Cx) - Cux);
        Cuy = NumRoundSat(double(Cy) - Cuy);
    }
    const double CX = C.X(Cux), CY = C.Y(Cuy);
    const QString Cur = "(X:" + Num(CX) + " Y:" + Num(CY) + ")";
    // The middle between points 0 and 1, which is the centre of an ellipse, as its points are the
    // two ends of one axis.
    const double XC = (MX1 + MX2) / 2, YC = (MY1 + MY2) / 2;
    // Default values in image pixels; the rectangle, polygon and polyline cases overwrite some of
    // them.
    Info.ToolX1 = P0.X;
    Info.ToolY1 = P0.Y;
    Info.ToolX2 = P1.X;
    Info.ToolY2 = P1.Y;
    Info.ToolX3 = P2.X;
    Info.ToolY3 = P2.Y;
    std::copy(T.Params.begin(), T.Params.begin() + 4, Info.ToolParams.begin());
    auto SetM = [&] {
        Info.ToolMetricX1 = MX1;
        Info.ToolMetricY1 = MY1;
        Info.ToolMetricX2 = MX2;
        Info.ToolMetricY2 = MY2;
    };
    const QString Name = ImgToolTypeName(T.TypeTool);
    const QString AngleText = Tr(" <$Angle:$>") + NumA(A) + AU;
    QString &Txt = Info.ToolCoordInf;

    const int32_t Src = Buff->ImgArr[size_t(Index)].hImgZ;
    TArrSession Session;
    // Statistics need the image data opened for reading. If that fails, Stat is false and the
    // geometry is still reported. The session is declared outside the switch so that it lasts
    // through the calls there.
    const bool Stat = WithStat && Session.Open(Src, ArrSessionRead);
    TStatPrmImg S;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    switch (T.TypeTool) {
    case ttCursor: {
        double Z = 0;
        if (Buff->ImgArr[size_t(Index)].DataHdrImg.IndexPalette == ImgPaletteRGB) {
            const TRGBF32 V = ImgGetPixelRGB(Buff, Index, P0.X, P0.Y);
            // The three channels are weighted into one brightness before calibration: the weights
            // add up to 1, so equal channels of 100 give 100. The text shows R, G and B as read,
            // without calibration.
            Z = ImgCalibrateIntens(Buff, Index, 0.3 * V.r + 0.59 * V.g + 0.11 * V.b);
            Txt = Name + Cur + " Z:" + Num(Z) + " R:" + Num(V.r) + " G:" + Num(V.g) + " B:" + Num(V.b);
        } else {
            Z = ImgCalibrateIntens(Buff, Index, ImgGetPixelValue(Buff, Index, P0.X, P0.Y));
            Txt = Name + Cur + " I:" + Num(Z);
        }
        Info.ToolZ = Z;
        Info.ToolMetricX1 = CX;
        Info.ToolMetricY1 = CY;
        break;
    }
    case ttLine:
        SetM();
        Info.ToolLength = L;
        Info.ToolAngle = A;
        Txt = Name + Pre + Tr(" <$L:$>") + Num(L) + AngleText;
        if (Stat) {
            StatLine(Src, P0.X, P0.Y, P1.X, P1.Y, S, true, true);
            TakeStat(Info, S);
        }
        break;
    case ttRectangle: {
        TDoublePoint D1, D2, D3, D4;
        ImgToolRectGetCorners(T, D1, D2, D3, D4);
        const TPoint Cs[4] = {{NumRoundSat(D1.X), NumRoundSat(D1.Y)},
                              {NumRoundSat(D2.X), NumRoundSat(D2.Y)},
                              {NumRoundSat(D3.X), NumRoundSat(D3.Y)},
                              {NumRoundSat(D4.X), NumRoundSat(D4.Y)}};
        // Replaces the defaults with the four corners, since the tool's own points need not be
        // corners.
        Info.ToolX1 = Cs[0].X, Info.ToolY1 = Cs[0].Y, Info.ToolX2 = Cs[1].X, Info.ToolY2 = Cs[1].Y;
        Info.ToolX3 = Cs[2].X, Info.ToolY3 = Cs[2].Y, Info.ToolX4 = Cs[3].X, Info.ToolY4 = Cs[3].Y;
        Info.ToolMetricX1 = C.X(Cs[0].X);
        Info.ToolMetricY1 = C.Y(Cs[0].Y);
        Info.ToolMetricX2 = C.X(Cs[1].X);
        Info.ToolMetricY2 = C.Y(Cs[1].Y);
        // Sizes are lengths: no origin or offset, the height on the y axis.
        const double RW = C.Len(NumRoundSat(p0)), RH = C.LenY(NumRoundSat(p1));
        Info.ToolAngle = A;
        Info.ToolArea = RW * RH;
        Info.ToolLength = RW;
        Info.ToolThickness = RH;
        Info.ToolPerimeter = RW + RW + RH + RH;
        Txt = Tr("<$Rect$>") + Pre + "(X:" + Num(Info.ToolMetricX1) + " Y:" + Num(Info.ToolMetricY1) + ")" +
              Tr(" <$W:$>") + Num(RW) + Tr(" <$H:$>") + Num(RH) + AngleText;
        if (Stat) {
            // A turned rectangle counts its own pixels, not its bounding box.
            if (T.RotAngle != 0) {
                // Corners 0 and 1 lie opposite each other, so the order 0, 3, 1, 2 walks around
                // the outline. Plain order would cross it.
                StatQuad(Src, Cs[0].X, Cs[0].Y, Cs[3].X, Cs[3].Y, Cs[1].X, Cs[1].Y, Cs[2].X, Cs[2].Y, S, true);
            } else {
                const int32_t L0 = std::min(Cs[0].X, Cs[1].X), T0 = std::min(Cs[0].Y, Cs[1].Y);
                // Both border columns and rows belong to the rectangle, hence the + 1: corners at
                // x 10 and 14 span 5 pixels.
                StatArrRect(Src, S, L0, T0, std::abs(Cs[1].X - Cs[0].X) + 1, std::abs(Cs[1].Y - Cs[0].Y) + 1);
            }
            TakeStat(Info, S);
        }
        break;
    }
    case ttStripe: {
        // A stripe keeps its two rows in one point: (20, 50) means rows 20 and 50, not a position.
        // The stripe spans the whole image width, so W serves as its other side.
        const int32_t Y1 = P0.X, Y2 = P0.Y;
        const double MY1s = Centre ? C.Y(NumRoundSat(double(Cy) - Y1)) : C.Y(Y1);
        const double MY2s = Centre ? C.Y(NumRoundSat(double(Cy) - Y2)) : C.Y(Y2);
        Info.ToolMetricY1 = MY1s;
        Info.ToolMetricY2 = MY2s;
        Info.ToolThickness = std::abs(MY2s - MY1s);
        Info.ToolArea = std::abs((double(Y1) - Y2) * W) * C.Len(100) * C.Len(100) / 10000;
        Txt = Name + Pre + "(Y1:" + Num(MY1s) + " Y2:" + Num(MY2s) + " T:" + Num(std::abs(MY2s - MY1s)) + ")";
        if (Stat) {
            StatArrRect(Src, S, 0, std::min(Y1, Y2), W, std::abs(Y2 - Y1) + 1);
            TakeStat(Info, S);
        }
        break;
    }
    case ttPolygon:
    case ttPolyline: {
        const bool Polygon = T.TypeTool == ttPolygon;
        // PolyInfo must run before the segment text below is built, because it fills the lengths
        // that text reads.
        Txt = Name + Pre + PolyInfo(C, T, Polygon, Stat, Src, Info) + Tr(" <$Pnts:$>") +
              Int(int32_t(T.DblCoord.size()));
        const QString Segm = Tr(" <$Prev. Segm$>:") + Num(Info.ToolSegm1Len) + Tr(" <$Next Segm$>:") +
                             Num(Info.ToolSegm2Len);
        if (Polygon) {
            if (T.SubType >= 1 && T.SubType <= 3)
                Txt += Segm;
        } else {
            Txt += Tr(" <$Length$>:") + Num(Info.ToolLength);
            if (T.SubType == 0 && ImgToolStateGet()->IsStripePolyline)
                Txt += Tr(" <$Width$>:") + Num(Info.ToolThickness);
            if (T.SubType == 0)
                Txt += Segm;
        }
        break;
    }
    case ttMarker:
        Info.ToolMetricX1 = MX1;
        Info.ToolMetricY1 = MY1;
        Txt = Name + Pre + "(X:" + Num(MX1) + " Y:" + Num(MY1) + ")";
        break;
    case ttDblCircle:
        Info.ToolMetricX1 = MX1;
        Info.ToolMetricY1 = MY1;
        Info.ToolDeltaX_R1 = R1;
        Info.ToolDeltaY_R2 = R2;
        // The ring between both radii: 3 and 5 give 16 pi, about 50.27. The absolute value lets
        // either radius be the larger one.
        Info.ToolArea = std::abs((R2 * R2 - R1 * R1) * std::numbers::pi);
        Info.ToolAngle = A;
        Txt = Tr("<$Dbl.Circle$>") + Pre + "(R1:" + Num(R1) + " R2:" + Num(R2) + ")";
        if (T.SubType == 1)
            Txt += Tr(" (<$Angle:$> ") + NumA(A) + AU + ")";
        if (Stat) {
            // The statistics work on image pixels, so they get the raw point and rounded
            // parameters, not the converted MX1, R1 and R2.
            StatCircle(Src, P0.X, P0.Y, NumRoundSat(p0), NumRoundSat(p1), S);
            TakeStat(Info, S);
        }
        break;
    case ttBlob:
        // A blob is reported at the cursor position, not at a point of its own.
        Info.ToolMetricX1 = CX;
        Info.ToolMetricY1 = CY;
        Info.ToolDeltaX_R1 = R1;
        Txt = Name + Pre + Cur + " R:" + Num(R1);
        break;
    case ttLineStripe:
        SetM();
        Info.ToolAngle = A;
        Info.ToolLength = L;
        // Params[0] is the half width here, so the full width is twice R1.
        Info.ToolThickness = 2 * R1;
        Info.ToolArea = L * Info.ToolThickness;
        Txt = Tr("<$L-Stripe$>") + Pre + Tr(" <$L:$>") + Num(L) + Tr(" <$W:$>") + Num(2 * R1) + AngleText;
        if (Stat) {
            StatStripe(Src, P0.X, P0.Y, P1.X, P1.Y, NumRoundSat(p0), S, true);
            TakeStat(Info, S);
        }
        break;
    case ttCircle:
        Info.ToolMetricX1 = MX1;
        Info.ToolMetricY1 = MY1;
        Info.ToolDeltaX_R1 = R1;
        Info.ToolArea = std::numbers::pi * R1 * R1;
        Txt = Name + Pre + Tr("(<$Xc:$>") + Num(MX1) + Tr(" <$Yc:$>") + Num(MY1) + ")" + Tr(" <$R:$>") + Num(R1) +
              Tr(" <$A:$>") + NumA(Info.ToolArea);
        if (Stat) {
            // An inner radius of 0 turns the ring measurement into one of the full disc.
            StatCircle(Src, P0.X, P0.Y, 0, NumRoundSat(p0), S);
            TakeStat(Info, S);
        }
        break;
    case ttSector: {
        SetM();
        // For a sector these two fields hold the position of point 2, not radii as for the
        // circles.
        Info.ToolDeltaX_R1 = C.X(P2.X);
        Info.ToolDeltaY_R2 = C.Y(P2.Y);
        Info.ToolPerimeter = L;
        Info.ToolLength = C.D(P0, P2);
        Info.ToolAngle = A;
        // The area formula needs radians, while A comes in degrees when AngleUnit is 0. An angle
        // of 90 degrees with radius 10 gives 1.5708 * 100 / 2, about 78.54. The shorter of the two
        // arms counts as the radius.
        const double Rad = AngleUnit == 0 ? A * std::numbers::pi / 180 : A;
        const double R = std::min(C.D(P0, P1), C.D(P0, P2));
        Info.ToolArea = Rad * R * R / 2;
        Txt = Name + Pre + Tr("(<$Xc:$>") + Num(MX1) + Tr(" <$Yc:$>") + Num(MY1) + ")" + AngleText;
        if (Stat) {
            StatSector(Src, P0.X, P0.Y, P1.X, P1.Y, P2.X, P2.Y, S);
            TakeStat(Info, S);
        }
        break;
    }
    case ttEllipse: {
        SetM();
        Info.ToolAngle = A;
        // Points 0 and 1 span the whole axis, so half their distance is the semi-axis. With a
        // centre, L already runs from that centre to point 1 and is taken whole.
        Info.ToolLength = Centre ? L : L / 2;
        Info.ToolThickness = R1;
        Info.ToolArea = R1 * std::numbers::pi * (L / 2);
        const QString Sect = QStringLiteral("ImgTool_L");
        Txt = Name + Pre + Tr("(<$Xc:$>") + Num(XC) + Tr(" <$Yc:$>") + Num(YC) + ")" +
              LngTranslate(QStringLiteral(" <$Semi-axis A:$>"), Sect) + Num(Info.ToolLength) +
              LngTranslate(QStringLiteral(" <$Semi-axis B:$>"), Sect) + Num(R1) + AngleText;
        if (Stat) {
            StatEllipse(Src, P0.X, P0.Y, P1.X, P1.Y, NumRoundSat(p0), S);
            TakeStat(Info, S);
        }
        break;
    }
    case ttGrid: {
        double Rot = 0, GridAngle = 0, DX = 0, DY = 0;
        int32_t NX = 0, NY = 0;
        // The result is not tested: on failure the call leaves its outputs alone, so the zeros set
        // above are what is reported.
        ImgToolGridGetParams(Buff, Index, Tool, Rot, GridAngle, DX, DY, NX, NY);
        // The tool keeps both angles in radians; they are turned into degrees to match the unit
        // text.
        if (AngleUnit == 0) {
            Rot *= 57.29577951308232;
            GridAngle *= 57.29577951308232;
        }
        const QString Unit = "<" + LngTranslate(MetricAngleUnitText(AngleUnit == 1 ? 1 : 0)) + ">";
        Info.ToolMetricX1 = MX1;
        Info.ToolMetricY1 = MY1;
        Info.ToolDeltaX_R1 = DX;
        Info.ToolDeltaY_R2 = DY;
        Info.ToolAngle = Rot;
        // NX and NY count cells to each side of the origin, hence the doubling: 3 and 2 cells of
        // 10 by 5 give 60 * 20 = 1200.
        Info.ToolArea = (2.0 * NX * DX) * (2.0 * NY * DY);
        Info.ToolPerimeter = (2.0 * NX + 2.0 * NY) * (DX + DY);
        Txt = Name + Pre + "(X0:" + Num(MX1) + " Y0:" + Num(MY1) + ")" + Tr(" (<$Grid Angle:$>") + NumA(GridAngle) +
              Unit + " " + Tr(" <$Tool Angle:$> ") + NumA(Rot) + Unit + ")" + " (dX: " + NumA(DX) + " dY: " + NumA(DY) +
              ")";
        break;
    }
    case ttColorGrid:
        SetM();
        // ToolZ carries the number of cells for this type, and Params[1] is the width.
        Info.ToolZ = p0;
        Info.ToolLength = ImgPixelToMetricX(Buff, Index, p1, -1);
        Txt = Name + Pre + Tr(" <$Width:$>") + Num(C.Len(NumRoundSat(p1))) + Tr(" <$NumCells:$>") +
              Int(NumRoundSat(p0));
        break;
    default:
        break;
    }
    return true;
}

// Turns the cursor distances in Params[1] and Params[2], measured from point 0 towards point 1,
// into step numbers along the line's pixels. Both are 0 when the tool is missing or has fewer than
// two points.
bool ImgToolProfileCursors(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &First, int32_t &Second)
{
    First = Second = 0;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.size() < 2)
        return false;
    const TPoint P0 = DoublePointRound(T->DblCoord[0]), P1 = DoublePointRound(T->DblCoord[1]);
    const double Phi = GeoVectorAngle(double(P1.X) - P0.X, double(P1.Y) - P0.Y);
    const auto Steps = [&](double D) {
        const double DX = std::nearbyint(P0.X + MathSafeMul(D, std::cos(Phi))) - P0.X;
        const double DY = std::nearbyint(P0.Y + MathSafeMul(D, std::sin(Phi))) - P0.Y;
        // A pixel line advances one step per pixel on its longer axis, so the larger offset is the
        // step number. From (0,0) towards (30,40), a distance of 25 lands on (15,20), which is
        // step 20.
        const double S = std::max(std::fabs(DX), std::fabs(DY));
        if (std::isnan(S))
            return 0;
        // Limited before the conversion, because casting a double beyond the int32 range is
        // undefined.
        return S < double(std::numeric_limits<int32_t>::max()) ? int32_t(S) : std::numeric_limits<int32_t>::max();
    };
    First = Steps(T->Params[1]);
    Second = Steps(T->Params[2]);
    return true;
}
