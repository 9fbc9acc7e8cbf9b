#pragma once
// The Line tool; the line stripe builds on its start and placement.
#include "core/Img_H.h"
#include "core/ImgTool_H.h"

#include <cstdint>

struct TToolImgGeo;
struct TToolNew;
struct TToolPlace;

void ToolLineInit();

// A new two-ended tool from its centre start to End (point 2 on point 1),
// turned by 14 degrees for every tool of its type before it, with the
// type colour, Width in Params[0], its length parameters and hit place 10.
void ToolLineStart(PImgBuffer Buff, int32_t Index, int32_t Type, TToolImg &T, const TToolNew &New,
                   const TDoublePoint &End, double Width);
// The ends at a quarter of the centre in from the top-left and the
// bottom-right corner.
void ToolLineResetEnds(TToolImg &T, const TToolImgGeo &G);
// From the rectangle's middle a quarter of its size down and right, turned
// by 11 degrees for every tool of its type before it; a stripe gets the
// width of a quarter of its length, at least 2.
void ToolLinePlace(TToolImg &T, const TToolPlace &P, bool Stripe);
