#pragma once
// A program colour at the drawing edge.
#include "core/Colors_L.h"

#include <QtGui/QColor>

inline QColor QColorOf(TColor Color)
{
    const TColor C = ColorToRGB(Color);
    return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}
