#include "measure/MeasuringParamSelect_U.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/MatFun_L.h"
#include "core/Metric_H.h"
#include "core/Number_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "imagebuffer/ShapeStat_L.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

TImgArrTable MeasureImgTable;
TStatTable MeasureStatTable;
std::vector<TStatByColor> MeasureColorStats;

namespace {
constexpr double MeasureNoValue = std::numeric_limits<double>::quiet_NaN();

using TMeasureValues = std::vector<std::pair<const char *, QVariant>>;

int32_t MeasureColorGridCount(PImgBuffer B, int32_t I, int32_t Tool, uint32_t Color)
{
    const PToolImg T = ImgToolGet(B, I, Tool);
    if (!T || !T->ColorPoints)
        return 0;
    int32_t N = 0;
    for (const tColorPoint &P : T->ColorPoints->ClrPoints)
        N += P.Visible && P.Color == Color;
    return N;
}

// The values a tool type has, by caption key.
TMeasureValues MeasureTypeValues(PImgBuffer B, int32_t I, int32_t Type, int32_t Tool, const tInfoTool &In)
{
    const auto R = [](double X) { return QVariant(MeasureRound(X)); };
    const double MX1 = In.ToolMetricX1, MY1 = In.ToolMetricY1, MX2 = In.ToolMetricX2,
                 MY2 = In.ToolMetricY2, R1 = In.ToolDeltaX_R1, R2 = In.ToolDeltaY_R2;
    constexpr double Pi = std::numbers::pi;
    const double Near = In.ToolPerimeter > In.ToolLength ? In.ToolLength : In.ToolPerimeter;
    switch (Type) {
    case ttCursor:
        return {{"<$X$>", R(MX1)}, {"<$Y$>", R(MY1)}, {"<$Intensity$>", In.ToolZ}};
    case ttLine:
    case ttLineStripe: {
        TMeasureValues V = {{"<$X$>0", R(MX1)},
                            {"<$Y$>0", R(MY1)},
                            {"<$X$>1", R(MX2)},
                            {"<$Y$>1", R(MY2)},
                            {"<$DX$>", R(std::fabs(MX1 - MX2))},
                            {"<$DY$>", R(std::fabs(MY1 - MY2))},
                            {"<$Length$>", R(In.ToolLength)},
                            {"<$Angle$>", R(In.ToolAngle)}};
        if (Type == ttLineStripe) {
            V.emplace_back("<$Area$>", R(In.ToolArea));
            V.emplace_back("<$Width$>", R(In.ToolThickness));
        }
        return V;
    }
    case ttRectangle:
        return {{"<$Width$>", R(In.ToolLength)}, {"<$Height$>", R(In.ToolThickness)},
                {"<$Perimeter$>", R(In.ToolPerimeter)}, {"<$Area$>", R(In.ToolArea)},
                {"<$Angle$>", R(In.ToolAngle)}, {"<$Left$>", R(MX1)}, {"<$Top$>", R(MY1)},
                {"<$Right$>", R(MX2)}, {"<$Bottom$>", R(MY2)}};
    case ttStripe:
        return {{"<$Top$>", MY1}, {"<$Bottom$>", MY2}, {"<$Width$>", In.ToolThickness},
                {"<$Area$>", In.ToolArea}};
    case ttPolygon:
    case ttPolyline: {
        TMeasureValues V = {{"<$Points$>", double(In.ToolX2)}, {"<$Active$>", double(In.ToolX1)},
                            {"<$Prev. Segm$>", In.ToolSegm1Len}, {"<$Next Segm$>", In.ToolSegm2Len},
                            {"<$X$>0", MX1}, {"<$Y$>0", MY1}, {"<$X$>1", MX2}, {"<$Y$>1", MY2}};
        if (Type == ttPolygon) {
            V.emplace_back("<$Perimeter$>", R(In.ToolLength));
            V.emplace_back("<$Area$>", R(In.ToolArea));
        } else {
            V.emplace_back("<$Length$>", R(In.ToolLength));
            V.emplace_back("<$Width$>", In.ToolThickness);
        }
        return V;
    }
    case ttMarker: {
        QString Text;
        ImgToolGetWideParam(B, I, Tool, Text);
        return {{"<$X$>", R(MX1)}, {"<$Y$>", R(MY1)}, {"<$Text$>", Text}};
    }
    case ttDblCircle:
        return {{"<$Angle$>", R(In.ToolAngle)}, {"<$Radius$> 1", R(R1)}, {"<$Radius$> 2", R(R2)},
                {"<$Circuit$> 1", R(2 * Pi * R1)}, {"<$Circuit$> 2", R(2 * Pi * R2)},
                {"<$Thickness$>", R(std::fabs(R2 - R1))}, {"<$Area stripe$>", R(In.ToolArea)},
                {"<$Center X$>", R(MX1)}, {"<$Center Y$>", R(MY1)}};
    case ttBlob: {
        // The readout has no metric points for a Blob: its two points and its
        // radii as the Active page shows them.
        const auto X = [&](int32_t V) { return R(ImgPixelToMetricX(B, I, V, -1)); };
        const auto Y = [&](int32_t V) { return R(ImgPixelToMetricY(B, I, V, -1)); };
        const double A = ImgMetricDistance(B, I, {0, 0}, {NumRoundSat(ImgToolGetParam(B, I, Tool, 0)), 0}, -1, -1);
        return {{"<$X$>0", X(In.ToolX1)}, {"<$Y$>0", Y(In.ToolY1)}, {"<$X$>1", X(In.ToolX2)},
                {"<$Y$>1", Y(In.ToolY2)}, {"<$Radius A$>", R(A)},
                {"<$Radius B$>", ImgToolGetParam(B, I, Tool, 1)}};
    }
    case ttCircle:
        return {{"<$Radius$>", R(R1)}, {"<$Diameter$>", R(2 * R1)}, {"<$Circuit$>", R(2 * Pi * R1)},
                {"<$Area$>", R(In.ToolArea)},
                {"<$Surface Area$>", R(4 * Pi * MathSafePower(R1, 2))},
                {"<$Volume Solid$>", R(4 * Pi * MathSafePower(R1, 3) / 3)},
                {"<$Center X$>", R(MX1)}, {"<$Center Y$>", R(MY1)}};
    case ttSector:
        return {{"<$Center X$>", R(MX1)}, {"<$Center Y$>", R(MY1)}, {"<$X$>0", R(MX2)},
                {"<$Y$>0", R(MY2)}, {"<$X$>1", R(R1)}, {"<$Y$>1", R(R2)},
                {"<$Radius$>", R(In.ToolPerimeter)}, {"<$Radius$> 1", R(In.ToolLength)},
                {"<$Radius$> 2", R(Near)}, {"<$Circuit$>", R(Near * In.ToolAngle * Pi / 180)},
                {"<$Angle$>", R(In.ToolAngle)}, {"<$Area$>", R(In.ToolArea)}};
    case ttEllipse:
        return {{"<$Center X$>", R((MX1 + MX2) / 2)}, {"<$Center Y$>", R((MY1 + MY2) / 2)},
                {"<$X$>0", R(MX1)}, {"<$Y$>0", R(MY1)}, {"<$X$>1", R(MX2)}, {"<$Y$>1", R(MY2)},
                {"<$Angle$>", R(In.ToolAngle)}, {"<$Radius A$>", R(In.ToolLength)},
                {"<$Radius B$>", R(In.ToolThickness)}, {"<$Area$>", R(In.ToolArea)}};
    case ttGrid:
        return {{"<$X$>", R(MX1)}, {"<$Y$>", R(MY1)}, {"<$DX$>", R(R1)}, {"<$DY$>", R(R2)},
                {"<$Area$>", R(In.ToolArea)}, {"<$Perimeter$>", R(In.ToolPerimeter)},
                {"<$Angle$>", R(In.ToolAngle)}};
    case ttColorGrid: {
        TMeasureValues V;
        for (int k = 0; k < 9; ++k)
            V.emplace_back(MeasureNodeKeys[k], MeasureColorGridCount(B, I, Tool, MeasureNodeColors[k]));
        return V;
    }
    default:
        return {};
    }
}

bool MeasureTypeAllParams(int32_t T)
{
    return T == ttCursor || T == ttMarker || T == ttBlob || T == ttGrid || T == ttColorGrid;
}

// Writes one parameter's value (or leaves its cell empty) and keeps it for
// the column statistics.
void MeasurePut(TMeasureRow &Row, int32_t &Column, const QString &Key, const TMeasureValues &Values,
                bool WithStat)
{
    const QVariant *V = nullptr;
    for (const auto &KV : Values)
        if (Key == QLatin1String(KV.first)) {
            V = &KV.second;
            break;
        }
    if (!V) {
        ++Column;
        return;
    }
    MeasureAppendValue(Row, Column, *V);
    if (!WithStat)
        return;
    auto &S = MeasureStatTable;
    const size_t C = size_t(Column - 1);
    const bool Numeric = V->typeId() == QMetaType::Double || V->typeId() == QMetaType::Int;
    if (Numeric && C < S.bCalcStat.size() && S.bCalcStat[C] && C < S.dStatArr.size() && !S.dStatArr[C].empty())
        S.dStatArr[C].back() = V->toDouble();
}
} // namespace

bool MeasureTypeHasRegion(int32_t T)
{
    switch (T) {
    case ttLine: case ttRectangle: case ttStripe: case ttPolygon: case ttDblCircle:
    case ttLineStripe: case ttCircle: case ttSector: case ttEllipse: case ttPolyline:
        return true;
    default:
        return false;
    }
}

double MeasureRoundTo(double X, int32_t D)
{
    if (!std::isfinite(X))
        return X;
    const double F = std::pow(10.0, -double(D));
    const double Q = X / F;
    if (!std::isfinite(Q) || std::fabs(Q) >= 9007199254740992.0)
        return X; // already finer than the step
    return std::trunc(X >= 0 ? Q + 0.5 : Q - 0.5) * F;
}

double MeasureRound(double X)
{
    return MeasureRoundTo(X, DigitsPrecision);
}

void MeasureAppendValue(TMeasureRow &Row, int32_t &Column, const QVariant &Value)
{
    ++Column;
    if (Column < 1 || size_t(Column) > Row.size())
        throw ERangeError();
    Row[size_t(Column - 1)] = Value;
}

void MeasureCalibrateStat(PImgBuffer Buff, int32_t Index, TStatPrmImg &Stat)
{
    Stat.Min = ImgCalibrateIntens(Buff, Index, Stat.Min);
    Stat.Max = ImgCalibrateIntens(Buff, Index, Stat.Max);
    Stat.Sum = ImgCalibrateIntens(Buff, Index, Stat.Sum);
    Stat.Mean = ImgCalibrateIntens(Buff, Index, Stat.Mean);
}

bool MeasureToolRegion(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                       const tInfoTool &In, bool Summary, TStatPrmImg &S)
{
    StatPrmImgClear(S);
    if (!MeasureTypeHasRegion(ToolType) || !ImgIndexValid(Buff, Index))
        return false;
    const int32_t Src = ImgGetDataHandle(Buff, Index);
    const TArrSession Session(Src, ArrSessionRead);
    if (!Session.Opened())
        return true;
    const int32_t P0 = NumRoundSat(In.ToolParams[0]), P1 = NumRoundSat(In.ToolParams[1]);
    switch (ToolType) {
    case ttLine:
        StatLine(Src, In.ToolX1, In.ToolY1, In.ToolX2, In.ToolY2, S, true, true);
        break;
    case ttRectangle:
        StatQuad(Src, In.ToolX1, In.ToolY1, In.ToolX4, In.ToolY4, In.ToolX2, In.ToolY2, In.ToolX3,
                 In.ToolY3, S, true);
        break;
    case ttStripe: {
        // The stripe's first point holds its two rows.
        int32_t W = 0, H = 0;
        ImgGetSize(Buff, Index, W, H);
        const int64_t Top = std::min(In.ToolX1, In.ToolY1), Rows = std::llabs(int64_t(In.ToolY1) - In.ToolX1) + 1;
        if (Rows <= std::numeric_limits<int32_t>::max())
            StatArrRect(Src, S, 0, int32_t(Top), W, int32_t(Rows));
        break;
    }
    case ttPolygon:
    case ttPolyline: {
        TDynPointArr Pts;
        ImgToolGetPoints(Buff, Index, Tool, Pts);
        const int32_t Sub = ImgToolGetSubType(Buff, Index, Tool);
        if (ToolType == ttPolygon) {
            if (Sub == 2 || Sub == 3)
                Pts = GeoSmoothCurve(Pts, 30, Sub == 2);
            StatPolygon(Src, Pts, S);
        } else if (Summary && Sub != 0) {
            StatPolygon(Src, Pts, S);
        } else {
            StatPolyline(Src, Pts, ImgToolStateGet()->IsStripePolyline, P1, S);
        }
        break;
    }
    case ttDblCircle:
        StatCircle(Src, In.ToolX1, In.ToolY1, P0, P1, S);
        break;
    case ttLineStripe:
        StatStripe(Src, In.ToolX1, In.ToolY1, In.ToolX2, In.ToolY2, P0, S, true);
        break;
    case ttCircle:
        StatCircle(Src, In.ToolX1, In.ToolY1, 0, P0, S);
        break;
    case ttSector:
        StatSector(Src, In.ToolX1, In.ToolY1, In.ToolX2, In.ToolY2, In.ToolX3, In.ToolY3, S);
        break;
    case ttEllipse:
        StatEllipse(Src, In.ToolX1, In.ToolY1, In.ToolX2, In.ToolY2, P0, S);
        break;
    default:
        break;
    }
    return true;
}

double MeasureAreaQuota(PImgBuffer Buff, int32_t Index, double ToolArea)
{
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // ToolArea is in the square of the image's own unit.
    const int32_t U = ImgGetUnitX(Buff, Index);
    const double P = ImgMetricDistance(Buff, Index, {0, 0}, {100, 0}, U, U) / 100;
    return 100 * MathSafeDiv(ToolArea, double(W) * double(H) * P * P);
}

void MeasureToolValues(PImgBuffer Buff, int32_t Index, TMeasureRow &Row, const TToolTypeRec &TypeRec,
                       int32_t ToolType, int32_t Tool, bool WithStat)
{
    int32_t Ordinal = 0;
    ImgToolGetOrdinal(Buff, Index, Tool, Ordinal);
    tInfoTool Info;
    ImgToolGetInfo(Buff, Index, Tool, false, Info);
    if (WithStat)
        for (auto &C : MeasureStatTable.dStatArr)
            C.push_back(MeasureNoValue);

    const bool Stat = MeasureTypeHasRegion(ToolType);
    if (!Stat && !MeasureTypeAllParams(ToolType))
        return;
    TMeasureValues Values = MeasureTypeValues(Buff, Index, ToolType, Tool, Info);
    Values.emplace_back("<$Image$>", ImgGetName(Buff, Index));
    Values.emplace_back("<$Tool$>", ImgToolTypeName(ToolType));
    Values.emplace_back("<$N$>", Ordinal + 1);
    Values.emplace_back("<$Units$>", LngTranslate(MetricLengthUnitText(std::clamp(DefMetricUnit, 0, 4))));

    const int32_t Count = int32_t(TypeRec.Param.size());
    const int32_t Last = Stat ? Count - 7 : Count;
    int32_t Column = 0;
    for (int32_t p = 0; p < Last; ++p) {
        const TParam &P = TypeRec.Param[size_t(p)];
        if (P.bVisibleParam && P.bSelectParam)
            MeasurePut(Row, Column, P.strNameParam, Values, WithStat);
    }
    if (Stat)
        MeasureStatValues(Buff, Index, Row, TypeRec, ToolType, Tool, Column, WithStat);
}

void MeasureRegionStatRounded(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                              std::array<double, 7> &Out)
{
    tInfoTool Info;
    ImgToolGetInfo(Buff, Index, Tool, false, Info);
    MeasureRegionStatRounded(Buff, Index, ToolType, Tool, Info, Out);
}

void MeasureRegionStatRounded(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool, const tInfoTool &Info,
                              std::array<double, 7> &Out)
{
    const TArrSession Session(ImgGetDataHandle(Buff, Index), ArrSessionRead);
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(Buff, Index, Min, Max, Mean);
    if (std::fabs(Max - Min) < 1.5e-45) {
        ImgUpdateStat(Buff, Index);
        ImgGetMinMaxMean(Buff, Index, Min, Max, Mean);
    }
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    const double ImageSum = MathSafeMul(MathSafeMul(Mean, W), H);
    TStatPrmImg S;
    MeasureToolRegion(Buff, Index, ToolType, Tool, Info, true, S);
    MeasureCalibrateStat(Buff, Index, S);
    Out = {MeasureRound(S.Min),
           MeasureRound(S.Max),
           MeasureRound(S.Mean),
           MeasureRound(S.Sum),
           MeasureRound(S.Rms),
           MeasureRound(MeasureAreaQuota(Buff, Index, Info.ToolArea)),
           MeasureRound(100 * MathSafeDiv(S.Sum, ImageSum))};
}

void MeasureStatValues(PImgBuffer Buff, int32_t Index, TMeasureRow &Row, const TToolTypeRec &TypeRec,
                       int32_t ToolType, int32_t Tool, int32_t Column, bool WithStat)
{
    std::array<double, 7> S{};
    MeasureRegionStatRounded(Buff, Index, ToolType, Tool, S);
    TMeasureValues Values;
    for (size_t k = 0; k < S.size(); ++k)
        Values.emplace_back(MeasureStatKeys[k], S[k]);
    const int32_t Count = int32_t(TypeRec.Param.size());
    for (int32_t p = std::max(0, Count - 7); p < Count; ++p) {
        const TParam &P = TypeRec.Param[size_t(p)];
        if (P.bVisibleParam && P.bSelectParam)
            MeasurePut(Row, Column, P.strNameParam, Values, WithStat);
    }
}
