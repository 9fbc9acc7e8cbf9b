/*
 * Turns one drawn tool into one report row: geometric values by tool type, then seven statistics
 * of the pixels the tool covers. Two tables indexed by tool type choose the functions, one for the
 * named values and one for the pixel region. The values are collected as pairs of caption key and
 * value, and the visible and selected parameters of the type's row then pick theirs by key, so the
 * parameter order alone decides the columns. While a row is written, its numeric values can also
 * be kept in the shared statistics table, which gets one entry per column for the tool before any
 * value is stored. Region statistics are counted on the image data first and calibrated and
 * rounded afterwards.
 */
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
#include "measure/MeasureKinds_U.h"
#include "measure/Measuring_U.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

TImgArrTable MeasureImgTable;
// Here dStatArr holds a list of values per column, and bCalcStat tells which columns take part.
TStatTable MeasureStatTable;
std::vector<TStatByColor> MeasureColorStats;

namespace {
// Marks a tool without a number in a column, so that it can't be mistaken for a measured 0.
constexpr double MeasureNoValue = std::numeric_limits<double>::quiet_NaN();

using TMeasureValues = std::vector<std::pair<const char *, QVariant>>;

int32_t MeasureColorGridCount(PImgBuffer B, int32_t I, int32_t Tool, uint32_t Color)
{
    const PToolImg T = ImgToolGet(B, I, Tool);
    if (!T || !T->ColorPoints)
        return 0;
    // The comparison adds 1 or 0: only visible points of exactly this color count. A tool without
    // color points gives 0.
    int32_t N = 0;
    for (const tColorPoint &P : T->ColorPoints->ClrPoints)
        N += P.Visible && P.Color == Color;
    return N;
}

// What every type's report values start from.
struct TReportAt {
    PImgBuffer B;
    int32_t I, Tool;
    // A reference, so the tool information must outlive this record; MeasureTypeValues uses it
    // only within one call.
    const tInfoTool &In;
    // R1 and R2 change meaning with the type: radii for the circles, the DX and DY steps for a
    // Grid, and the second arc point for a Sector.
    double MX1, MY1, MX2, MY2, R1, R2;
};

QVariant ReportRound(double X)
{
    return QVariant(MeasureRound(X));
}

constexpr double ReportPi = std::numbers::pi;

TMeasureValues ReportCursor(const TReportAt &A)
{
    return {{"<$X$>", ReportRound(A.MX1)}, {"<$Y$>", ReportRound(A.MY1)}, {"<$Intensity$>", A.In.ToolZ}};
}

// The keys must equal the parameter names of the type's row, or MeasurePut leaves the cell empty.
// DX and DY are unsigned: from X 7 to X 3 gives 4.
TMeasureValues ReportLine(const TReportAt &A)
{
    const auto R = ReportRound;
    const tInfoTool &In = A.In;
    return {{"<$X$>0", R(A.MX1)},
            {"<$Y$>0", R(A.MY1)},
            {"<$X$>1", R(A.MX2)},
            {"<$Y$>1", R(A.MY2)},
            {"<$DX$>", R(std::fabs(A.MX1 - A.MX2))},
            {"<$DY$>", R(std::fabs(A.MY1 - A.MY2))},
            {"<$Length$>", R(In.ToolLength)},
            {"<$Angle$>", R(In.ToolAngle)}};
}

TMeasureValues ReportLineStripe(const TReportAt &A)
{
    TMeasureValues V = ReportLine(A);
    V.emplace_back("<$Area$>", ReportRound(A.In.ToolArea));
    V.emplace_back("<$Width$>", ReportRound(A.In.ToolThickness));
    return V;
}

TMeasureValues ReportRect(const TReportAt &A)
{
    const auto R = ReportRound;
    const tInfoTool &In = A.In;
    return {{"<$Width$>", R(In.ToolLength)}, {"<$Height$>", R(In.ToolThickness)},
            {"<$Perimeter$>", R(In.ToolPerimeter)}, {"<$Area$>", R(In.ToolArea)},
            {"<$Angle$>", R(In.ToolAngle)}, {"<$Left$>", R(A.MX1)}, {"<$Top$>", R(A.MY1)},
            {"<$Right$>", R(A.MX2)}, {"<$Bottom$>", R(A.MY2)}};
}

TMeasureValues ReportStripe(const TReportAt &A)
{
    return {{"<$Top$>", A.MY1}, {"<$Bottom$>", A.MY2}, {"<$Width$>", A.In.ToolThickness},
            {"<$Area$>", A.In.ToolArea}};
}

// The points and segments a Polygon and a Polyline share.
TMeasureValues ReportSegments(const TReportAt &A)
{
    // For these two types ToolX1 and ToolX2 are not coordinates: they carry the active point and
    // the number of points.
    const tInfoTool &In = A.In;
    return {{"<$Points$>", double(In.ToolX2)}, {"<$Active$>", double(In.ToolX1)},
            {"<$Prev. Segm$>", In.ToolSegm1Len}, {"<$Next Segm$>", In.ToolSegm2Len},
            {"<$X$>0", A.MX1}, {"<$Y$>0", A.MY1}, {"<$X$>1", A.MX2}, {"<$Y$>1", A.MY2}};
}

// The same ToolLength is reported as the perimeter here and as the length in ReportPolyline.
TMeasureValues ReportPolygon(const TReportAt &A)
{
    TMeasureValues V = ReportSegments(A);
    V.emplace_back("<$Perimeter$>", ReportRound(A.In.ToolLength));
    V.emplace_back("<$Area$>", ReportRound(A.In.ToolArea));
    return V;
}

TMeasureValues ReportPolyline(const TReportAt &A)
{
    TMeasureValues V = ReportSegments(A);
    V.emplace_back("<$Length$>", ReportRound(A.In.ToolLength));
    V.emplace_back("<$Width$>", A.In.ToolThickness);
    return V;
}

TMeasureValues ReportMarker(const TReportAt &A)
{
    // The text goes into the row as a string, which MeasurePut does not enter into the column
    // statistics.
    QString Text;
    ImgToolGetWideParam(A.B, A.I, A.Tool, Text);
    return {{"<$X$>", ReportRound(A.MX1)}, {"<$Y$>", ReportRound(A.MY1)}, {"<$Text$>", Text}};
}

// Either radius may be the larger, hence the absolute thickness: radii 5 and 3 give 2, with
// circuits of about 31.42 and 18.85.
TMeasureValues ReportDblCircle(const TReportAt &A)
{
    const auto R = ReportRound;
    const double R1 = A.R1, R2 = A.R2;
    return {{"<$Angle$>", R(A.In.ToolAngle)}, {"<$Radius$> 1", R(R1)}, {"<$Radius$> 2", R(R2)},
            {"<$Circuit$> 1", R(2 * ReportPi * R1)}, {"<$Circuit$> 2", R(2 * ReportPi * R2)},
            {"<$Thickness$>", R(std::fabs(R2 - R1))}, {"<$Area stripe$>", R(A.In.ToolArea)},
            {"<$Center X$>", R(A.MX1)}, {"<$Center Y$>", R(A.MY1)}};
}

// The readout has no metric points for a Blob: its two points and its radii
// as the Active page shows them.
TMeasureValues ReportBlob(const TReportAt &A)
{
    const auto R = ReportRound;
    PImgBuffer B = A.B;
    const int32_t I = A.I, Tool = A.Tool;
    const auto X = [&](int32_t V) { return R(ImgPixelToMetricX(B, I, V, -1)); };
    const auto Y = [&](int32_t V) { return R(ImgPixelToMetricY(B, I, V, -1)); };
    // Parameter 0 is rounded to whole pixels and measured as a horizontal distance from the
    // origin, which turns it into the metric unit: 12.4 is measured as 12 pixels.
    const double RA = ImgMetricDistance(B, I, {0, 0}, {NumRoundSat(ImgToolGetParam(B, I, Tool, 0)), 0}, -1, -1);
    return {{"<$X$>0", X(A.In.ToolX1)}, {"<$Y$>0", Y(A.In.ToolY1)}, {"<$X$>1", X(A.In.ToolX2)},
            {"<$Y$>1", Y(A.In.ToolY2)}, {"<$Radius A$>", R(RA)},
            {"<$Radius B$>", ImgToolGetParam(B, I, Tool, 1)}};
}

// Surface and volume treat the circle as a sphere. A radius of 2 gives a diameter of 4, a circuit
// of about 12.57, a surface of 50.27 and a volume of 33.51.
TMeasureValues ReportCircle(const TReportAt &A)
{
    const auto R = ReportRound;
    const double R1 = A.R1;
    return {{"<$Radius$>", R(R1)}, {"<$Diameter$>", R(2 * R1)}, {"<$Circuit$>", R(2 * ReportPi * R1)},
            {"<$Area$>", R(A.In.ToolArea)},
            {"<$Surface Area$>", R(4 * ReportPi * MathSafePower(R1, 2))},
            {"<$Volume Solid$>", R(4 * ReportPi * MathSafePower(R1, 3) / 3)},
            {"<$Center X$>", R(A.MX1)}, {"<$Center Y$>", R(A.MY1)}};
}

TMeasureValues ReportSector(const TReportAt &A)
{
    const auto R = ReportRound;
    const tInfoTool &In = A.In;
    // For a Sector ToolPerimeter and ToolLength hold the two radii. The smaller one gives the arc
    // length: radii 10 and 6 at 90 degrees give 6 * 90 * pi / 180, about 9.42.
    const double Near = In.ToolPerimeter > In.ToolLength ? In.ToolLength : In.ToolPerimeter;
    return {{"<$Center X$>", R(A.MX1)}, {"<$Center Y$>", R(A.MY1)}, {"<$X$>0", R(A.MX2)},
            {"<$Y$>0", R(A.MY2)}, {"<$X$>1", R(A.R1)}, {"<$Y$>1", R(A.R2)},
            {"<$Radius$>", R(In.ToolPerimeter)}, {"<$Radius$> 1", R(In.ToolLength)},
            {"<$Radius$> 2", R(Near)}, {"<$Circuit$>", R(Near * In.ToolAngle * ReportPi / 180)},
            {"<$Angle$>", R(In.ToolAngle)}, {"<$Area$>", R(In.ToolArea)}};
}

TMeasureValues ReportEllipse(const TReportAt &A)
{
    const auto R = ReportRound;
    const tInfoTool &In = A.In;
    // The center is the midpoint of the two metric points: X 2 and X 10 give 6.
    return {{"<$Center X$>", R((A.MX1 + A.MX2) / 2)}, {"<$Center Y$>", R((A.MY1 + A.MY2) / 2)},
            {"<$X$>0", R(A.MX1)}, {"<$Y$>0", R(A.MY1)}, {"<$X$>1", R(A.MX2)}, {"<$Y$>1", R(A.MY2)},
            {"<$Angle$>", R(In.ToolAngle)}, {"<$Radius A$>", R(In.ToolLength)},
            {"<$Radius B$>", R(In.ToolThickness)}, {"<$Area$>", R(In.ToolArea)}};
}

TMeasureValues ReportGrid(const TReportAt &A)
{
    const auto R = ReportRound;
    const tInfoTool &In = A.In;
    return {{"<$X$>", R(A.MX1)}, {"<$Y$>", R(A.MY1)}, {"<$DX$>", R(A.R1)}, {"<$DY$>", R(A.R2)},
            {"<$Area$>", R(In.ToolArea)}, {"<$Perimeter$>", R(In.ToolPerimeter)},
            {"<$Angle$>", R(In.ToolAngle)}};
}

TMeasureValues ReportColorGrid(const TReportAt &A)
{
    TMeasureValues V;
    // Keys and colors are parallel arrays, so entry k of one must describe entry k of the other.
    // The counts are integers, which MeasurePut accepts as numeric.
    for (int k = 0; k < 9; ++k)
        V.emplace_back(MeasureNodeKeys[k], MeasureColorGridCount(A.B, A.I, A.Tool, MeasureNodeColors[k]));
    return V;
}

using TReportValuesFn = TMeasureValues (*)(const TReportAt &A);
// A type missing here gets no values of its own. A new type also needs an entry in
// RegionStatByKind or MeasureAllParamKinds, because MeasureToolValues returns early for a type
// that is in neither.
const TMeasureKindRow<TReportValuesFn> ReportValuesByKind[] = {
    {ttCursor, ReportCursor},       {ttLine, ReportLine},         {ttRectangle, ReportRect},
    {ttStripe, ReportStripe},       {ttPolygon, ReportPolygon},   {ttMarker, ReportMarker},
    {ttDblCircle, ReportDblCircle}, {ttBlob, ReportBlob},         {ttLineStripe, ReportLineStripe},
    {ttCircle, ReportCircle},       {ttSector, ReportSector},     {ttEllipse, ReportEllipse},
    {ttPolyline, ReportPolyline},   {ttGrid, ReportGrid},         {ttColorGrid, ReportColorGrid}};

// The values a tool type has, by caption key.
TMeasureValues MeasureTypeValues(PImgBuffer B, int32_t I, int32_t Type, int32_t Tool, const tInfoTool &In)
{
    const TReportValuesFn Values = MeasureByKind(ReportValuesByKind, Type);
    if (!Values)
        return {};
    // The braces fill TReportAt by position, so this list must follow the order of its fields. The
    // coordinates passed are the metric ones, not the pixel ones.
    return Values({B, I, Tool, In, In.ToolMetricX1, In.ToolMetricY1, In.ToolMetricX2, In.ToolMetricY2,
                   In.ToolDeltaX_R1, In.ToolDeltaY_R2});
}

// The types without a region whose rows the report shows all the same.
constexpr int32_t MeasureAllParamKinds[] = {ttCursor, ttMarker, ttBlob, ttGrid, ttColorGrid};

bool MeasureTypeAllParams(int32_t T)
{
    return MeasureKindIn(MeasureAllParamKinds, T);
}

// Writes one parameter's value (or leaves its cell empty) and keeps it for
// the column statistics.
void MeasurePut(TMeasureRow &Row, int32_t &Column, const QString &Key, const TMeasureValues &Values,
                bool WithStat)
{
    const QVariant *V = nullptr;
    // The first match wins, so a value the type itself supplies goes before a common one added
    // later under the same key.
    for (const auto &KV : Values)
        if (Key == QLatin1String(KV.first)) {
            V = &KV.second;
            break;
        }
    // The column still advances, so the following values stay under their own captions; the
    // statistics entry keeps its NaN.
    if (!V) {
        ++Column;
        return;
    }
    MeasureAppendValue(Row, Column, *V);
    if (!WithStat)
        return;
    auto &S = MeasureStatTable;
    // MeasureAppendValue has already advanced the 1-based Column, so the cell just written has
    // index Column - 1.
    const size_t C = size_t(Column - 1);
    const bool Numeric = V->typeId() == QMetaType::Double || V->typeId() == QMetaType::Int;
    // Overwrites the NaN that MeasureToolValues pushed for this tool. Pushing here instead would
    // let columns with empty cells fall out of step with the rows.
    if (Numeric && C < S.bCalcStat.size() && S.bCalcStat[C] && C < S.dStatArr.size() && !S.dStatArr[C].empty())
        S.dStatArr[C].back() = V->toDouble();
}
} // namespace

namespace {
// The region a tool covers, for its statistics.
struct TRegionAt {
    PImgBuffer Buff;
    // Src is the image's data handle; MeasureToolRegion holds a read session on it while a region
    // function runs.
    int32_t Index, Tool, Src;
    const tInfoTool &In;
    bool Summary;
    // The first two tool parameters as whole numbers. Their use depends on the type: a Circle is
    // counted from 0 to P0, a Double Circle from P0 to P1.
    int32_t P0, P1;
};

void RegionLine(const TRegionAt &A, TStatPrmImg &S)
{
    const tInfoTool &In = A.In;
    StatLine(A.Src, In.ToolX1, In.ToolY1, In.ToolX2, In.ToolY2, S, true, true);
}

void RegionRect(const TRegionAt &A, TStatPrmImg &S)
{
    const tInfoTool &In = A.In;
    // The points go in the order 1, 4, 2, 3, so that points 1 and 2 stand opposite each other in
    // the quadrilateral.
    StatQuad(A.Src, In.ToolX1, In.ToolY1, In.ToolX4, In.ToolY4, In.ToolX2, In.ToolY2, In.ToolX3, In.ToolY3, S, true);
}

// The stripe's first point holds its two rows.
void RegionStripe(const TRegionAt &A, TStatPrmImg &S)
{
    const tInfoTool &In = A.In;
    int32_t W = 0, H = 0;
    ImgGetSize(A.Buff, A.Index, W, H);
    // The two rows may come in either order and both count: rows 10 and 4 give top 4 and 7 rows.
    // The 64-bit difference keeps distant rows from overflowing.
    const int64_t Top = std::min(In.ToolX1, In.ToolY1), Rows = std::llabs(int64_t(In.ToolY1) - In.ToolX1) + 1;
    // A band with more rows than an int32_t can hold is not counted, and S stays cleared.
    if (Rows <= std::numeric_limits<int32_t>::max())
        StatArrRect(A.Src, S, 0, int32_t(Top), W, int32_t(Rows));
}

void RegionPolygon(const TRegionAt &A, TStatPrmImg &S)
{
    TDynPointArr Pts;
    ImgToolGetPoints(A.Buff, A.Index, A.Tool, Pts);
    const int32_t Sub = ImgToolGetSubType(A.Buff, A.Index, A.Tool);
    // Sub-types 2 and 3 are counted inside the smoothed curve instead of the straight edges
    // between the points; the flag tells the two apart.
    if (Sub == 2 || Sub == 3)
        Pts = GeoSmoothCurve(Pts, 30, Sub == 2);
    StatPolygon(A.Src, Pts, S);
}

void RegionPolyline(const TRegionAt &A, TStatPrmImg &S)
{
    TDynPointArr Pts;
    ImgToolGetPoints(A.Buff, A.Index, A.Tool, Pts);
    const int32_t Sub = ImgToolGetSubType(A.Buff, A.Index, A.Tool);
    // MeasureRegionStatRounded passes Summary as true, so the reports take this branch for such
    // polylines. Otherwise the line itself is counted, with the stripe switch read from the global
    // tool state.
    if (A.Summary && Sub != 0)
        StatPolygon(A.Src, Pts, S);
    else
        StatPolyline(A.Src, Pts, ImgToolStateGet()->IsStripePolyline, A.P1, S);
}

void RegionDblCircle(const TRegionAt &A, TStatPrmImg &S)
{
    StatCircle(A.Src, A.In.ToolX1, A.In.ToolY1, A.P0, A.P1, S);
}

void RegionLineStripe(const TRegionAt &A, TStatPrmImg &S)
{
    const tInfoTool &In = A.In;
    StatStripe(A.Src, In.ToolX1, In.ToolY1, In.ToolX2, In.ToolY2, A.P0, S, true);
}

void RegionCircle(const TRegionAt &A, TStatPrmImg &S)
{
    StatCircle(A.Src, A.In.ToolX1, A.In.ToolY1, 0, A.P0, S);
}

void RegionSector(const TRegionAt &A, TStatPrmImg &S)
{
    const tInfoTool &In = A.In;
    StatSector(A.Src, In.ToolX1, In.ToolY1, In.ToolX2, In.ToolY2, In.ToolX3, In.ToolY3, S);
}

void RegionEllipse(const TRegionAt &A, TStatPrmImg &S)
{
    const tInfoTool &In = A.In;
    StatEllipse(A.Src, In.ToolX1, In.ToolY1, In.ToolX2, In.ToolY2, A.P0, S);
}

using TRegionStatFn = void (*)(const TRegionAt &A, TStatPrmImg &S);
// This table also answers MeasureTypeHasRegion. Adding a type here therefore makes
// MeasureToolValues treat the last seven parameters of its row as region statistics.
const TMeasureKindRow<TRegionStatFn> RegionStatByKind[] = {
    {ttLine, RegionLine},           {ttRectangle, RegionRect},   {ttStripe, RegionStripe},
    {ttPolygon, RegionPolygon},     {ttDblCircle, RegionDblCircle}, {ttLineStripe, RegionLineStripe},
    {ttCircle, RegionCircle},       {ttSector, RegionSector},    {ttEllipse, RegionEllipse},
    {ttPolyline, RegionPolyline}};
} // namespace

bool MeasureTypeHasRegion(int32_t T)
{
    return MeasureByKind(RegionStatByKind, T) != nullptr;
}

// Scales by the step, shifts by half a step away from zero and cuts off. With D = 2, 1.236 becomes
// 123.6, then 124.1, and ends as 1.24; with D = 0, -2.5 becomes -3. A negative D rounds to tens
// and up: with D = -1, 47 gives 50.
double MeasureRoundTo(double X, int32_t D)
{
    // Infinity and NaN pass through unchanged.
    if (!std::isfinite(X))
        return X;
    const double F = std::pow(10.0, -double(D));
    const double Q = X / F;
    // From 2^53 on a double has no fractional part, so there is nothing left to round; the first
    // test catches a quotient that overflowed.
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
    // The test for less than 1 comes first because a negative column would turn into a huge
    // size_t. Column has already moved when this throws.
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
    // Cleared before the checks, so the caller gets defined values on the early returns too.
    StatPrmImgClear(S);
    const TRegionStatFn Region = MeasureByKind(RegionStatByKind, ToolType);
    if (!Region || !ImgIndexValid(Buff, Index))
        return false;
    const int32_t Src = ImgGetDataHandle(Buff, Index);
    const TArrSession Session(Src, ArrSessionRead);
    // True means that the type has a region and the image index is valid, not that pixels were
    // read: without a session S stays cleared.
    if (!Session.Opened())
        return true;
    // Saturating keeps parameters beyond the int32_t range at its limits.
    const int32_t P0 = NumRoundSat(In.ToolParams[0]), P1 = NumRoundSat(In.ToolParams[1]);
    Region({Buff, Index, Tool, Src, In, Summary, P0, P1}, S);
    return true;
}

double MeasureAreaQuota(PImgBuffer Buff, int32_t Index, double ToolArea)
{
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // ToolArea is in the square of the image's own unit.
    const int32_t U = ImgGetUnitX(Buff, Index);
    // The size of one pixel, taken from a distance of 100 pixels in the image's own unit. At 0.5
    // per pixel an image of 200 by 100 has the area 20000 * 0.25 = 5000, and a tool area of 500
    // gives 10 per cent.
    const double P = ImgMetricDistance(Buff, Index, {0, 0}, {100, 0}, U, U) / 100;
    // The conversion to double comes before the multiplication, so the pixel count of a large
    // image can't overflow an int32_t.
    return 100 * MathSafeDiv(ToolArea, double(W) * double(H) * P * P);
}

void MeasureToolValues(PImgBuffer Buff, int32_t Index, TMeasureRow &Row, const TToolTypeRec &TypeRec,
                       int32_t ToolType, int32_t Tool, bool WithStat)
{
    int32_t Ordinal = 0;
    ImgToolGetOrdinal(Buff, Index, Tool, Ordinal);
    tInfoTool Info;
    ImgToolGetInfo(Buff, Index, Tool, false, Info);
    // Runs before the early return below, so the columns get an entry for this tool even if it has
    // nothing to report, and entry n stays tied to the nth tool.
    if (WithStat)
        for (auto &C : MeasureStatTable.dStatArr)
            C.push_back(MeasureNoValue);

    const bool Stat = MeasureTypeHasRegion(ToolType);
    // Types that are neither region types nor in MeasureAllParamKinds leave the row untouched.
    if (!Stat && !MeasureTypeAllParams(ToolType))
        return;
    TMeasureValues Values = MeasureTypeValues(Buff, Index, ToolType, Tool, Info);
    Values.emplace_back("<$Image$>", ImgGetName(Buff, Index));
    Values.emplace_back("<$Tool$>", ImgToolTypeName(ToolType));
    // The ordinal counts from 0, the report from 1.
    Values.emplace_back("<$N$>", Ordinal + 1);
    Values.emplace_back("<$Units$>", MeasureUnitName(ImgLengthUnit(Buff, Index)));

    const int32_t Count = int32_t(TypeRec.Param.size());
    // In a region type's row the last seven parameters must be the region statistics. With 20
    // parameters this loop takes the first 13 and MeasureStatValues the rest; with fewer than
    // seven it does not run.
    const int32_t Last = Stat ? Count - 7 : Count;
    int32_t Column = 0;
    for (int32_t p = 0; p < Last; ++p) {
        const TParam &P = TypeRec.Param[size_t(p)];
        // Column moves only for parameters that are shown and selected, so skipped ones leave no
        // gap in the row.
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
    // Held until the function returns, across the image's own statistics and the region's;
    // MeasureToolRegion opens another session inside it.
    const TArrSession Session(ImgGetDataHandle(Buff, Index), ArrSessionRead);
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(Buff, Index, Min, Max, Mean);
    // Practically equal limits make the image statistics be computed anew and read again. An image
    // of one single value goes through this on each call.
    if (std::fabs(Max - Min) < 1.5e-45) {
        ImgUpdateStat(Buff, Index);
        ImgGetMinMaxMean(Buff, Index, Min, Max, Mean);
    }
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // The image's sum is rebuilt from its mean: 10 over 200 by 100 pixels gives 200000, and a
    // region sum of 50000 is then a Sum Quota of 25 per cent.
    const double ImageSum = MathSafeMul(MathSafeMul(Mean, W), H);
    TStatPrmImg S;
    // The result is not tested: for a type without a region S comes back cleared and the values
    // below are worked out from that.
    MeasureToolRegion(Buff, Index, ToolType, Tool, Info, true, S);
    MeasureCalibrateStat(Buff, Index, S);
    // The order must match MeasureStatKeys, because MeasureStatValues pairs the two by index.
    Out = {MeasureRound(S.Min),
           MeasureRound(S.Max),
           MeasureRound(S.Mean),
           MeasureRound(S.Sum),
           MeasureRound(S.Rms),
           MeasureRound(MeasureAreaQuota(Buff, Index, Info.ToolArea)),
           MeasureRound(100 * MathSafeDiv(S.Sum, ImageSum))};
}

// Column comes by value and continues after the last column the caller filled; the caller's own
// counter does not move.
void MeasureStatValues(PImgBuffer Buff, int32_t Index, TMeasureRow &Row, const TToolTypeRec &TypeRec,
                       int32_t ToolType, int32_t Tool, int32_t Column, bool WithStat)
{
    std::array<double, 7> S{};
    MeasureRegionStatRounded(Buff, Index, ToolType, Tool, S);
    TMeasureValues Values;
    for (size_t k = 0; k < S.size(); ++k)
        Values.emplace_back(MeasureStatKeys[k], S[k]);
    const int32_t Count = int32_t(TypeRec.Param.size());
    // The lower limit keeps the index from going negative when the row has fewer than seven
    // parameters: with 5 the loop starts at 0, not at -2.
    for (int32_t p = std::max(0, Count - 7); p < Count; ++p) {
        const TParam &P = TypeRec.Param[size_t(p)];
        if (P.bVisibleParam && P.bSelectParam)
            MeasurePut(Row, Column, P.strNameParam, Values, WithStat);
    }
}

// Gives out, for both tables, a name and the tool types they cover, taken from the tables
// themselves, so a new entry shows up here without a change.
void MeasuringParamSelectKindTables(TToolKindTables &Out)
{
    Out.push_back({"measure/MeasuringParamSelect_U.cpp ReportValuesByKind", ToolKindTypesOf(ReportValuesByKind)});
    Out.push_back({"measure/MeasuringParamSelect_U.cpp RegionStatByKind", ToolKindTypesOf(RegionStatByKind)});
}
