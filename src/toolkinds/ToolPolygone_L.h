#pragma once
// The Polygon tool; the polyline shares its start and its rules.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <cstdint>

struct TToolImgGeo;
struct TToolNew;
struct TToolPlace;
struct TToolCreateAt;

void ToolPolygoneInit();

// One point at (0, 0), the sub-type asked for, the colour of an unknown
// group, the image's marker position in Params[0], point 0 active.
void ToolPolygoneStart(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolNew &New);
// Wholly outside (keep), or partly outside (reset): moved so that point 0
// lies on the image centre.
bool ToolPolygoneKeepInside(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolImgGeo &G);
bool ToolPolygoneResetOutside(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T,
                              const TToolImgGeo &G);
// Moved so that point 0 lies on the rectangle's middle.
void ToolPolygonePlace(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TToolPlace &P);
// The first geometry of a polygon (or polyline) made by a press: one
// point, or two for the shapes drawn segment by segment, at the press; the
// creation type and colour of the tool state; the image's current group.
void ToolPolygoneCreateAt(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At, bool Polyline);
