// The tool-type buttons of image windows: which a window shows, what a
// press on one does, and keeping them in step with the image's current tool
// type; the panel switches of the buffer applied to its windows.
#include "imagewindow/ImgWnd_U.h"

#include "core/ImgToolMode_H.h"
#include "core/ProgOptions_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "imagewindow/PageScroller_F.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <algorithm>

// May stay empty: ImgWndImageKindFlags tests it before calling, and without it the 0x20 flag is
// never set.
std::function<bool()> ImgWndParticlesFormShownHook;

namespace {

// The whole name must match, in upper or lower case; a null buffer counts as no match.
bool IsFftBufferName(PImgBuffer Buff) { return Buff && Buff->NameBuff.toUpper() == QLatin1String("FFT"); }

// The tool-type buttons a window can show one at a time, by priority.
constexpr int32_t DownPriority[] = {ttColorGrid, ttRectangle, ttPolygon, ttPolyline, ttMarker, ttStripe, ttLineStripe,
                                    ttCircle,    ttSector,    ttEllipse, ttDblCircle, ttGrid,   ttBlob};
// Differs from DownPriority at its ends: ttLine comes first, ttAnalyzeParticles is added, and
// ttColorGrid drops from first place to last.
constexpr int32_t ShownPriority[] = {ttLine,      ttRectangle, ttPolygon, ttPolyline, ttMarker,
                                     ttStripe,    ttLineStripe, ttCircle, ttSector,   ttEllipse,
                                     ttDblCircle, ttGrid,      ttBlob,    ttAnalyzeParticles, ttColorGrid};
// The type buttons governed by the single-button rule: every kind's but the
// pointer's (Blob included).
bool RuledTypeButton(int32_t T)
{
    // A type without a kind gives false, so ttAnalyzeParticles, which has none, is handled on its
    // own in ImgWndVisibleToolButtons.
    const TToolKind *K = ToolKindFind(T);
    return K && K->TypeButton.Place > 0 && !K->Pointer;
}

// Slots of the centring and magnifier buttons among the tool types'.
constexpr int32_t BtnCenter = 14, BtnMagnifier = 15;

// Guards the use of a tool type as an array index; the type is -1 when an image has no current
// one.
bool InRange(int32_t T) { return T >= 0 && T < ToolTypeCount; }

} // namespace

// Index is only the last resort: with nothing selected, active image 3 and Index 5 the list is
// just 3. The result need not contain Index even when images are selected.
QVector<int32_t> ImgWndSelectedOrActive(PImgBuffer Buff, int32_t Index)
{
    QVector<int32_t> L = ImgBuffGetSelectedList(Buff);
    if (L.isEmpty()) {
        const int32_t A = ImgBuffGetActive(Buff);
        L.push_back(ImgIndexValid(Buff, A) ? A : Index);
    }
    return L;
}

int32_t ImgWndImageKindFlags(PImgBuffer Buff, int32_t Index)
{
    // Exactly one of 8, 4 and 2 is set, and the buffer's name outranks the kind of the image. An
    // FFT image in an ordinary buffer gives 4, or 0x24 while the hook answers true.
    int32_t F = IsFftBufferName(Buff) ? 8 : (ImgIndexValid(Buff, Index) && ImgIsFFT(Buff, Index) ? 4 : 2);
    if (ImgWndParticlesFormShownHook && ImgWndParticlesFormShownHook())
        F |= 0x20;
    return F;
}

// Returns the shared table itself, not a copy, so what a caller writes through it stays for all
// windows.
std::array<bool, ToolTypeCount> &ImgWndShownTable(int32_t Flags)
{
    return (Flags & 8) ? FftBuffToolBtnVisible : OprBuffToolBtnVisible;
}

void ImgWndToolBtnTables(int32_t Flags, std::array<bool, ToolTypeCount> &Selectable,
                         std::array<bool, ToolTypeCount> &Shown)
{
    const std::array<bool, 22> &Sel = (Flags & 8) ? FftBuffToolTypes : OprBuffToolTypes;
    // Only the first 22 entries are written. The rest keep what the caller put there, so the array
    // must be initialised before the call.
    std::copy(Sel.begin(), Sel.end(), Selectable.begin());
    std::array<bool, ToolTypeCount> &S = ImgWndShownTable(Flags);
    // These two entries of the shared table are set anew on each call and hold the state of the
    // image asked about last. They must be written before Shown is copied. With flag 8 from
    // ImgWndImageKindFlags bit 4 is never set, so ttBlob is off there.
    S[ttBlob] = (Flags & 4) != 0;
    S[ttAnalyzeParticles] = (Flags & 0x20) != 0;
    Shown = S;
}

std::array<bool, ToolTypeCount> ImgWndVisibleToolButtons(PImgBuffer Buff, int32_t Index,
                                                         const std::array<bool, ToolTypeCount> &Down,
                                                         const std::array<bool, ToolTypeCount> &Visible)
{
    std::array<bool, ToolTypeCount> R{};
    if (!ImgIndexValid(Buff, Index))
        return R;
    const int32_t Flags = ImgWndImageKindFlags(Buff, Index);
    std::array<bool, ToolTypeCount> Sel{}, Shown{};
    ImgWndToolBtnTables(Flags, Sel, Shown);
    // The Shown table limits only types marked in Sel; a type not marked there is allowed whatever
    // Shown says.
    const auto Allowed = [&](int32_t T) { return !Sel[size_t(T)] || Shown[size_t(T)]; };
    const auto &Vis = Buff->VisBtnToolsWnd;
    for (int32_t T : {BtnCenter, BtnMagnifier, int32_t(ttCursor)})
        R[size_t(T)] = Vis[size_t(T)] && Allowed(T);
    // Tests Shown directly, because Allowed would let the button through if its type were not
    // marked in Sel.
    R[ttAnalyzeParticles] = Vis[ttAnalyzeParticles] && Shown[ttAnalyzeParticles];
    const bool FftImage = ImgIsFFT(Buff, Index);
    if (!MainCfgSettings.SingleToolButtonWndMode) {
        for (int32_t T = 0; T < ToolTypeCount; ++T)
            if (RuledTypeButton(T))
                R[size_t(T)] = Vis[size_t(T)] && Allowed(T);
        // Replaces what the loop may have set for ttBlob: this button ignores its switch in Vis
        // and needs the active buffer and an FFT image.
        R[ttBlob] = Allowed(ttBlob) && Buff == ActImgBuff && FftImage;
        return R;
    }
    int32_t Type = -1;
    ImgToolGetCurrType(Buff, Index, Type);
    int32_t Pick = Type;
    // A current type other than a pointer is the pick itself. For a pointer the steps below run
    // until one finds a type: circle for flag 8, then the pressed buttons, the visible ones, and
    // those switched on in the buffer. With polygon and circle both in Down, polygon wins, as it
    // stands earlier in DownPriority.
    if (ToolKindIs(Type, &TToolKind::Pointer)) {
        const auto First = [](const auto &Order, const auto &Has) {
            for (int32_t T : Order)
                if (Has(T))
                    return T;
            return -1;
        };
        Pick = (Flags & 8) ? ttCircle : -1;
        if (Pick < 0)
            Pick = First(DownPriority, [&](int32_t T) { return Down[size_t(T)]; });
        if (Pick < 0)
            Pick = First(ShownPriority, [&](int32_t T) { return Visible[size_t(T)]; });
        if (Pick < 0)
            Pick = First(ShownPriority, [&](int32_t T) { return Vis[size_t(T)]; });
        // ttCursor needs nothing more here, as its slot was already decided above.
        if (Pick < 0)
            Pick = FftImage ? ttCircle : ttCursor;
    }
    // The pick is shown without asking Vis or Allowed, so the kind in use keeps its button.
    if (RuledTypeButton(Pick))
        R[size_t(Pick)] = true;
    return R;
}

void ImgWndShowToolButtons(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!W)
        return;
    W->SetVisToolBtn();
    int32_t Type = -1;
    ImgToolGetCurrType(Buff, Index, Type);
    // At most one button ends up checked. If ToolTypeButton gives null for the type, all are
    // released, since B is never null in the comparison.
    for (QToolButton *B : W->ToolTypeButtons())
        if (B)
            B->setChecked(B == W->ToolTypeButton(Type));
    // The button for choosing tools appears from the fifth switched-on entry: 5 shows it, 4 does
    // not.
    const int32_t Offered = int32_t(std::count(Buff->VisBtnToolsWnd.begin(), Buff->VisBtnToolsWnd.end(), true));
    TImgWnd::SetToolVisible(W->tbtnSelectVisBtnTools, Offered > 4);
    // Must come last, because the panel's width is taken from the bars as they are after the
    // buttons have changed.
    ImgWndFitToolPanel(Buff, Index);
}

void ImgWndSyncToolButtons(PImgBuffer Buff, int32_t Index)
{
    // In single-form mode the images share a window, so only the active one may set its buttons.
    if (!ImgIndexValid(Buff, Index) || (ImgBuffIsSingleForm(Buff) && Index != ImgBuffGetActive(Buff)) ||
        !ImgHasWnd(Buff, Index))
        return;
    // An image without a current type, or with one no button stands for,
    // presses nothing.
    int32_t Type = -1;
    ImgToolGetCurrType(Buff, Index, Type);
    // A current type whose button is switched off gives way to the pointer. This comes before
    // ImgWndShowToolButtons, which reads the current type again.
    if (InRange(Type) && !Buff->VisBtnToolsWnd[size_t(Type)])
        ImgWndActivateTool(Buff, Index, ttCursor, -1, false);
    ImgWndShowToolButtons(Buff, Index);
}

void ImgWndToolActivate(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    // Ends an unfinished creation on Index only; the other images of the list have their tool mode
    // reset inside ImgWndActivateTool.
    ImgToolEndCreate(Buff, Index, true);
    for (int32_t I : ImgWndSelectedOrActive(Buff, Index))
        ImgWndActivateTool(Buff, I, ToolType, -1, false);
}

void ImgWndCreateModeIfActive(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    for (int32_t I : ImgWndSelectedOrActive(Buff, Index))
        ToolModeSelectType(Buff, I, ToolType);
}

void ImgWndToolButtonPress(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    ImgSetCurrentBuffer(Buff, Index);
    const TToolKind *K = ToolKindFind(ToolType);
    // T starts at -1 and is moved on by ImgToolFindNext, so each tool of the type is handled
    // before the press itself takes effect.
    if (K && K->PressResetsOutside)
        for (int32_t T = -1; ImgToolFindNext(Buff, Index, ToolType, -1, T);) {
            bool Changed = false;
            ImgToolResetOutside(Buff, Index, ToolType, T, Changed);
        }
    // A kind's own ButtonPress outranks the general rule. A kind that has neither that nor one of
    // the two flags does nothing here.
    if (K && K->ButtonPress)
        K->ButtonPress(Buff, Index, ToolType);
    else if (K && (K->NewButton || K->MadeOnSelect))
        ImgWndCreateModeIfActive(Buff, Index, ToolType);
    else if (ToolType == ttAnalyzeParticles) // a button without a kind
        ImgWndToolActivate(Buff, Index, ToolType);
}

void ImgBuffApplyPanels(PImgBuffer Buff)
{
    if (!Buff)
        return;
    for (int32_t I = 0; I < int32_t(Buff->ImgArr.size()); ++I) {
        TImgWnd *W = ImgGetWnd(Buff, I);
        // In single-form mode only the first entry is handled; otherwise the shared window would
        // be adjusted once per image.
        if (!W || (ImgBuffIsSingleForm(Buff) && I != 0))
            continue;
        int32_t Type = -1;
        ImgToolGetCurrType(Buff, I, Type);
        ImgWndSetToolModeBarVisible(Buff, I, Buff->bVisibleModeToolPanel);
        // Must follow ImgWndSetToolModeBarVisible, which sets the separator to match the bar. This
        // line also keeps it visible in FFT mode while a pointer is current.
        W->tbSep->setVisible(Buff->bVisibleModeToolPanel ||
                             (Buff->bIsFFTMode && ToolKindIs(Type, &TToolKind::Pointer)));
        // Equal values mean that the panel's state differs from the switch, so the window is
        // resized only on a real change. isHidden is used because isVisible is also false while
        // the parent window is not shown. A 40 pixel panel takes a window of 600 to 640 when shown
        // and to 560 when hidden.
        if (W->pnlBottom->isHidden() == Buff->bVisibleBotPanel) {
            const int32_t H = W->pnlBottom->height();
            W->pnlBottom->setVisible(Buff->bVisibleBotPanel);
            W->SetClientHeight(W->height() + (Buff->bVisibleBotPanel ? H : -H));
        }
        // Works from the height left by the step above, so the changes of both panels add up.
        if (W->pgsSearching->isHidden() == Buff->bVisibleSearchPanel) {
            const int32_t H = W->pgsSearching->height();
            W->pgsSearching->setVisible(Buff->bVisibleSearchPanel);
            W->SetClientHeight(W->height() + (Buff->bVisibleSearchPanel ? H : -H));
        }
        W->pgsTools->setVisible(Buff->bVisibleToolPanel);
        W->pnlToolRow->setVisible(Buff->bVisibleToolPanel);
        ImgWndFitToolPanel(Buff, I);
    }
}

void ImgWndToolBtnKindTables(TToolKindTables &Out)
{
    // The labels are plain text: if the file or an array is renamed, they must be changed by hand.
    Out.push_back({"imagewindow/ImgWnd_U_ToolBtns.cpp DownPriority", ToolKindTypesOf(DownPriority)});
    Out.push_back({"imagewindow/ImgWnd_U_ToolBtns.cpp ShownPriority", ToolKindTypesOf(ShownPriority)});
}
