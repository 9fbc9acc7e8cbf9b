#pragma once
// Scale lookup in a magnification table: the pixel size that belongs to a
// magnification text, from an exact measured item or from a power law fitted
// through the measured items.
#include "core/Metric_H.h"

#include <QtCore/QString>
#include <cstdint>

// Equal without regard to case.
bool MagnTextEqual(const QString &A, const QString &B);

// Whether M names a magnification at all: ordered after "1.0" in plain
// ordinal text order (so "1", "09000", "1,5" and an empty text do not).
bool MagnTextUsable(const QString &M);

TMagnItem MagnItemMake(const QString &MagnValue, const QString &MagnUnits, double MetricCalibr,
                       bool MagnAutoFlag);

// The scale for the magnification text M; 1.0 when nothing better is known.
// Only texts ordered after "1.0" (plain ordinal text order) are looked up. An
// unflagged item equal to M answers directly; otherwise, with at least two
// measured items, the least-squares line through (ln magnification, ln scale)
// gives m^slope * e^intercept; with fewer, the first item equal to M does.
// Measured items whose magnification is not a positive number or whose scale
// is not positive cannot lie on that line and take no part in the fit; no
// answer is ever 0, negative or not finite (1.0 stands in).
double MagnTableGetCalibr(const TMagnTable &Table, const QString &M);

// Whether A and B agree to Decimals decimals (0 means 3): both scaled by
// 10^(Decimals + 1), truncated, and less than 5 apart. Values whose scaled
// magnitude leaves the 32-bit range are the same only when equal.
bool CalibrSameValue(double A, double B, int32_t Decimals);

// Order of two magnification texts: numerically when both are numbers in the
// program's number format (1, 0, -1), else by the locale's text order.
int32_t MagnTextGreater(const QString &A, const QString &B);

// The first item equal to M (MagnTextEqual); -1 when none.
int32_t MagnTableFind(const TMagnTable &Table, const QString &M);

// Adds Item in magnification order, or gives an item of the same text the
// new scale and unit. Asks for a magnification when the item's text is none;
// refuses, with a message, a scale that is not a positive finite number and a
// text not ordered after "1.0". A scale of exactly 1 is stored automatic.
// The table is left unchanged after any refusal.
void MagnTableAddValue(TMagnTable &Table, const TMagnItem &Item);

// Gives the automatic items next to item K (down and up until the first
// measured one) the scale the table now fits for their magnification.
void MagnTableRefitAuto(TMagnTable &Table, int32_t K);
