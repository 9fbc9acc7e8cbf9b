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
#include "services/LanguageTranslator_L.h"
#include "tools/ToolInfo_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>
#include <limits>

double TToolInfoUnits::X(double V) const { return ImgPixelToMetricX(Buff, Index, V, U); }
double TToolInfoUnits::Y(int32_t V) const { return ImgPixelToMetricY(Buff, Index, V, U); }
double TToolInfoUnits::D(const TPoint &P, const TPoint &Q) const
{
    return ImgMetricDistance(Buff, Index, P, Q, U, U);
}
double TToolInfoUnits::Len(int32_t K) const { return D({0, 0}, {K, 0}); }
double TToolInfoUnits::LenY(int32_t K) const { return D({0, 0}, {0, K}); }

void TToolInfoAt::SetEnds(tInfoTool &I) const
{
    I.ToolMetricX1 = MX1;
    I.ToolMetricY1 = MY1;
    I.ToolMetricX2 = MX2;
    I.ToolMetricY2 = MY2;
}

QString ToolInfoTr(const char *Key) { return LngTranslate(QString::fromUtf8(Key)); }

QString ToolInfoNum(double V)
{
    return StrFloatToText(V, ReadoutPrecision, DefMetricUnit != 0 ? MetricDigits : PixelDigits, true);
}

QString ToolInfoNumA(double V) { return StrFloatToText(V, ReadoutPrecision, MetricDigits, true); }

void ToolInfoTakeStat(tInfoTool &I, const TStatPrmImg &S)
{
    I.ToolSum = S.Sum;
    I.ToolMin = S.Min;
    I.ToolMax = S.Max;
}

namespace {

QString Int(int32_t V) { return QString::number(V); }

// A Params value the readout can round to a pixel count.
bool ParamUsable(double V) { return std::isfinite(V) && std::abs(V) < 2147483648.0; }

// The text of the image's current type when no tool is given.
QString SummaryText(PImgBuffer Buff, int32_t Index)
{
    int32_t T = -1;
    ImgToolGetCurrType(Buff, Index, T);
    int32_t Count = 0, Active = -1, Ord = -1;
    ImgToolCount(Buff, Index, T, -1, Count);
    ImgToolFindActive(Buff, Index, T, -1, Active);
    if (Active < 0 || !ImgToolGetOrdinal(Buff, Index, Active, Ord))
        Ord = -1;
    const TToolKind *K = ToolKindFind(T);
    if (!K || !K->Summary)
        return {};
    return K->Summary(T, "(" + Int(Ord + 1) + "/" + Int(Count) + ")");
}

TPoint InfoPoint(const TToolImg &T, size_t K)
{
    if (K >= T.DblCoord.size())
        return {0, 0};
    return {NumRoundSat(T.DblCoord[K].X), NumRoundSat(T.DblCoord[K].Y)};
}

// The length from point 0 to point 1, from the centre to point 1 on an
// image with a centre and a unit.
double SegmentLength(const TToolInfoUnits &C, const TPoint &P0, const TPoint &P1)
{
    int32_t Cx = 0, Cy = 0;
    ImgGetCenter(C.Buff, C.Index, Cx, Cy);
    if (ImgHasCenterFlag(C.Buff, C.Index) && C.U != 0)
        return C.Len(NumRoundSatExt(std::hypot(double(P1.X) - Cx, double(P1.Y) - Cy)));
    return C.D(P0, P1);
}

} // namespace

double ImgToolGetLength(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return 0;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || !ParamUsable(T->Params[0]) || !ParamUsable(T->Params[1]))
        return 0;
    return SegmentLength(TToolInfoUnits{Buff, Index, ImgGetUnitX(Buff, Index)}, InfoPoint(*T, 0), InfoPoint(*T, 1));
}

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
    TToolInfoAt At({Buff, Index, ImgGetUnitX(Buff, Index)}, Tool, T);
    At.P0 = InfoPoint(T, 0);
    At.P1 = InfoPoint(T, 1);
    At.P2 = InfoPoint(T, 2);
    At.p0 = T.Params[0];
    At.p1 = T.Params[1];
    if (!ParamUsable(At.p0) || !ParamUsable(At.p1))
        return true;
    const TPoint &P0 = At.P0, &P1 = At.P1, &P2 = At.P2;
    int32_t CurType = -1, Count = 0, Ord = 0;
    ImgToolGetCurrType(Buff, Index, CurType);
    ImgToolCount(Buff, Index, CurType, -1, Count);
    ImgToolGetOrdinal(Buff, Index, Tool, Ord);
    At.Pre = Count > 1 ? "[" + Int(Ord + 1) + "/" + Int(Count) + "] " : QStringLiteral(" ");
    ImgGetAngleUnit(Buff, Index, At.AngleUnit);
    At.AU = "<" + LngTranslate(MetricAngleUnitText(At.AngleUnit == 1 ? 1 : 0)) + ">";
    ImgGetCenter(Buff, Index, At.Cx, At.Cy);
    const int32_t Cx = At.Cx, Cy = At.Cy;
    At.Centre = ImgHasCenterFlag(Buff, Index) && At.U != 0;
    if (At.Centre) {
        At.MX1 = At.X(double(Cx) - P0.X);
        At.MY1 = At.Y(NumRoundSat(double(Cy) - P0.Y));
        At.MX2 = At.X(double(Cx) - P1.X);
        At.MY2 = At.Y(NumRoundSat(double(Cy) - P1.Y));
    } else {
        At.MX1 = At.X(P0.X);
        At.MY1 = At.Y(P0.Y);
        At.MX2 = At.X(P1.X);
        At.MY2 = At.Y(P1.Y);
    }
    At.L = SegmentLength(At, P0, P1);
    At.R1 = At.Len(NumRoundSat(At.p0));
    At.R2 = At.Len(NumRoundSat(At.p1));
    ImgToolGetAngle(Buff, Index, Tool, At.A);
    int32_t Cux = 0, Cuy = 0;
    ImgToolGetCursorPos(Buff, Index, -1, Cux, Cuy);
    if (At.Centre) {
        Cux = NumRoundSat(double(Cx) - Cux);
        Cuy = NumRoundSat(double(Cy) - Cuy);
    }
    At.CX = At.X(Cux);
    At.CY = At.Y(Cuy);
    At.Cur = "(X:" + ToolInfoNum(At.CX) + " Y:" + ToolInfoNum(At.CY) + ")";
    At.XC = (At.MX1 + At.MX2) / 2;
    At.YC = (At.MY1 + At.MY2) / 2;
    Info.ToolX1 = P0.X;
    Info.ToolY1 = P0.Y;
    Info.ToolX2 = P1.X;
    Info.ToolY2 = P1.Y;
    Info.ToolX3 = P2.X;
    Info.ToolY3 = P2.Y;
    std::copy(T.Params.begin(), T.Params.begin() + 4, Info.ToolParams.begin());
    At.Name = ImgToolTypeName(T.TypeTool);
    At.AngleText = ToolInfoTr(" <$Angle:$>") + ToolInfoNumA(At.A) + At.AU;

    At.Src = Buff->ImgArr[size_t(Index)].hImgZ;
    TArrSession Session;
    At.Stat = WithStat && Session.Open(At.Src, ArrSessionRead);
    ImgGetSize(Buff, Index, At.W, At.H);
    if (const TToolKind *K = ToolKindFind(T.TypeTool); K && K->Info)
        K->Info(At, Info);
    return true;
}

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
        const double S = std::max(std::fabs(DX), std::fabs(DY));
        if (std::isnan(S))
            return 0;
        return S < double(std::numeric_limits<int32_t>::max()) ? int32_t(S) : std::numeric_limits<int32_t>::max();
    };
    First = Steps(T->Params[1]);
    Second = Steps(T->Params[2]);
    return true;
}
