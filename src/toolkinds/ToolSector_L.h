#pragma once
// The Sector tool: a centre and two points that bound an arc; the double
// circle in sector mode shares its reset.
#include "core/ImgTool_H.h"

struct TToolImgGeo;

void ToolSectorInit();

// Centre on the image centre, point 1 a quarter of the width to the right,
// point 2 a quarter of the height up.
void ToolSectorResetPoints(TToolImg &T, const TToolImgGeo &G);
