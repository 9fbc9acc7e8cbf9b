// A value typed into a row of the Active page moves, turns or resizes the
// active tool. Every new point and length is tested against ten image sizes
// before anything is stored; a refused value stores nothing at all.
#include "measure/Measuring_U.h"

#include "core/Errors_L.h"
#include "core/Metric_H.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "measure/MeasureKinds_U.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// The tool being edited and the conversions of its image.
struct TEdit {
    PImgBuffer B;
    int32_t I;
    int32_t T;
    int32_t K; // -1: no tool

    // The unit the tool's values are shown in.
    int32_t Unit() const { return ImgGetUnitX(B, I); }
    // Coordinates come back through the very rule that showed them, the
    // calibration offset included.
    double X(double V) const { return ImgMetricToPixelPosX(B, I, V, Unit(), -1); }
    double Y(double V) const { return ImgMetricToPixelPosY(B, I, V, Unit(), -1); }
    // Lengths carry no offset; pixels are taken as typed (a radius of 10.4
    // pixels stays 10.4).
    double L(double V) const
    {
        const int32_t U = !ImgIsCalibrated(B, I) ? 0 : Unit() == -1 ? DefMetricUnit : Unit();
        return U == 0 ? V : ImgMetricToPixelX(B, I, V, U, -1) - ImgGetOriginX(B, I);
    }
    double A(double V) const
    {
        int32_t U = 0;
        ImgGetAngleUnit(B, I, U);
        return U == 0 ? DegToRad(V) : V;
    }
    bool In(double PX, double PY) const { return MeasureInImageRange(B, I, PX, PY); }
    bool In(const TDoublePoint &P) const { return In(P.X, P.Y); }
    bool InLen(double R) const { return In(R, R); }
    TDoublePoint P(int32_t k) const
    {
        TDoublePoint R;
        ImgToolGetDblPoint(B, I, K, k, R);
        return R;
    }
    bool Has(int32_t k) const { return k < ImgToolGetPointCount(B, I, K); }
    void Set(int32_t k, const TDoublePoint &Q) const { ImgToolSetDblPointRec(B, I, K, k, Q); }
    double Param(int32_t k) const { return ImgToolGetParam(B, I, K, k); }
    void SetParam(int32_t k, double V) const { ImgToolSetParam(B, I, K, k, V); }
    bool Locked() const { return ImgGetCenterLock(B, I) != 0; }
};

double Dist(const TDoublePoint &A, const TDoublePoint &B)
{
    return std::hypot(B.X - A.X, B.Y - A.Y);
}

// The direction of P about C, counter-clockwise on the screen.
double Direction(const TDoublePoint &C, const TDoublePoint &P)
{
    return std::atan2(C.Y - P.Y, P.X - C.X);
}

TDoublePoint AtAngle(const TDoublePoint &C, double R, double A)
{
    return {C.X + R * std::cos(A), C.Y - R * std::sin(A)};
}

// P at distance R from C in its own direction; false for P on C.
bool Stretch(const TDoublePoint &C, TDoublePoint &P, double R)
{
    const double D = Dist(C, P);
    if (D == 0)
        return false;
    P = {C.X + (P.X - C.X) * R / D, C.Y + (P.Y - C.Y) * R / D};
    return true;
}

// Stores the points when the tool has them all and every one passes the test.
bool StoreAll(const TEdit &E, std::initializer_list<std::pair<int32_t, TDoublePoint>> Points)
{
    for (const auto &[k, Q] : Points)
        if (!E.Has(k) || !E.In(Q))
            return false;
    for (const auto &[k, Q] : Points)
        E.Set(k, Q);
    return true;
}

// The arms' lengths of a Double Circle or Sector, rounded, as its radii.
bool StoreRadii(const TEdit &E)
{
    const TDoublePoint P0 = E.P(0);
    const double D1 = std::round(Dist(P0, E.P(1))), D2 = std::round(Dist(P0, E.P(2)));
    if (!E.InLen(D1) || !E.InLen(D2))
        return false;
    E.SetParam(0, D1);
    E.SetParam(1, D2);
    return true;
}

bool StoreLen(const TEdit &E, int32_t Param, double R)
{
    if (!E.InLen(R))
        return false;
    E.SetParam(Param, R);
    return true;
}

// Left, Top, Right, Bottom of the active Rectangle.
bool EditEdge(const TEdit &E, int Edge, double V)
{
    TRect R;
    if (!ImgToolGetActiveRectBounds(E.B, E.I, R))
        return false;
    const bool Horz = Edge == 0 || Edge == 2;
    const double Edge0 = std::nearbyint(Horz ? E.X(V) : E.Y(V));
    if (!(Horz ? E.In(Edge0, 0) : E.In(0, Edge0)))
        return false;
    const int32_t e = int32_t(Edge0);
    (Edge == 0 ? R.Left : Edge == 1 ? R.Top : Edge == 2 ? R.Right : R.Bottom) = e;
    return ImgToolSetActiveRectBounds(E.B, E.I, R);
}

void ShiftAlong(bool Horz, TDoublePoint &Q, double D)
{
    (Horz ? Q.X : Q.Y) += D;
}

// The centre of an Ellipse lies between its two points; on a locked centre
// only the second one moves.
bool CentreEllipse(const TEdit &E, bool Horz, double C)
{
    TDoublePoint P0 = E.P(0), P1 = E.P(1);
    if (E.Locked()) {
        const double Origin = Horz ? ImgGetOriginX(E.B, E.I) : ImgGetOriginY(E.B, E.I);
        (Horz ? P1.X : P1.Y) = (Horz ? P0.X : P0.Y) + 2 * (C - Origin);
        return StoreAll(E, {{1, P1}});
    }
    const double D = C - ((Horz ? P0.X + P1.X : P0.Y + P1.Y) / 2);
    ShiftAlong(Horz, P0, D);
    ShiftAlong(Horz, P1, D);
    return StoreAll(E, {{1, P1}, {0, P0}});
}

bool CentreDblCircle(const TEdit &E, bool Horz, double C)
{
    TDoublePoint P0 = E.P(0), P1 = E.P(1), P2 = E.P(2);
    const double D = C - (Horz ? P0.X : P0.Y);
    ShiftAlong(Horz, P0, D);
    ShiftAlong(Horz, P1, D);
    ShiftAlong(Horz, P2, D);
    if (!StoreAll(E, {{1, P1}, {2, P2}, {0, P0}}))
        return false;
    if (D != 0)
        ImgToolClearLegendCache(E.B, E.I, E.K);
    return true;
}

bool CentreFirstPoint(const TEdit &E, bool Horz, double C)
{
    TDoublePoint P0 = E.P(0);
    (Horz ? P0.X : P0.Y) = C;
    return StoreAll(E, {{0, P0}});
}

using TEditCentreFn = bool (*)(const TEdit &E, bool Horz, double C);
const TMeasureKindRow<TEditCentreFn> EditCentreByKind[] = {{ttEllipse, CentreEllipse},
                                                           {ttDblCircle, CentreDblCircle}};

bool EditCentre(const TEdit &E, bool Horz, double V)
{
    const double C = Horz ? E.X(V) : E.Y(V);
    return MeasureByKind(EditCentreByKind, E.T, CentreFirstPoint)(E, Horz, C);
}

// The angle A in radians. A Line keeps its length in its parameters too.
template <bool KeepLength>
bool AngleTwoEnded(const TEdit &E, double A)
{
    const TDoublePoint P0 = E.P(0);
    const double D = Dist(P0, E.P(1));
    const TDoublePoint Q = AtAngle(P0, D, A);
    if (!E.In(Q) || (KeepLength && !E.InLen(D)))
        return false;
    E.Set(1, Q);
    if (KeepLength)
        E.SetParam(3, D);
    return true;
}

bool AngleRect(const TEdit &E, double A)
{
    const TDoublePoint P0 = E.P(0);
    TDoublePoint Q = E.P(1);
    DoublePolygonRotate({&Q, 1}, 0, P0.X, P0.Y, -ImgToolGetRotAngle(E.B, E.I, E.K));
    DoublePolygonRotate({&Q, 1}, 0, P0.X, P0.Y, A);
    if (!StoreAll(E, {{1, Q}}))
        return false;
    ImgToolSetRotAngle(E.B, E.I, E.K, A);
    return true;
}

// The second arm turns to the typed angle from the first.
bool AngleArms(const TEdit &E, double A)
{
    const TDoublePoint P0 = E.P(0), P1 = E.P(1), P2 = E.P(2);
    if (Dist(P0, P1) == 0)
        return true;
    const TDoublePoint Q = AtAngle(P0, Dist(P0, P2), Direction(P0, P1) + A);
    if (!E.In(Q))
        return false;
    const double N1 = std::round(Dist(P0, P1)), N2 = std::round(Dist(P0, Q));
    if (!E.InLen(N1) || !E.InLen(N2))
        return false;
    E.Set(2, Q);
    return StoreRadii(E);
}

// Only a Double Circle of arcs has an angle.
bool AngleDblCircle(const TEdit &E, double A)
{
    return ImgToolGetSubType(E.B, E.I, E.K) != 1 || AngleArms(E, A);
}

bool AngleGrid(const TEdit &E, double A)
{
    ImgToolSetRotAngle(E.B, E.I, E.K, A);
    return true;
}

// Both points turn about the image centre until the axis has the typed
// direction.
bool AngleEllipse(const TEdit &E, double A)
{
    int32_t CX = 0, CY = 0;
    ImgGetCenter(E.B, E.I, CX, CY);
    const TPoint I0 = ImgToolGetPoint(E.B, E.I, E.K, 0), I1 = ImgToolGetPoint(E.B, E.I, E.K, 1);
    const TDoublePoint C(CX, CY), Q0(I0), Q1(I1);
    const double Turn = A - Direction(Q0, Q1);
    return StoreAll(E, {{0, AtAngle(C, Dist(C, Q0), Direction(C, Q0) + Turn)},
                        {1, AtAngle(C, Dist(C, Q1), Direction(C, Q1) + Turn)}});
}

using TEditAngleFn = bool (*)(const TEdit &E, double A);
const TMeasureKindRow<TEditAngleFn> EditAngleByKind[] = {
    {ttLine, AngleTwoEnded<true>}, {ttLineStripe, AngleTwoEnded<false>}, {ttRectangle, AngleRect},
    {ttDblCircle, AngleDblCircle}, {ttSector, AngleArms},                 {ttGrid, AngleGrid},
    {ttEllipse, AngleEllipse}};

// Width or height of a Rectangle, measured in its own turned frame.
TMeasureEdit EditRectSide(const TEdit &E, bool Width, double V)
{
    double S = E.L(V);
    if (S == 0)
        S = 1;
    if (!(S > 0))
        return meNone;
    const double Rot = ImgToolGetRotAngle(E.B, E.I, E.K);
    TDoublePoint P0 = E.P(0), P1 = E.P(1);
    DoublePointRotate(P0, -Rot);
    DoublePointRotate(P1, -Rot);
    (Width ? P1.X : P1.Y) = (Width ? P0.X : P0.Y) + S - 1;
    DoublePointRotate(P1, Rot);
    if (!E.InLen(S) || !StoreAll(E, {{1, P1}}))
        return meRefused;
    E.SetParam(Width ? 0 : 1, S);
    return meApplied;
}

// A typed length, radius or width of the tool's kind; false refuses.
// A Circle's radius and an Ellipse's B are the first length parameter.
bool FirstLength(const TEdit &E, double V)
{
    return StoreLen(E, 0, E.L(V));
}

// The shorter arm takes the radius.
bool RadiusSector(const TEdit &E, double V)
{
    const TDoublePoint P0 = E.P(0), P1 = E.P(1), P2 = E.P(2);
    const bool Second = Dist(P0, P2) < Dist(P0, P1);
    TDoublePoint Q = Second ? P2 : P1;
    return Stretch(P0, Q, E.L(V)) && StoreAll(E, {{Second ? 2 : 1, Q}});
}

// R1 is the smaller radius, R2 the larger, whichever point carries it.
template <bool R1>
bool RadiusDblCircle(const TEdit &E, double V)
{
    const TDoublePoint P0 = E.P(0), P1 = E.P(1), P2 = E.P(2);
    const double D1 = Dist(P0, P1), D2 = Dist(P0, P2);
    const int32_t k = D1 == D2 ? 1 : (R1 == (D1 < D2)) ? 1 : 2;
    TDoublePoint Q = k == 1 ? P1 : P2;
    if (!Stretch(P0, Q, E.L(V)) || !E.In(Q))
        return false;
    // The radii are tested before the point is stored.
    const double N1 = std::round(k == 1 ? Dist(P0, Q) : D1), N2 = std::round(k == 2 ? Dist(P0, Q) : D2);
    if (!E.InLen(N1) || !E.InLen(N2))
        return false;
    E.Set(k, Q);
    return StoreRadii(E);
}

bool FirstArmSector(const TEdit &E, double V)
{
    const TDoublePoint P0 = E.P(0);
    TDoublePoint Q = E.P(1);
    return Stretch(P0, Q, E.L(V)) && StoreAll(E, {{1, Q}});
}

// The second arm keeps the sector's angle.
bool SecondArmSector(const TEdit &E, double V)
{
    const TDoublePoint P0 = E.P(0), P1 = E.P(1);
    double Angle = 0;
    ImgToolGetAngle(E.B, E.I, E.K, Angle);
    return StoreAll(E, {{2, AtAngle(P0, E.L(V), Direction(P0, P1) + E.A(Angle))}});
}

bool DiameterCircle(const TEdit &E, double V)
{
    return StoreLen(E, 0, E.L(V / 2));
}

bool CircuitCircle(const TEdit &E, double V)
{
    return StoreLen(E, 0, std::round(E.L(V) / (2 * std::numbers::pi)));
}

// A locked centre keeps both ends at the typed distance from it; else the
// axis grows about its own middle.
bool AxisAEllipse(const TEdit &E, double V)
{
    const TDoublePoint P0 = E.P(0), P1 = E.P(1);
    TDoublePoint Q0 = P0, Q1 = P1;
    if (E.Locked()) {
        int32_t CX = 0, CY = 0;
        ImgGetCenter(E.B, E.I, CX, CY);
        const TDoublePoint C(CX, CY);
        const double A = E.L(V);
        if (!Stretch(C, Q0, A) || !Stretch(C, Q1, A))
            return false;
    } else {
        const double A = 2 * E.L(V), D = Dist(P0, P1);
        const TDoublePoint C{(P0.X + P1.X) / 2, (P0.Y + P1.Y) / 2};
        if (D != 0) {
            Q0 = {C.X + (P0.X - C.X) * A / D, C.Y + (P0.Y - C.Y) * A / D};
            Q1 = {C.X + (P1.X - C.X) * A / D, C.Y + (P1.Y - C.Y) * A / D};
        }
    }
    return StoreAll(E, {{1, Q1}, {0, Q0}});
}

// A Line keeps its length in its parameters too; the first profile
// cursor stays on the line.
template <bool KeepLength>
bool LengthTwoEnded(const TEdit &E, double V)
{
    const TDoublePoint P0 = E.P(0), P1 = E.P(1);
    const double D = Dist(P0, P1), L = E.L(V);
    const TDoublePoint Q = D == 0 ? P0 : TDoublePoint{P0.X + (P1.X - P0.X) * L / D, P0.Y + (P1.Y - P0.Y) * L / D};
    if (!E.In(Q) || !E.InLen(L))
        return false;
    E.Set(1, Q);
    if (KeepLength)
        E.SetParam(3, L);
    if (E.Param(1) > L)
        E.SetParam(1, L);
    return true;
}

bool WidthLineStripe(const TEdit &E, double V)
{
    return StoreLen(E, 0, E.L(V / 2));
}

bool WidthPolyline(const TEdit &E, double V)
{
    return StoreLen(E, 1, E.L(V) / 2);
}

// The rows a kind takes a typed size in, and what the value does.
struct TEditSizeRow {
    const char *Id;
    int32_t Type;
    bool (*Fn)(const TEdit &E, double V);
};
const TEditSizeRow EditSizeRows[] = {
    {"Measure.Radius", ttCircle, FirstLength},        {"Measure.Radius", ttSector, RadiusSector},
    {"Measure.R1", ttDblCircle, RadiusDblCircle<true>}, {"Measure.R2", ttDblCircle, RadiusDblCircle<false>},
    {"Measure.R1", ttSector, FirstArmSector},          {"Measure.R2", ttSector, SecondArmSector},
    {"Measure.Diameter", ttCircle, DiameterCircle},    {"Measure.Circuit", ttCircle, CircuitCircle},
    {"Measure.A", ttEllipse, AxisAEllipse},            {"Measure.B", ttEllipse, FirstLength},
    {"Measure.Length", ttLine, LengthTwoEnded<true>},  {"Measure.Length", ttLineStripe, LengthTwoEnded<false>},
    {"Measure.Width", ttLineStripe, WidthLineStripe},  {"Measure.Width", ttPolyline, WidthPolyline}};

// The kinds whose bounding edges are typed.
constexpr int32_t EditEdgeKinds[] = {ttRectangle};
// The kinds placed by one point (X, Y) and those by a first and second
// point (X0, Y0, X1, Y1).
constexpr int32_t EditPointKinds[] = {ttCursor, ttMarker, ttGrid};
constexpr int32_t EditEndPointKinds[] = {ttLine, ttPolygon, ttLineStripe, ttSector, ttEllipse, ttPolyline};
constexpr int32_t EditCentreKinds[] = {ttDblCircle, ttCircle, ttSector, ttEllipse};
// An Ellipse turns about a locked centre, so its own centre still moves.
constexpr int32_t EditCentreUnlockedKinds[] = {ttEllipse};
// The kinds whose width and height are sides of a turned frame.
constexpr int32_t EditTurnedSideKinds[] = {ttRectangle};

// Sets the numeric row; false refuses.
bool EditNumber(const TEdit &E, const QString &Id, double V, bool &Known)
{
    Known = true;
    const int32_t T = E.T;
    const bool Tool = E.K >= 0;

    if (Id == QLatin1String("Measure.Coord.Left") || Id == QLatin1String("Measure.Coord.Top") ||
        Id == QLatin1String("Measure.Coord.Right") || Id == QLatin1String("Measure.Coord.Bottom")) {
        const int Edge = Id.endsWith(QLatin1String("Left")) ? 0 : Id.endsWith(QLatin1String("Top")) ? 1
                         : Id.endsWith(QLatin1String("Right")) ? 2 : 3;
        return !MeasureKindIn(EditEdgeKinds, T) || !Tool || EditEdge(E, Edge, V);
    }
    const bool X0 = Id == QLatin1String("Measure.Coord.X0"), Y0 = Id == QLatin1String("Measure.Coord.Y0");
    const bool X1 = Id == QLatin1String("Measure.Coord.X1"), Y1 = Id == QLatin1String("Measure.Coord.Y1");
    const bool X = Id == QLatin1String("Measure.Coord.X"), Y = Id == QLatin1String("Measure.Coord.Y");
    if (X0 || Y0 || X1 || Y1 || X || Y) {
        const bool Points = (X || Y) ? MeasureKindIn(EditPointKinds, T) : MeasureKindIn(EditEndPointKinds, T);
        if (!Points)
            return true;
        if ((X0 || Y0) && E.Locked())
            return false;
        if (!Tool)
            return true;
        const int32_t k = (X1 || Y1) ? 1 : 0;
        TDoublePoint Q = E.P(k);
        if (X0 || X1 || X)
            Q.X = E.X(V);
        else
            Q.Y = E.Y(V);
        return (X0 || X1 || X) ? E.In(Q.X, 0) && StoreAll(E, {{k, Q}}) : E.In(0, Q.Y) && StoreAll(E, {{k, Q}});
    }
    if (Id == QLatin1String("Measure.CenterX") || Id == QLatin1String("Measure.CenterY")) {
        if (!MeasureKindIn(EditCentreKinds, T))
            return true;
        if (E.Locked() && !MeasureKindIn(EditCentreUnlockedKinds, T))
            return false;
        return !Tool || EditCentre(E, Id.endsWith('X'), V);
    }
    if (!Tool) {
        Known = false;
        return true;
    }
    for (const TEditSizeRow &R : EditSizeRows)
        if (R.Type == T && Id == QLatin1String(R.Id))
            return R.Fn(E, V);
    if (Id == QLatin1String("Angle.Value")) {
        const TEditAngleFn Angle = MeasureByKind(EditAngleByKind, T);
        return !Angle || Angle(E, E.A(V));
    }
    Known = false;
    return true;
}

} // namespace

bool MeasureInImageRange(PImgBuffer Buff, int32_t Img, double X, double Y)
{
    if (!ImgIndexValid(Buff, Img))
        return false;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Img, W, H);
    return std::fabs(X) < 10.0 * W && std::fabs(Y) < 10.0 * H;
}

TMeasureEdit MeasureApplyValue(PImgBuffer Buff, int32_t Img, const QString &Ident, const QVariant &V, bool &Repaint)
{
    Repaint = false;
    if (!ImgIndexValid(Buff, Img))
        return meNone;
    TEdit E{Buff, Img, -1, -1};
    ImgToolGetCurrType(Buff, Img, E.T);
    if (!ImgToolFindActive(Buff, Img, E.T, -1, E.K))
        E.K = -1;

    if (Ident == QLatin1String("Measure.Text")) {
        if (E.K < 0)
            return meNone;
        ImgToolSetWideParam(Buff, Img, E.K, V.toString());
        Repaint = true;
        return meApplied;
    }
    const int32_t R = MeasureFindRowDef(Ident);
    if (R < 0 || MeasureRowDefs[size_t(R)].Kind != mrNumber)
        return meNone;
    bool Known = false;
    bool Ok = false;
    const double Value = V.toDouble(&Ok);
    // A tool short of the points its kind reads (a damaged tools file) takes
    // no value: the rows would read and store points it does not have.
    const bool Short = E.K >= 0 && size_t(ImgToolGetPointCount(Buff, Img, E.K)) < ToolKindMinPoints(E.T);
    if (!Ok || !std::isfinite(Value) || Short) {
        Known = true; // no length, point or angle comes of it
        Ok = false;
    } else {
        try {
            if (MeasureKindIn(EditTurnedSideKinds, E.T) && E.K >= 0 &&
                (Ident == QLatin1String("Measure.Width") || Ident == QLatin1String("Measure.Height"))) {
                Repaint = true;
                return EditRectSide(E, Ident.endsWith(QLatin1String("Width")), Value);
            }
            Ok = EditNumber(E, Ident, Value, Known);
        } catch (const EPictoraError &) {
            // A tool whose numbers lie beyond the pixel range: every value is
            // tested before it is stored, so nothing has changed.
            Known = true;
            Ok = false;
        }
    }
    if (!Known)
        return meNone;
    // A refused coordinate leaves the picture as it is.
    static const char *const Quiet[] = {"Measure.Coord.X",  "Measure.Coord.Y",   "Measure.Coord.X0",
                                        "Measure.Coord.Y0", "Measure.Coord.X1",  "Measure.Coord.Y1",
                                        "Measure.Coord.Top", "Measure.Coord.Right", "Measure.Coord.Bottom"};
    const bool IsQuiet = std::any_of(std::begin(Quiet), std::end(Quiet),
                                     [&](const char *Q) { return Ident == QLatin1String(Q); });
    Repaint = Ok || !IsQuiet;
    return Ok ? meApplied : meRefused;
}

void MeasuringEditKindTables(TToolKindTables &Out)
{
    Out.push_back({"measure/Measuring_U_Edit.cpp EditAngleByKind", ToolKindTypesOf(EditAngleByKind)});
    // The typed sizes one value at a time: a table a value.
    for (const TEditSizeRow &R : EditSizeRows) {
        const std::string Name = std::string("measure/Measuring_U_Edit.cpp EditSizeRows ") + R.Id;
        auto It = std::find_if(Out.begin(), Out.end(), [&](const TToolKindTable &T) { return T.Name == Name; });
        if (It == Out.end())
            It = Out.insert(Out.end(), {Name, {}});
        It->Types.push_back(R.Type);
    }
    Out.push_back({"measure/Measuring_U_Edit.cpp EditEdgeKinds", ToolKindTypesOf(EditEdgeKinds)});
    Out.push_back({"measure/Measuring_U_Edit.cpp EditPointKinds", ToolKindTypesOf(EditPointKinds)});
    Out.push_back({"measure/Measuring_U_Edit.cpp EditEndPointKinds", ToolKindTypesOf(EditEndPointKinds)});
    Out.push_back({"measure/Measuring_U_Edit.cpp EditCentreKinds", ToolKindTypesOf(EditCentreKinds)});
    Out.push_back({"measure/Measuring_U_Edit.cpp EditCentreUnlockedKinds", ToolKindTypesOf(EditCentreUnlockedKinds)});
    Out.push_back({"measure/Measuring_U_Edit.cpp EditTurnedSideKinds", ToolKindTypesOf(EditTurnedSideKinds)});
}
