/*
 * Turns one row's check mark into tool visibility across a buffer. ToolVisApplyOne looks the row
 * up in ToolVisTypes and passes its tool type to ToolVisApplyToImage for every image of
 * ToolVisBuff. Both are shared globals, so they have to describe the same list when a row is
 * applied.
 */
#include "tools/ImgWndToolVis_U.h"

#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "tools/ImgTool_L.h"

PImgBuffer ToolVisBuff = nullptr;
std::vector<int32_t> ToolVisTypes;
void (*ToolVisSummaryHook)() = nullptr;

std::vector<int32_t> ToolVisListTypes(PImgBuffer Buff)
{
    std::vector<int32_t> R;
    if (!Buff)
        return R;
    for (int32_t T = 0; T < ToolTypeCount; ++T)
        if (T != ttAnalyzeParticles && Buff->VisBtnToolsWnd[size_t(T)] && !ImgToolTypeName(T).isEmpty())
            R.push_back(T);
    return R;
}

void ToolVisApplyToImage(PImgBuffer Buff, int32_t Index, int32_t Type, bool Checked)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    int32_t Current = -1;
    ImgToolGetCurrType(Buff, Index, Current);
    // Set before background visibility is tested, so with it off only the showing or hiding and
    // the refresh are skipped.
    ImgSetToolBkgVisible(Buff, Index, Type, Checked);
    if (!ImgGetBkgVisTools(Buff, Index))
        return;
    if (Type != Current)
        ImgToolSetTypeVisible(Buff, Index, Type, -1, Checked);
    ImgWndPostRefresh(Buff, Index);
}

bool ToolVisApplyOne(int32_t Row, bool Checked)
{
    if (!ToolVisBuff || Row < 0 || size_t(Row) >= ToolVisTypes.size())
        return false;
    for (int32_t I = 0; I < ImgBuffGetCount(ToolVisBuff); ++I)
        ToolVisApplyToImage(ToolVisBuff, I, ToolVisTypes[size_t(Row)], Checked);
    // The summary lists the tools that show.
    if (ToolVisSummaryHook)
        ToolVisSummaryHook();
    return true;
}
