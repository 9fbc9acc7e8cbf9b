/*
 * Starts drawing; at the end, releases the palette list before drawing.
 */
#include "render/RenderInit.h"

#include "render/DrawImg_L.h"
#include "render/Palette_L.h"

void RenderInit()
{
    DrawImgInit();
}

void RenderDone()
{
    PalListDone();
    DrawImgDone();
}
