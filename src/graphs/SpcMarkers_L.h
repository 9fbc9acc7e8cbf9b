#pragma once
// Marker entry points of a graph: toggling peaks, markers and edges (which
// they keep exclusive), inscriptions and the search for the previous or next
// flagged point, each in an access session of its own.
#include <QtCore/QString>

#include <cstdint>

// Kind 0 clears the item, inscription included; 1, 2 and 16 invert the peak,
// marker or edge flag and clear the other two, keeping the inscription; any
// other kind changes nothing and answers false.
bool SpcMarkerToggle(int32_t h, int32_t p, int32_t s, int32_t i, int32_t Kind);
bool SpcMarkerClearAll(int32_t h, int32_t p, int32_t s);
bool SpcMarkerSetText(int32_t h, int32_t p, int32_t s, int32_t i, const QString &Text);
bool SpcMarkerGetText(int32_t h, int32_t p, int32_t s, int32_t i, QString &Text);
// The last flagged point before At, else the first at or after it; -1 none.
int32_t SpcMarkerFindPrev(int32_t h, int32_t p, int32_t s, int32_t At, uint8_t Mask);
// The first flagged point after At, else the last at or before it; -1 none.
int32_t SpcMarkerFindNext(int32_t h, int32_t p, int32_t s, int32_t At, uint8_t Mask);
