#pragma once
// How well two tiles agree where an align laid them over each other, and the
// pairs of the last align that did not: an align answers its best candidate
// whatever it scores, so a pair whose true overlap lies outside the searched
// window would otherwise be placed at a wrong match without a word.
#include "panorama/Panorm_H.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

// The mean squared difference of the two tiles' values where they overlap
// (their mean difference taken out, so a brightness step between exposures
// does not count), against the mean squared step between neighbouring pixels
// of both tiles there. A true match differs by noise alone and stays below 1,
// one a pixel off near 1; a wrong one differs like unrelated pixels and lies
// well above. BInA: B's
// top-left pixel in A's pixels; both arrays under read sessions. Infinite
// without an overlap of at least 2 x 2 pixels; NaN when the items cannot be
// read as values.
double PanormMatchQuality(int32_t HA, int32_t HB, TPoint BInA);
// From this quality on a pair counts as not matched: the tiles differ twice
// as much as a misregistration by one pixel makes them differ.
inline constexpr double PnrmPoorMatch = 2.0;
inline bool PanormMatchIsPoor(double Quality)
{
    return Quality >= PnrmPoorMatch;
}

// A pair of the last align that did not match: the tiles' images (from 0) and
// the quality. The slave kept its placed position against its master.
struct TPnrmPoorLink {
    int32_t MasterImg = -1, SlaveImg = -1;
    double Quality = 0;
};
// The poor pairs of the last align; emptied by a placement and by the start
// of every align.
extern std::vector<TPnrmPoorLink> PnrmPoorLinks;
// The lines that name every poor pair, for the message after an align.
QStringList PanormPoorLinksText();
