/*
 * Turns what the image library reports about a tool into the values of the measurement table and
 * of the summary. The work goes by tool type: KeyValues gathers the common figures in a TActiveAt,
 * the type's own function picks or derives its keys, values and units, and MeasureParamRow maps a
 * key to a row of MeasureRowDefs. MeasureActiveValues adds unit texts, digits and statistics to
 * make cells, while MeasureSummaryKeyValues hands out the summary form without units. The key
 * texts tie the value functions to KeyRows, so both sides have to change together. Several entry
 * points at the end act on ActImgBuff or empty the shared MeasureRowList.
 */
#include "measure/Measuring_U.h"

#include "core/MatFun_L.h"
#include "core/Metric_H.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "measure/MeasureKinds_U.h"
#include "measure/MeasureSettings_U.h"
#include "measure/MeasuringParamSelect_U.h"
#include "measure/Measuring_H.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Rows join a group through the mg constant in MeasureRowDefs; rows with mgNone, such as
// Measure.Text, belong to none of these.
const std::array<TMeasureGroupDef, 5> MeasureGroupDefs = {{
    {"Measure.Points", "<$Points$>"},
    {"Measure.Dimension", "<$Dimensions$>"},
    {"Measure.Coordinates", "<$Coordinates$>"},
    {"Measure.Colors", "<$Nodes color$>"},
    {"Measure.Stat", "<$Statistics$>"},
}};

// The first text of a row is its identity: KeyRows, StatRows, ReadOnlyRules and MeasureRowRule
// name rows by it, and MeasureFindRowDef compares it exactly. Renaming a row here alone makes
// MeasureRowRule refuse the old name. More entries than MeasureRowCount do not compile, but fewer
// do, leaving default-filled entries at the end.
const std::array<TMeasureRowDef, MeasureRowCount> MeasureRowDefs = {{
    {"Measure.Points.Count", "<$Count$>", mgPoints, mrCount, true},
    {"Measure.Points.Active", "<$Active$>", mgPoints, mrCount, true},
    {"Measure.Length", "<$Length$>", mgDimension, mrNumber, false},
    {"Measure.Width", "<$Width$>", mgDimension, mrNumber, false},
    {"Measure.Height", "<$Height$>", mgDimension, mrNumber, false},
    {"Measure.Thickness", "<$Thickness$>", mgDimension, mrNumber, true},
    {"Measure.Radius", "<$Radius$>", mgDimension, mrNumber, false},
    {"Measure.R1", "<$Radius 1$>", mgDimension, mrNumber, false},
    {"Measure.R2", "<$Radius 2$>", mgDimension, mrNumber, false},
    {"Measure.A", "<$Radius A$>", mgDimension, mrNumber, false},
    {"Measure.B", "<$Radius B$>", mgDimension, mrNumber, false},
    {"Measure.Diameter", "<$Diameter$>", mgDimension, mrNumber, false},
    {"Measure.Circuit", "<$Circuit$>", mgDimension, mrNumber, false},
    {"Measure.Circuit1", "<$Circuit 1$>", mgDimension, mrNumber, true},
    {"Measure.Circuit2", "<$Circuit 2$>", mgDimension, mrNumber, true},
    {"Measure.Area", "<$Area$>", mgDimension, mrNumber, true},
    {"Measure.AreaStripe", "<$Area stripe$>", mgDimension, mrNumber, true},
    {"Measure.SurfaceArea", "<$Surface Area$>", mgDimension, mrNumber, true},
    {"Measure.Volume", "<$Volume Solid$>", mgDimension, mrNumber, true},
    {"Measure.Perimeter", "<$Perimeter$>", mgDimension, mrNumber, true},
    {"Angle.Value", "<$Angle$>", mgDimension, mrNumber, false},
    {"Measure.Coord.Z", "<$Intensity$>", mgNone, mrNumber, true},
    {"Measure.FirstSegment", "<$Prev. Segm$>", mgDimension, mrNumber, true},
    {"Measure.SecondSegment", "<$Next Segm$>", mgDimension, mrNumber, true},
    {"Measure.Coord.X", "X", mgCoordinates, mrNumber, false},
    {"Measure.Coord.Y", "Y", mgCoordinates, mrNumber, false},
    {"Measure.Coord.X0", "X0", mgCoordinates, mrNumber, false},
    {"Measure.Coord.Y0", "Y0", mgCoordinates, mrNumber, false},
    {"Measure.Coord.X1", "X1", mgCoordinates, mrNumber, false},
    {"Measure.Coord.Y1", "Y1", mgCoordinates, mrNumber, false},
    {"Measure.Coord.X2", "X2", mgCoordinates, mrNumber, false},
    {"Measure.Coord.Y2", "Y2", mgCoordinates, mrNumber, false},
    {"Measure.Coord.DX", "DX", mgCoordinates, mrNumber, true},
    {"Measure.Coord.DY", "DY", mgCoordinates, mrNumber, true},
    {"Measure.CenterX", "<$Center X$>", mgCoordinates, mrNumber, false},
    {"Measure.CenterY", "<$Center Y$>", mgCoordinates, mrNumber, false},
    {"Measure.Coord.Left", "<$Left$>", mgCoordinates, mrNumber, false},
    {"Measure.Coord.Top", "<$Top$>", mgCoordinates, mrNumber, false},
    {"Measure.Coord.Right", "<$Right$>", mgCoordinates, mrNumber, false},
    {"Measure.Coord.Bottom", "<$Bottom$>", mgCoordinates, mrNumber, false},
    {"Measure.Text", "<$Text$>", mgNone, mrText, false},
    {"Measure.Nodes.White", "<$White$>", mgColors, mrCount, true},
    {"Measure.Nodes.Yellow", "<$Yellow$>", mgColors, mrCount, true},
    {"Measure.Nodes.Lime", "<$Lime$>", mgColors, mrCount, true},
    {"Measure.Nodes.Red", "<$Red$>", mgColors, mrCount, true},
    {"Measure.Nodes.Blue", "<$Blue$>", mgColors, mrCount, true},
    {"Measure.Nodes.Fuchsia", "<$Fuchsia$>", mgColors, mrCount, true},
    {"Measure.Nodes.Aqua", "<$Aqua$>", mgColors, mrCount, true},
    {"Measure.Nodes.Yellow_Red", "<$Yellow-red$>", mgColors, mrCount, true},
    {"Measure.Nodes.Lime_Aqua", "<$Lime-aqua$>", mgColors, mrCount, true},
    {"Measure.Stat.Min", "<$Min$>", mgStat, mrNumber, true},
    {"Measure.Stat.Max", "<$Max$>", mgStat, mrNumber, true},
    {"Measure.Stat.Mean", "<$Mean$>", mgStat, mrNumber, true},
    {"Measure.Stat.Sum", "<$Sum$>", mgStat, mrNumber, true},
    {"Measure.Stat.RMS", "<$RMS$>", mgStat, mrNumber, true},
    {"Measure.Stat.AreaQuota", "<$Area Quota$>", mgStat, mrNumber, true},
    {"Measure.Stat.SumQuota", "<$Sum Quota$>", mgStat, mrNumber, true},
}};

namespace {

// Both members point to string literals, so joining tables copies pointers and no text, and the
// pointers hold for the whole run.
struct TKeyRow {
    const char *Key;
    const char *Ident;
};

// Parameter key -> row, per tool type. A Stripe's rows and values take its
// own keys (its top, bottom, width and area).
const std::vector<TKeyRow> &KeyRows(int32_t T)
{
    // The answer for a type without a table, so callers can loop over the reference or test
    // empty() with no null check. The tables here are function statics, built on the first call in
    // the order written; a table made from others has to stand below them.
    static const std::vector<TKeyRow> None;
    // The index stands after the marked part of the key, so "<$X$>0" and "<$X$>1" share the one
    // text "<$X$>". The value functions must spell their keys the same way.
    static const std::vector<TKeyRow> Points01 = {{"<$X$>0", "Measure.Coord.X0"}, {"<$Y$>0", "Measure.Coord.Y0"},
                                                  {"<$X$>1", "Measure.Coord.X1"}, {"<$Y$>1", "Measure.Coord.Y1"}};
    // A is taken by value, so a shared base such as Points01 is copied and stays as it was. The
    // rows of A come first, and MeasureParamRow takes the first match.
    const auto With = [](std::vector<TKeyRow> A, const std::vector<TKeyRow> &B) {
        A.insert(A.end(), B.begin(), B.end());
        return A;
    };
    static const std::vector<TKeyRow> Cursor = {
        {"<$X$>", "Measure.Coord.X"}, {"<$Y$>", "Measure.Coord.Y"}, {"<$Intensity$>", "Measure.Coord.Z"}};
    static const std::vector<TKeyRow> Line = With(Points01, {{"<$DX$>", "Measure.Coord.DX"},
                                                             {"<$DY$>", "Measure.Coord.DY"},
                                                             {"<$Length$>", "Measure.Length"},
                                                             {"<$Angle$>", "Angle.Value"}});
    static const std::vector<TKeyRow> Rect = {
        {"<$Width$>", "Measure.Width"},        {"<$Height$>", "Measure.Height"},
        {"<$Angle$>", "Angle.Value"},          {"<$Perimeter$>", "Measure.Perimeter"},
        {"<$Area$>", "Measure.Area"},          {"<$Left$>", "Measure.Coord.Left"},
        {"<$Top$>", "Measure.Coord.Top"},      {"<$Right$>", "Measure.Coord.Right"},
        {"<$Bottom$>", "Measure.Coord.Bottom"}};
    // Top and Bottom lead to the Y1 and Y2 rows here, while a rectangle sends the same keys to
    // Coord.Top and Coord.Bottom. A key can therefore be resolved only together with its tool
    // type.
    static const std::vector<TKeyRow> Stripe = {{"<$Top$>", "Measure.Coord.Y1"},
                                                {"<$Bottom$>", "Measure.Coord.Y2"},
                                                {"<$Width$>", "Measure.Width"},
                                                {"<$Area$>", "Measure.Area"}};
    static const std::vector<TKeyRow> Segments = {{"<$Points$>", "Measure.Points.Count"},
                                                  {"<$Active$>", "Measure.Points.Active"},
                                                  {"<$Prev. Segm$>", "Measure.FirstSegment"},
                                                  {"<$Next Segm$>", "Measure.SecondSegment"}};
    static const std::vector<TKeyRow> Polygon =
        With(With(Segments, Points01), {{"<$Perimeter$>", "Measure.Perimeter"}, {"<$Area$>", "Measure.Area"}});
    static const std::vector<TKeyRow> Marker = {
        {"<$X$>", "Measure.Coord.X"}, {"<$Y$>", "Measure.Coord.Y"}, {"<$Text$>", "Measure.Text"}};
    static const std::vector<TKeyRow> Centre = {{"<$Center X$>", "Measure.CenterX"},
                                                {"<$Center Y$>", "Measure.CenterY"}};
    static const std::vector<TKeyRow> DblCircle =
        With(Centre, {{"<$Angle$>", "Angle.Value"},
                      {"<$Radius$> 1", "Measure.R1"},
                      {"<$Radius$> 2", "Measure.R2"},
                      {"<$Circuit$> 1", "Measure.Circuit1"},
                      {"<$Circuit$> 2", "Measure.Circuit2"},
                      {"<$Thickness$>", "Measure.Thickness"},
                      {"<$Area stripe$>", "Measure.AreaStripe"}});
    static const std::vector<TKeyRow> Blob =
        With(Points01, {{"<$Radius A$>", "Measure.A"}, {"<$Radius B$>", "Measure.B"}});
    static const std::vector<TKeyRow> LineStripe =
        With(Line, {{"<$Area$>", "Measure.Area"}, {"<$Width$>", "Measure.Width"}});
    static const std::vector<TKeyRow> Circle = With(Centre, {{"<$Radius$>", "Measure.Radius"},
                                                             {"<$Diameter$>", "Measure.Diameter"},
                                                             {"<$Circuit$>", "Measure.Circuit"},
                                                             {"<$Area$>", "Measure.Area"},
                                                             {"<$Surface Area$>", "Measure.SurfaceArea"},
                                                             {"<$Volume Solid$>", "Measure.Volume"}});
    // Radius 1 and Radius 2 are the sector's two radii; the plain Radius is the smaller of them,
    // as ActiveSector works it out.
    static const std::vector<TKeyRow> Sector = With(With(Centre, Points01), {{"<$Radius$>", "Measure.Radius"},
                                                                             {"<$Circuit$>", "Measure.Circuit"},
                                                                             {"<$Radius$> 1", "Measure.R1"},
                                                                             {"<$Radius$> 2", "Measure.R2"},
                                                                             {"<$Angle$>", "Angle.Value"},
                                                                             {"<$Area$>", "Measure.Area"}});
    static const std::vector<TKeyRow> Ellipse = With(With(Centre, Points01), {{"<$Angle$>", "Angle.Value"},
                                                                              {"<$Radius A$>", "Measure.A"},
                                                                              {"<$Radius B$>", "Measure.B"},
                                                                              {"<$Area$>", "Measure.Area"}});
    static const std::vector<TKeyRow> Polyline =
        With(With(Segments, Points01), {{"<$Length$>", "Measure.Length"}, {"<$Width$>", "Measure.Width"}});
    static const std::vector<TKeyRow> Grid = {
        {"<$X$>", "Measure.Coord.X"},   {"<$Y$>", "Measure.Coord.Y"},       {"<$DX$>", "Measure.Coord.DX"},
        {"<$DY$>", "Measure.Coord.DY"}, {"<$Area$>", "Measure.Area"},       {"<$Perimeter$>", "Measure.Perimeter"},
        {"<$Angle$>", "Angle.Value"}};
    // These keys have to equal MeasureNodeKeys, because ActiveColorGrid takes its keys from that
    // array.
    static const std::vector<TKeyRow> Nodes = {
        {"<$White$>", "Measure.Nodes.White"},         {"<$Yellow$>", "Measure.Nodes.Yellow"},
        {"<$Lime$>", "Measure.Nodes.Lime"},           {"<$Red$>", "Measure.Nodes.Red"},
        {"<$Blue$>", "Measure.Nodes.Blue"},           {"<$Fuchsia$>", "Measure.Nodes.Fuchsia"},
        {"<$Aqua$>", "Measure.Nodes.Aqua"},           {"<$Yellow-red$>", "Measure.Nodes.Yellow_Red"},
        {"<$Lime-aqua$>", "Measure.Nodes.Lime_Aqua"}};
    // A type with values in ActiveValuesByKind but no line here loses them all in
    // MeasureActiveValues, since its keys resolve to no row.
    static const TMeasureKindRow<const std::vector<TKeyRow> *> ByKind[] = {
        {ttCursor, &Cursor},       {ttLine, &Line},         {ttRectangle, &Rect},      {ttStripe, &Stripe},
        {ttPolygon, &Polygon},     {ttMarker, &Marker},     {ttDblCircle, &DblCircle}, {ttBlob, &Blob},
        {ttLineStripe, &LineStripe}, {ttCircle, &Circle},   {ttSector, &Sector},       {ttEllipse, &Ellipse},
        {ttPolyline, &Polyline},   {ttGrid, &Grid},         {ttColorGrid, &Nodes}};
    return *MeasureByKind(ByKind, T, &None);
}

// The order is fixed: MeasureActiveValues fills its array S in this order and chooses unit and
// format by position, with 0 to 3 as intensities, 4 as RMS and 5 and 6 as percentages.
constexpr std::array<TKeyRow, 7> StatRows = {{{"<$Min$>", "Measure.Stat.Min"},
                                              {"<$Max$>", "Measure.Stat.Max"},
                                              {"<$Mean$>", "Measure.Stat.Mean"},
                                              {"<$Sum$>", "Measure.Stat.Sum"},
                                              {"<$RMS$>", "Measure.Stat.RMS"},
                                              {"<$Area Quota$>", "Measure.Stat.AreaQuota"},
                                              {"<$Sum Quota$>", "Measure.Stat.SumQuota"}}};

// What unit a value is shown in.
enum TUnitKind : uint8_t { ukNone, ukLength, ukArea, ukVolume, ukAngle, ukIntens, ukPixels };

// One value before formatting. MeasureActiveValues turns Unit into a unit text and a number of
// digits; MeasureSummaryKeyValues drops it.
struct TKeyValue {
    const char *Key;
    QVariant Value;
    TUnitKind Unit;
};

// What every type's values start from.
struct TActiveAt {
    // Buffer, image index and tool index go along for the types that must ask the library again: a
    // marker's text, a Blob's own points and the node counts of a Color Grid.
    PImgBuffer B;
    int32_t I, K;
    // A reference to the caller's record, so a TActiveAt must not outlive the KeyValues call that
    // builds it.
    const tInfoTool &In;
    bool Summary;
    // The meaning depends on the type: R1 and R2 are radii for a Double Circle, the steps DX and
    // DY for a grid, and the coordinates X1 and Y1 for a sector.
    double MX1, MY1, MX2, MY2, R1, R2;
    double Theta; // the tool's angle in radians
    // Ready-made lists shared by several types: the two end points, the points with the line's
    // figures, and the node figures of polygons and polylines.
    std::vector<TKeyValue> P01, Line, Segments;
};

// Two pi turns a radius into a circumference; four pi serves the sphere's surface and volume in
// ActiveCircle.
constexpr double ActiveTwoPi = 6.283185307179586, ActiveFourPi = 12.566370614359172;

// Works on its own copy of A, so the lists kept in TActiveAt are not changed by the type that
// extends them.
std::vector<TKeyValue> ActiveWith(std::vector<TKeyValue> A, std::initializer_list<TKeyValue> More)
{
    A.insert(A.end(), More.begin(), More.end());
    return A;
}

std::vector<TKeyValue> ActiveCursor(const TActiveAt &A)
{
    return {{"<$X$>", A.MX1, ukLength}, {"<$Y$>", A.MY1, ukLength}, {"<$Intensity$>", A.In.ToolZ, ukIntens}};
}

std::vector<TKeyValue> ActiveLine(const TActiveAt &A)
{
    return A.Line;
}

std::vector<TKeyValue> ActiveRect(const TActiveAt &A)
{
    const tInfoTool &In = A.In;
    // For a rectangle ToolLength carries the width and ToolThickness the height.
    return {{"<$Left$>", A.MX1, ukLength},
            {"<$Top$>", A.MY1, ukLength},
            {"<$Right$>", A.MX2, ukLength},
            {"<$Bottom$>", A.MY2, ukLength},
            {"<$Width$>", In.ToolLength, ukLength},
            {"<$Height$>", In.ToolThickness, ukLength},
            {"<$Angle$>", In.ToolAngle, ukAngle},
            {"<$Perimeter$>", In.ToolPerimeter, ukLength},
            {"<$Area$>", In.ToolArea, ukArea}};
}

std::vector<TKeyValue> ActiveStripe(const TActiveAt &A)
{
    // A stripe's width is its ToolThickness, unlike a rectangle's, which is ToolLength.
    return {{"<$Top$>", A.MY1, ukLength},
            {"<$Bottom$>", A.MY2, ukLength},
            {"<$Width$>", A.In.ToolThickness, ukLength},
            {"<$Area$>", A.In.ToolArea, ukArea}};
}

std::vector<TKeyValue> ActivePolygon(const TActiveAt &A)
{
    // The four entries of P01 are X0, Y0, X1 and Y1 in that order. The perimeter of a polygon
    // arrives in ToolLength, the field that a polyline shows as its length.
    return ActiveWith(A.Segments, {A.P01[0], A.P01[1], A.P01[2], A.P01[3],
                                   {"<$Perimeter$>", A.In.ToolLength, ukLength},
                                   {"<$Area$>", A.In.ToolArea, ukArea}});
}

std::vector<TKeyValue> ActiveMarker(const TActiveAt &A)
{
    QString Text;
    // With no tool index there is nothing to ask for, and the text stays empty while the position
    // is still given.
    if (A.K >= 0)
        ImgToolGetWideParam(A.B, A.I, A.K, Text);
    return {{"<$X$>", A.MX1, ukLength}, {"<$Y$>", A.MY1, ukLength}, {"<$Text$>", Text, ukNone}};
}

std::vector<TKeyValue> ActiveDblCircle(const TActiveAt &A)
{
    // An arc's length is radius times angle in radians, hence Theta and not ToolAngle. With R1 =
    // 10 and an angle of 90 degrees the Active page gets 10 * 1.5708 = 15.71, the summary the full
    // 62.83.
    const double Arc = A.Summary ? ActiveTwoPi : A.Theta;
    const double R1 = A.R1, R2 = A.R2;
    return {{"<$Center X$>", A.MX1, ukLength},
            {"<$Center Y$>", A.MY1, ukLength},
            {"<$Radius$> 1", R1, ukLength},
            {"<$Radius$> 2", R2, ukLength},
            {"<$Circuit$> 1", R1 * Arc, ukLength},
            {"<$Circuit$> 2", R2 * Arc, ukLength},
            {"<$Thickness$>", std::fabs(R2 - R1), ukLength},
            {"<$Area stripe$>", A.In.ToolArea, ukArea},
            {"<$Angle$>", A.In.ToolAngle, ukAngle}};
}

std::vector<TKeyValue> ActiveBlob(const TActiveAt &A)
{
    const tInfoTool &In = A.In;
    // The summary uses the metric points and the two lengths already in the tool's record.
    if (A.Summary)
        return ActiveWith(A.P01, {{"<$Radius A$>", In.ToolLength, ukLength},
                                  {"<$Radius B$>", In.ToolThickness, ukLength}});
    // Here the points are converted from the tool's pixel coordinates instead. Radius B is
    // parameter 1 of the tool and is marked ukPixels, so it gets the pixel unit even when the
    // other rows are in a metric one.
    return {{"<$X$>0", ImgPixelToMetricX(A.B, A.I, In.ToolX1, -1), ukLength},
            {"<$Y$>0", ImgPixelToMetricY(A.B, A.I, In.ToolY1, -1), ukLength},
            {"<$X$>1", ImgPixelToMetricX(A.B, A.I, In.ToolX2, -1), ukLength},
            {"<$Y$>1", ImgPixelToMetricY(A.B, A.I, In.ToolY2, -1), ukLength},
            {"<$Radius A$>", A.R1, ukLength},
            {"<$Radius B$>", ImgToolGetParam(A.B, A.I, A.K, 1), ukPixels}};
}

std::vector<TKeyValue> ActiveLineStripe(const TActiveAt &A)
{
    const tInfoTool &In = A.In;
    // The two pages take the area from different sources: the summary from ToolArea, the Active
    // page from width times length, so 4 by 25 gives 100.
    return ActiveWith(A.Line, {{"<$Width$>", In.ToolThickness, ukLength},
                               {"<$Area$>", A.Summary ? In.ToolArea : In.ToolThickness * In.ToolLength, ukArea}});
}

std::vector<TKeyValue> ActiveCircle(const TActiveAt &A)
{
    const double R1 = A.R1;
    // Surface and volume are those of a sphere with the circle's radius: R1 = 2 gives 4 * 12.566 =
    // 50.27 and 8 * 12.566 / 3 = 33.51, next to a circumference of 12.57.
    return {{"<$Center X$>", A.MX1, ukLength},
            {"<$Center Y$>", A.MY1, ukLength},
            {"<$Radius$>", R1, ukLength},
            {"<$Surface Area$>", MathSafePower(R1, 2) * ActiveFourPi, ukArea},
            {"<$Volume Solid$>", MathSafePower(R1, 3) * ActiveFourPi / 3, ukVolume},
            {"<$Diameter$>", R1 * 2, ukLength},
            {"<$Circuit$>", R1 * ActiveTwoPi, ukLength},
            {"<$Area$>", A.In.ToolArea, ukArea}};
}

std::vector<TKeyValue> ActiveSector(const TActiveAt &A)
{
    const tInfoTool &In = A.In;
    // A sector keeps its two radii in ToolPerimeter and ToolLength, in no fixed order of size.
    // Radius and Circuit use the smaller one: radii 30 and 20 at 90 degrees give 20 * 1.5708 =
    // 31.42.
    const double Near = std::min(In.ToolPerimeter, In.ToolLength);
    return {{"<$Center X$>", A.MX1, ukLength},
            {"<$Center Y$>", A.MY1, ukLength},
            {"<$X$>0", A.MX2, ukLength},
            {"<$Y$>0", A.MY2, ukLength},
            {"<$X$>1", A.R1, ukLength},
            {"<$Y$>1", A.R2, ukLength},
            {"<$Radius$> 1", In.ToolPerimeter, ukLength},
            {"<$Radius$> 2", In.ToolLength, ukLength},
            {"<$Radius$>", Near, ukLength},
            {"<$Circuit$>", Near * A.Theta, ukLength},
            {"<$Area$>", In.ToolArea, ukArea},
            {"<$Angle$>", In.ToolAngle, ukAngle}};
}

std::vector<TKeyValue> ActiveEllipse(const TActiveAt &A)
{
    const tInfoTool &In = A.In;
    // The centre is the midpoint of the two points: X values of 10 and 30 put it at 20.
    return ActiveWith(A.P01, {{"<$Center X$>", (A.MX1 + A.MX2) / 2, ukLength},
                              {"<$Center Y$>", (A.MY1 + A.MY2) / 2, ukLength},
                              {"<$Angle$>", In.ToolAngle, ukAngle},
                              {"<$Area$>", In.ToolArea, ukArea},
                              {"<$Radius A$>", In.ToolLength, ukLength},
                              {"<$Radius B$>", In.ToolThickness, ukLength}});
}

std::vector<TKeyValue> ActivePolyline(const TActiveAt &A)
{
    // As for a polygon, the node figures and end points come first; ToolLength is the length here
    // and ToolThickness the width.
    return ActiveWith(A.Segments, {A.P01[0], A.P01[1], A.P01[2], A.P01[3],
                                   {"<$Length$>", A.In.ToolLength, ukLength},
                                   {"<$Width$>", A.In.ToolThickness, ukLength}});
}

std::vector<TKeyValue> ActiveGrid(const TActiveAt &A)
{
    const tInfoTool &In = A.In;
    // R1 and R2 hold the grid's steps, so DX and DY are not differences of points as they are for
    // a line.
    return {{"<$X$>", A.MX1, ukLength},
            {"<$Y$>", A.MY1, ukLength},
            {"<$DX$>", A.R1, ukLength},
            {"<$DY$>", A.R2, ukLength},
            {"<$Area$>", In.ToolArea, ukArea},
            {"<$Perimeter$>", In.ToolPerimeter, ukLength},
            {"<$Angle$>", In.ToolAngle, ukAngle}};
}

std::vector<TKeyValue> ActiveColorGrid(const TActiveAt &A)
{
    std::vector<TKeyValue> V;
    // Colour and key are paired by index, so MeasureNodeColors and MeasureNodeKeys must keep the
    // same order. The colours leave the top byte zero, so the cast to int32_t keeps their value.
    for (size_t k = 0; k < MeasureNodeColors.size(); ++k)
        V.push_back(
            {MeasureNodeKeys[k], ImgToolColorGridCountColor(A.B, A.I, A.K, int32_t(MeasureNodeColors[k])), ukNone});
    return V;
}

using TActiveValuesFn = std::vector<TKeyValue> (*)(const TActiveAt &A);
// A type left out gets an empty list from KeyValues. A new type also needs its line in KeyRows
// before its values can reach a row.
const TMeasureKindRow<TActiveValuesFn> ActiveValuesByKind[] = {
    {ttCursor, ActiveCursor},         {ttLine, ActiveLine},         {ttRectangle, ActiveRect},
    {ttStripe, ActiveStripe},         {ttPolygon, ActivePolygon},   {ttMarker, ActiveMarker},
    {ttDblCircle, ActiveDblCircle},   {ttBlob, ActiveBlob},         {ttLineStripe, ActiveLineStripe},
    {ttCircle, ActiveCircle},         {ttSector, ActiveSector},     {ttEllipse, ActiveEllipse},
    {ttPolyline, ActivePolyline},     {ttGrid, ActiveGrid},         {ttColorGrid, ActiveColorGrid}};

// The values of a tool by parameter key. The pages differ in a few: the
// Active page shows a Double Circle's arcs and a Blob's own points and radii,
// the summary full circumferences, the readout's Blob values and the tool's
// area for a LineStripe.
std::vector<TKeyValue> KeyValues(PImgBuffer B, int32_t I, int32_t T, int32_t K, const tInfoTool &In, bool Summary)
{
    // The members are filled by position, so a member added to or moved in TActiveAt has to be
    // matched here. The angle and the three lists start empty and are set below, before the type's
    // function runs.
    TActiveAt A{B, I, K, In, Summary, In.ToolMetricX1, In.ToolMetricY1, In.ToolMetricX2, In.ToolMetricY2,
                In.ToolDeltaX_R1, In.ToolDeltaY_R2, 0, {}, {}, {}};
    int32_t AngleUnit = 0;
    ImgGetAngleUnit(B, I, AngleUnit);
    // ToolAngle is in the image's own angle unit, where 0 means degrees: 180 becomes 3.1416, while
    // a value in the other unit is taken as it stands.
    A.Theta = AngleUnit == 0 ? DegToRad(In.ToolAngle) : In.ToolAngle;
    A.P01 = {{"<$X$>0", A.MX1, ukLength}, {"<$Y$>0", A.MY1, ukLength},
             {"<$X$>1", A.MX2, ukLength}, {"<$Y$>1", A.MY2, ukLength}};
    // DX and DY are distances without sign, so they do not depend on which end was drawn first: X
    // values of 12 and 5 give 7 either way.
    A.Line = ActiveWith(A.P01, {{"<$DX$>", std::fabs(A.MX1 - A.MX2), ukLength},
                                {"<$DY$>", std::fabs(A.MY1 - A.MY2), ukLength},
                                {"<$Length$>", In.ToolLength, ukLength},
                                {"<$Angle$>", In.ToolAngle, ukAngle}});
    // For polygons and polylines ToolX2 carries the number of points and ToolX1 the active one,
    // not coordinates. The list is built for the other types too, but they do not read it.
    A.Segments = {{"<$Points$>", In.ToolX2, ukNone},
                  {"<$Active$>", In.ToolX1, ukNone},
                  {"<$Prev. Segm$>", In.ToolSegm1Len, ukLength},
                  {"<$Next Segm$>", In.ToolSegm2Len, ukLength}};
    // A type with no entry gives a null pointer here, which ends as an empty list.
    const TActiveValuesFn Values = MeasureByKind(ActiveValuesByKind, T);
    return Values ? Values(A) : std::vector<TKeyValue>{};
}

QString TypeTitle(PImgBuffer B, int32_t I, int32_t T, int32_t K)
{
    // Stays 0 when there is no tool index, so the title then ends in [1].
    int32_t Ordinal = 0;
    if (K >= 0)
        ImgToolGetOrdinal(B, I, K, Ordinal);
    // The ordinal counts from zero and is shown from one: ordinal 2 reads [3].
    return QStringLiteral("%1 %2 %3 [%4]")
        .arg(B->NameBuff, ImgGetName(B, I), ImgToolTypeName(T))
        .arg(Ordinal + 1);
}

// Rows some kinds show but take no value in: read-only for the listed
// kinds, or with Others for every kind but them.
struct TReadOnlyRule {
    // Row names as in MeasureRowDefs. MeasureRowRule stops at the first rule that names the row,
    // so a row should stand in one rule only.
    std::vector<const char *> Idents;
    std::vector<int32_t> Kinds;
    bool Others;
};
// Measure.Circuit is the one rule that works the other way round: it can be written for a circle
// and is read-only elsewhere, for instance for a sector.
const TReadOnlyRule ReadOnlyRules[] = {
    {{"Measure.Coord.X0", "Measure.Coord.Y0", "Measure.Coord.X1", "Measure.Coord.Y1", "Measure.A"}, {ttBlob}, false},
    {{"Measure.Length", "Measure.FirstSegment", "Measure.SecondSegment"}, {ttPolygon, ttPolyline}, false},
    {{"Measure.Circuit"}, {ttCircle}, true},
    {{"Measure.B"}, {ttBlob}, false}};

// The kinds whose B row shows only for a non-zero sub-type (a round Blob has
// one radius).
constexpr int32_t SubTypeShowsBKinds[] = {ttBlob};

// The kinds whose area is the count of their pixels.
constexpr int32_t PixelCountAreaKinds[] = {ttPolyline};

} // namespace

// Values come in the order of the type's function. The summary flag selects full circumferences
// for a Double Circle and the record's own figures for a Blob and a LineStripe.
std::vector<std::pair<const char *, QVariant>> MeasureSummaryKeyValues(PImgBuffer Buff, int32_t Img, int32_t Type,
                                                                       int32_t Tool, const tInfoTool &Info)
{
    std::vector<std::pair<const char *, QVariant>> Out;
    // The value is moved out of the temporary list; the key pointer can be passed on because it
    // refers to a string literal, not to that list.
    for (TKeyValue &V : KeyValues(Buff, Img, Type, Tool, Info, true))
        Out.emplace_back(V.Key, std::move(V.Value));
    return Out;
}

// Gives the index into MeasureRowDefs, or -1 for an unknown name. The comparison is
// case-sensitive.
int32_t MeasureFindRowDef(const QString &Ident)
{
    for (size_t i = 0; i < MeasureRowDefs.size(); ++i)
        if (Ident == QLatin1String(MeasureRowDefs[i].Ident))
            return int32_t(i);
    return -1;
}

// Finds the row for a key of the given type: "<$Top$>" gives Measure.Coord.Y1 for a stripe and
// Measure.Coord.Top for a rectangle. The type's own keys are tried before the statistics, and an
// empty string means that the type has no such row.
QString MeasureParamRow(int32_t T, const QString &Key)
{
    for (const TKeyRow &R : KeyRows(T))
        if (Key == QLatin1String(R.Key))
            return QLatin1String(R.Ident);
    // Statistics need an area of pixels to count, so "<$Min$>" resolves to nothing for a type
    // without a region.
    if (MeasureTypeHasRegion(T))
        for (const TKeyRow &R : StatRows)
            if (Key == QLatin1String(R.Key))
                return QLatin1String(R.Ident);
    return {};
}

// Works out how a row behaves for one tool type and sub-type. For an unknown name it returns false
// and leaves the three outputs untouched, so the caller must check the result before using them.
bool MeasureRowRule(const QString &Ident, int32_t T, int32_t SubType, bool Visible, bool &Shown,
                    int32_t &ReadOnly, TMeasureGroup &Group)
{
    const int32_t R = MeasureFindRowDef(Ident);
    if (R < 0)
        return false;
    Group = MeasureRowDefs[size_t(R)].Group;
    Shown = Visible;
    // Stays -1 when no rule names the row, which tells the caller that this function has no say;
    // otherwise it becomes 0 or 1.
    ReadOnly = -1;
    for (const TReadOnlyRule &Rule : ReadOnlyRules)
        if (std::any_of(Rule.Idents.begin(), Rule.Idents.end(),
                        [&](const char *N) { return Ident == QLatin1String(N); })) {
            const bool Listed = std::find(Rule.Kinds.begin(), Rule.Kinds.end(), T) != Rule.Kinds.end();
            // Being listed makes the row read-only, and Others turns that round. Measure.A is
            // listed for a Blob, giving 1, and gives 0 for an ellipse; Measure.Circuit gives 0 for
            // a circle and 1 for a sector.
            ReadOnly = Listed != Rule.Others;
            break;
        }
    // For a Blob the sub-type alone decides and replaces the Visible passed in, in both
    // directions: sub-type 0 hides the row, another one shows it.
    if (Ident == QLatin1String("Measure.B") && MeasureKindIn(SubTypeShowsBKinds, T))
        Shown = SubType != 0;
    return true;
}

// A unit outside the table is moved to its nearest end, so -1 is named like unit 0 and the table
// is not read out of bounds.
QString MeasureUnitName(int32_t Unit)
{
    return LngTranslate(MetricLengthUnitText(std::clamp(Unit, 0, MetricLengthUnitCount - 1)));
}

// Images that are an FFT or carry the centre flag have reciprocal axes: with a unit text of mm the
// result is 1/mm, and MeasureActiveValues makes 1/mm^2 of it for an area.
QString MeasureLengthUnit(PImgBuffer Buff, int32_t Img)
{
    const QString U = MeasureUnitName(ImgLengthUnit(Buff, Img));
    return ImgIsFFT(Buff, Img) || ImgHasCenterFlag(Buff, Img) ? QStringLiteral("1/") + U : U;
}

// Fills Out for the active tool of the image's current type. It can stop early, and Out then shows
// how far it got: no caption for an invalid image, Tool = -1 and no title without a tool, HasRows
// false for a type without rows.
void MeasureActiveValues(PImgBuffer B, int32_t Img, bool WithStat, TMeasureActive &Out)
{
    // Cleared before the first check, so no cells of an earlier tool remain on an early return.
    Out = {};
    if (!ImgIndexValid(B, Img))
        return;
    const QString Section = QLatin1String(MeasuringFormSection);
    // Set before the tool is looked up, so an image without a tool still gets its caption. The
    // image index is shown from one.
    Out.Caption = LngTranslate(QStringLiteral("<$Measurement$>: ")) + B->NameBuff + " [" +
                  QString::number(Img + 1) + "] - " + ImgGetName(B, Img);
    int32_t T = -1, K = -1;
    ImgToolGetCurrType(B, Img, T);
    // K is set back when the search fails, so whatever the call left in it is not taken for a
    // tool.
    if (!ImgToolFindActive(B, Img, T, -1, K))
        K = -1;
    Out.ToolType = T;
    Out.Tool = K;
    if (K < 0)
        return; // no tool of the type is left: no title and no values
    Out.Title = TypeTitle(B, Img, T, K);
    const bool Region = MeasureTypeHasRegion(T);
    if (!Region && KeyRows(T).empty())
        return; // Metric, Analyze Particles, Legend, WaterMark: nothing at all
    Out.HasRows = true;

    const QString U = MeasureLengthUnit(B, Img);
    // Unit 0 is the pixel, whose text is also used for ukPixels; lengths, areas and volumes then
    // show no decimals.
    const int32_t D = ImgLengthUnit(B, Img) == 0 ? 0 : DigitsPrecision;
    int32_t AngleUnit = 0;
    ImgGetAngleUnit(B, Img, AngleUnit);
    const QString Intens = LngTranslate(ImgGetIntensUnit(B, Img), Section);
    tInfoTool Info;
    ImgToolGetInfo(B, Img, K, false, Info);
    for (const TKeyValue &V : KeyValues(B, Img, T, K, Info, false)) {
        const QString Ident = MeasureParamRow(T, QLatin1String(V.Key));
        // A key without a row in the table for this type is passed over rather than shown under an
        // empty name.
        if (Ident.isEmpty())
            continue;
        TMeasureCell C;
        C.Ident = Ident;
        C.Value = V.Value;
        // Counts and texts have ukNone and keep the cell's default format and unit.
        if (V.Unit != ukNone) {
            C.SetFormat = true;
            C.SetUnit = true;
            // Angles, intensities and ukPixels values keep their decimals even where the length
            // unit is the pixel and D is 0.
            C.Digits = V.Unit == ukAngle || V.Unit == ukIntens || V.Unit == ukPixels ? DigitsPrecision : D;
        }
        switch (V.Unit) {
        case ukLength: C.Unit = U; break;
        case ukArea: C.Unit = U + "^2"; break;
        case ukVolume: C.Unit = U + "^3"; break;
        case ukAngle: C.Unit = LngTranslate(MetricAngleUnitText(std::clamp(AngleUnit, 0, 1))); break;
        case ukIntens: C.Unit = Intens; break;
        case ukPixels: C.Unit = LngTranslate(MetricLengthUnitText(0)); break;
        case ukNone: break;
        }
        Out.Cells.push_back(C);
    }

    // The statistics rows: counted for a tool with a region while they are
    // wanted, else zero.
    std::array<double, 7> S{};
    if (Region && WithStat && K >= 0) {
        TStatPrmImg Stat;
        MeasureToolRegion(B, Img, T, K, Info, false, Stat);
        // The statistics of the whole image are brought up to date before they are read, because
        // Whole.Sum is the divisor of the sum quota below.
        ImgUpdateStat(B, Img);
        TStatPrmImg Whole;
        ImgGetStat(B, Img, Whole);
        int32_t W = 0, H = 0;
        ImgGetSize(B, Img, W, H);
        // A polyline's share comes from its counted pixels: 500 of an image of 100 by 50 is 10
        // percent. The sides are multiplied as doubles, so a large image cannot overflow int32_t.
        // Other types use the tool's area.
        const double AreaQuota = MeasureKindIn(PixelCountAreaKinds, T) ? 100 * MathSafeDiv(double(Stat.Num), double(W) * double(H))
                                                 : MeasureAreaQuota(B, Img, Info.ToolArea);
        // The region's part of the image's total intensity in percent: 25 of 200 is 12.5. An image
        // that sums to zero gives 0 instead of a division by zero.
        const double SumQuota = Whole.Sum == 0 ? 0 : 100 * Stat.Sum / Whole.Sum;
        // Same order as StatRows; the loop below pairs the two by index.
        S = {Stat.Min, Stat.Max, Stat.Mean, Stat.Sum, Stat.Rms, AreaQuota, SumQuota};
        Out.StatCounted = true;
    }
    // The seven cells are added even when nothing was counted, with zeros and no unit or format.
    // StatCounted lets the reader tell such zeros from measured ones.
    for (size_t i = 0; i < StatRows.size(); ++i) {
        TMeasureCell C;
        C.Ident = QLatin1String(StatRows[i].Ident);
        C.Value = S[i];
        if (Out.StatCounted) {
            C.SetUnit = true;
            // Min, Max, Mean and Sum carry the image's intensity unit, RMS an empty one, and the
            // two quotas a percent sign.
            C.Unit = i < 4 ? LngTranslate(ImgGetIntensUnit(B, Img)) : i == 4 ? QString() : QStringLiteral("%");
            // Min, Max and Sum keep the whole numbers they were made with.
            C.SetFormat = i == 2 || i > 3;
            C.Digits = DigitsPrecision;
        }
        Out.Cells.push_back(C);
    }
}

// ---- entry points ----

void MeasureRefreshParamTable(PImgBuffer Buff)
{
    MeasureUpdateVisibility(Buff);
    MeasureRefreshSettings();
}

// The argument is not used, so calling this changes nothing by itself.
void MeasureSetMetricUnit(int32_t)
{
    // The rows take DefMetricUnit at the next refresh.
}

// Sets the angle unit of the active image, 0 or 1. Without an active buffer, with an invalid image
// or with another unit it returns without setting or announcing anything.
void MeasureSetAngleUnit(int32_t Unit)
{
    if (ActImgBuff == nullptr)
        return;
    const int32_t I = ImgBuffGetActive(ActImgBuff);
    if (!ImgIndexValid(ActImgBuff, I))
        return;
    if (Unit < 0 || Unit > 1)
        return;
    int32_t Now = 0;
    ImgGetAngleUnit(ActImgBuff, I, Now);
    // The unit's own event comes back here: then it only announces the tools.
    if (Now != Unit)
        ImgSetAngleUnit(ActImgBuff, I, Unit);
    // Sent even when the unit was already right, so the listeners also hear of a change that was
    // made elsewhere.
    ImgToolNotifyActiveChanged(ActImgBuff, I, false);
}

// Does nothing without an active buffer.
void MeasureExportTable(int32_t Target)
{
    if (ActImgBuff == nullptr)
        return;
    // Comes before the export so that it does not run on an image table built for an earlier
    // state.
    MeasureBuildImgTable(ActImgBuff);
    MeasureExportToTarget(ActImgBuff, Target);
}

// Starts with an empty row list, whatever was in it before.
void MeasuringInit()
{
    MeasureRowList.clear();
}

// Empties the shared row list; the tables of this unit are static and need no clearing.
void MeasuringDone()
{
    MeasureRowList.clear();
}

// Reports which tool types the two tables of this unit cover, so that gaps can be found. A type
// listed for values but not for rows would show none of its values.
void MeasuringKindTables(TToolKindTables &Out)
{
    TToolKindTable Keys{"measure/Measuring_U.cpp KeyRows", {}};
    // The table inside KeyRows is local to that function, so the types are found by asking for
    // each one from 0 to ToolTypeCount - 1; an empty answer counts as not covered.
    for (int32_t T = 0; T < ToolTypeCount; ++T)
        if (!KeyRows(T).empty())
            Keys.Types.push_back(T);
    Out.push_back(std::move(Keys));
    // This table is visible here, so its types are read from it directly.
    Out.push_back({"measure/Measuring_U.cpp ActiveValuesByKind", ToolKindTypesOf(ActiveValuesByKind)});
}
