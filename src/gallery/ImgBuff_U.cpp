/*
 * Carries out commands on a buffer's images and tells the rest of the program about them through
 * events. The image operations check the buffer, the index and, where it matters, the lock before
 * they touch anything; after the change they notify the buffer and window channels or invalidate
 * the list rows concerned. The scan commands change nothing themselves: they go through one helper
 * that posts their event for the active image. The preview repaint takes a hook instead of an
 * event.
 */
#include "gallery/ImgBuff_U.h"

#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

namespace {

// Index below 0: the active image; -1 when the result is not an image.
int32_t TargetIndex(PImgBuffer B, int32_t Index)
{
    if (!B)
        return -1;
    // The active index is checked like a given one, so callers need only test the result for below
    // 0.
    const int32_t I = Index < 0 ? ImgBuffGetActive(B) : Index;
    return ImgIndexValid(B, I) ? I : -1;
}

// Returns what the post returned, or false without a buffer; P3 and P4 carry the command's own
// values.
bool PostScan(PImgBuffer B, TBufEvent Event, intptr_t P3 = 0, intptr_t P4 = 0)
{
    return B && EvtPostBuf(B, Event, ImgBuffGetActive(B), P3, P4);
}

} // namespace

bool ImgBuffClearImage(PImgBuffer Buff, int32_t Index)
{
    const int32_t I = TargetIndex(Buff, Index);
    if (I < 0)
        return false;
    // Checked before anything is changed, so a refusal leaves the image as it was and posts no
    // event.
    if (ImgIsLocked(Buff, I)) {
        MsgError({LngTranslate(QStringLiteral("<$Can not clear locked image!$>"))});
        return false;
    }
    ImgClear(Buff, I, 0, 0);
    EvtPostBuf(Buff, EvtBufImgDataChanged, I);
    EvtPostWnd(Buff, EvtWndRender, I);
    return true;
}

bool ImgBuffConvertImage(PImgBuffer Buff, int32_t Index, int32_t ItemType)
{
    const int32_t I = TargetIndex(Buff, Index);
    if (I < 0 || ImgIsLocked(Buff, I) || ImgIsEmpty(Buff, I))
        return false;
    ImgUpdateStat(Buff, I);
    // A failed conversion returns before the events, so nobody is told of a change that did not
    // happen.
    if (!ImgConvertDataType(Buff, I, ItemType, true, false))
        return false;
    EvtSendBuf(Buff, EvtBufImgCleared, I);
    EvtSendBuf(Buff, EvtBufStatRecompute, I);
    ImgBuffInvalidateListItem(Buff, I);
    return true;
}

bool ImgBuffSnapshot(PImgBuffer Buff, int32_t Index)
{
    return Buff && EvtPostBuf(Buff, EvtBufSnapshot, Index);
}

void ImgBuffSetImageType(PImgBuffer Buff, int32_t Kind)
{
    if (!Buff || ImgBuffGetCount(Buff) < 1)
        return;
    // Held in a local so that it lives until the function returns, on whichever path.
    const auto Cursor = MouseHourGlass();
    const int32_t A = ImgBuffGetActive(Buff);
    const bool AnySelected = ImgBuffCountSelected(Buff, 0) > 0;
    for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I) {
        // With marks, only marked images change, even if the active one is not among them: with 1
        // and 3 marked and 0 active, 0 keeps its type.
        if (AnySelected ? !ImgIsSelected(Buff, I) : I != A)
            continue;
        // Both bits go first, so an image never keeps the old type beside the new one. The mask
        // below stops other bits of Kind from reaching the file flags.
        ImgClearFileFlags(Buff, I, fhiFFTCentred | fhiFFT);
        if (Kind != 0)
            ImgAddFileFlags(Buff, I, Kind & (fhiFFTCentred | fhiFFT));
        ImgBuffInvalidateListItem(Buff, I);
    }
    if (!ImgIndexValid(Buff, A))
        return;
    EvtPostWnd(Buff, EvtWndRender, A);
    EvtPostBuf(Buff, EvtBufImgCleared, A);
    EvtPostBuf(Buff, EvtBufToolsChanged, A);
}

void ImgBuffUpdateListItemHeight(PImgBuffer Buff, bool Recalc)
{
    if (!Buff)
        return;
    // Previews are made before the list is updated, so that it finds them ready; empty images have
    // no data to make one from.
    if (Recalc && ImgListShowPreview)
        for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I)
            if (!ImgIsEmpty(Buff, I))
                ImgPreviewFromStat(Buff, I);
    ImgBuffUpdateListBox(Buff);
}

void ImgBuffSetScanTarget(PImgBuffer Buff, int32_t Index)
{
    if (!Buff || ImgBuffGetCount(Buff) < 1)
        return;
    // Read before the change, because the row that loses the scan mark has to be redrawn as well
    // as the one that gains it.
    const int32_t Old = ImgBuffGetScanImg(Buff);
    // With 4 images, both 4 and -1 give 0.
    const int32_t New = Index >= 0 && Index < ImgBuffGetCount(Buff) ? Index : 0;
    ImgBuffSetScanImg(Buff, New);
    for (const int32_t I : {Old, New})
        if (ImgIndexValid(Buff, I))
            ImgBuffInvalidateListItem(Buff, I);
}

bool ImgBuffPostScanStart(PImgBuffer Buff, int32_t Mode) { return PostScan(Buff, EvtBufScanStart, Mode); }
bool ImgBuffPostScanSync(PImgBuffer Buff, bool On) { return PostScan(Buff, EvtBufScanSync, On ? 1 : 0); }
bool ImgBuffPostScanCycle(PImgBuffer Buff, bool Limited, int32_t Count)
{
    return PostScan(Buff, EvtBufScanCycle, Limited ? 1 : 0, Count);
}
bool ImgBuffPostScanSeries(PImgBuffer Buff, bool On) { return PostScan(Buff, EvtBufScanSeries, On ? 1 : 0); }
bool ImgBuffPostScanLimitCount(PImgBuffer Buff) { return PostScan(Buff, EvtBufScanLimitCount); }

std::function<void()> ImgBuffRepaintPreviewHook;

void ImgBuffRepaintPreview()
{
    // Without a hook the request is dropped, not kept for later.
    if (ImgBuffRepaintPreviewHook)
        ImgBuffRepaintPreviewHook();
}
