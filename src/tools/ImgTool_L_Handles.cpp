// Home and End step through the handles of a tool in the order its kind
// gives.
#include "tools/ImgTool_L.h"

#include "tools/ToolKind_L.h"

namespace {

bool StepHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Next)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    const TToolKind *K = ToolKindFind(T->TypeTool);
    return K && K->StepHandle && K->StepHandle(Buff, Index, *T, Next);
}

} // namespace

bool ImgToolNextHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return StepHitplace(Buff, Index, Tool, true);
}

bool ImgToolPrevHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return StepHitplace(Buff, Index, Tool, false);
}
