#pragma once
// Scale lookup in a magnification table: the pixel size that belongs to a
// magnification text, from an exact measured item or from a power law fitted
// through the measured items.
#include "core/Metric_H.h"

#include <QtCore/QString>

// Equal without regard to case.
bool MagnTextEqual(const QString &A, const QString &B);

TMagnItem MagnItemMake(const QString &MagnValue, const QString &MagnUnits, double MetricCalibr,
                       bool MagnAutoFlag);

// The scale for the magnification text M; 1.0 when nothing better is known.
// Only texts ordered after "1.0" (plain ordinal text order) are looked up. An
// unflagged item equal to M answers directly; otherwise, with at least two
// measured items, the least-squares line through (ln magnification, ln scale)
// gives m^slope * e^intercept; with fewer, the first item equal to M does.
// Measured items whose magnification is not a positive number or whose scale
// is not positive cannot lie on that line and take no part in the fit.
double MagnTableGetCalibr(const TMagnTable &Table, const QString &M);
