#pragma once
// The Ellipse tool: an axis from point 0 to point 1 and a half-width; the
// blob shares its reset.
#include "core/ImgTool_H.h"

struct TToolImgGeo;

void ToolEllipseInit();

// The axis from an eighth of the image size above-left of the centre to an
// eighth below-right, with its length and drag points.
void ToolEllipseResetAxis(TToolImg &T, const TToolImgGeo &G);
