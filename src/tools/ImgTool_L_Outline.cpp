// The region of a tool as a polygon of whole pixels, for copying the pixels
// inside it.
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "imagebuffer/Img_L.h"
#include "tools/ToolKind_L.h"

#include <cmath>

bool ImgToolGetOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TDynPointArr &Points)
{
    Points.clear();
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->TypeTool == ToolTypeFree)
        return false;
    const TToolKind *K = ToolKindFind(T->TypeTool);
    if (!K || !K->Outline)
        return false;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    // Arcs take points in proportion to their radius: a radius from a file
    // may be anything, and no region reaches beyond the image diagonal.
    const int32_t Diag = int32_t(std::ceil(std::hypot(double(W), double(H))));
    try {
        K->Outline(Buff, Index, *T, Diag, Points);
    } catch (const EPictoraError &) {
        // A tool beyond the pixel range has no region to copy.
        Points.clear();
    }
    return !Points.empty();
}
