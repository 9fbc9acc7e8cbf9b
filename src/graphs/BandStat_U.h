#pragma once
// Stripe statistics: the edges, centre and value statistics under the active
// stripe of one graph viewer, and moving that stripe by typed edges. The
// window (BandStat_F) shows them; BandStatUpdate is declared with the viewer
// handles.
#include "graphs/CustomGraphViewer_L.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>

struct TStrGridTable;

// The viewer whose active stripe the window shows (-1 before the first).
extern int32_t BandStatViewer;

// Edges and centre in the spectrum's calibrated X, every edge on a point.
struct TBandStat {
    double Left = 0, Right = 0, Center = 0;
    int32_t NumPoints = 0;
    double Min = 0, Max = 0, Sum = 0, Mean = 0, StdDev = 0, Dispersion = 0;
};

// The statistics of iWnd's active stripe: false, all zero, without a
// spectrum behind the viewer, a valid active stripe or with a horizontal one.
// Each edge counts from the graph point nearest to it, kept inside both the
// graph and the spectrum's values.
bool BandStatComputeFor(int32_t iWnd, TBandStat &R);
bool BandStatCompute(TBandStat &R);
// The active stripe's edges as the window shows them (calibrated X).
bool BandStatGetBand(double &Left, double &Right);
// Moves the active stripe of BandStatViewer to the points whose calibrated X
// is nearest to Left and Right; false, the stripe unchanged, when either lies
// outside the spectrum's X range.
bool BandStatApplyBand(double Left, double Right);
// A typed value of a row ("Band.Stat.Left", ".Right", ".Center"; any case):
// the centre moves both edges by the same amount.
bool BandStatEditRow(const QString &Ident, double Value);
// "Vertical Stripe", with the caption when the viewer has two stripes or more.
QString BandStatBandName(int32_t iWnd);
// "Stripe statistics : " and the active graph's name.
QString BandStatCaption(int32_t iWnd);
// The rows' lines as the property grid gives them (name, tabs, value, tabs,
// unit) cut into a table under a title row.
bool BandStatTextToTable(const QString &Title, const QString &Text, TStrGridTable &Table);

// The window's side, in its form file; the refresh is set by the window.
extern std::function<void()> BandStatRefreshHook;
bool BandStatIsVisible();
void BandStatShow();
void BandStatFree();
bool BandStatGetTable(TStrGridTable &Table);
